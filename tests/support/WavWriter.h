// Writes small PCM WAV files for tests that load sounds from disk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cftest {

// 16-bit PCM, interleaved when `channels` is 2. True when the file was written.
bool WriteWav16(const std::string& path, const std::vector<int16_t>& samples, int channels,
                int sampleRate);
// 8-bit unsigned PCM (silence is 128).
bool WriteWav8(const std::string& path, const std::vector<uint8_t>& samples, int channels,
               int sampleRate);

}  // namespace cftest
