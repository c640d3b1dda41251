// Runs a program through the shell for end-to-end tests and keeps what it said.
#pragma once

#include <filesystem>
#include <string>

namespace cftest {

struct ProgramRun {
    int code = -1;  // exit code; -1 when it did not exit by itself
    std::string out, err;
};

// Runs `program` with `args` (already shell-quoted) after `prefix` (env, xvfb-run), capturing
// its exit code, standard output and standard error.
ProgramRun RunProgram(const std::string& program, const std::string& args,
                      const std::string& prefix = "");

// The whole file, or empty when it cannot be read.
std::string Slurp(const std::filesystem::path& path);

}  // namespace cftest
