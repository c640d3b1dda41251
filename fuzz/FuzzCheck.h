// What every reader promises whatever it is given: an answer, and when it refuses, one line
// that names the file. A broken promise ends the run as a crash the fuzzer keeps.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

inline void Broken(const std::string& what, const std::string& line) {
    std::fprintf(stderr, "cf-fuzz: %s: \"%s\"\n", what.c_str(), line.c_str());
    std::abort();
}

// `ok` is the reader's answer; `error` its fault line; `file` what the line must name ("" when
// the line may name another file, as a table naming its picture does).
inline void CheckAnswer(bool ok, const std::string& error, const std::string& file) {
    if (ok) return;
    if (error.empty()) Broken("a refusal without a line", error);
    if (error.find('\n') != std::string::npos) Broken("a fault of more than one line", error);
    if (!file.empty() && error.find(file) == std::string::npos)
        Broken("a fault line not naming " + file, error);
}

}  // namespace fuzz
