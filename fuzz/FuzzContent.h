// What every reader's fuzz harness shares: a private copy of the content folder, so that a
// reader which opens its fixed file ("units/warrior.json") reads the fuzzer's bytes there, and
// nothing under the source tree is ever written.
//
// Cost: the copy is made once per process (a few megabytes, mostly sounds); each input is one
// small file write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// The copy's folder, made current for the readers (Application::SetContentPath) on first use
// and removed when the process ends. The persistent data folder is pointed beside it.
const std::string& ContentCopy();

// Writes the input over `relative` ("maps/maps.json") in the copy; the path of the file.
std::string WriteContent(const std::string& relative, const uint8_t* data, size_t size);

// The input as text.
inline std::string Text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzz
