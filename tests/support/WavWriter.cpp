/*
 * Builds a whole WAV image in memory, a 44-byte header followed by the samples, and writes it to
 * disk in one call. Both public writers reduce their samples to raw bytes and hand them to one
 * shared routine, which derives the header fields from the byte count and format. Multi-byte
 * values go out low byte first whatever the host's byte order.
 */
#include "support/WavWriter.h"

#include <cstdio>

namespace cftest {

namespace {
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xff));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}
void PutTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

bool Write(const std::string& path, const uint8_t* data, uint32_t bytes, int channels,
           int sampleRate, int bits) {
    const auto ch = static_cast<uint32_t>(channels);
    const auto rate = static_cast<uint32_t>(sampleRate);
    const uint32_t blockAlign = ch * static_cast<uint32_t>(bits / 8);
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    // RIFF size leaves out the first 8 bytes: 4 data bytes give 40 in a 48-byte file.
    Put32(out, 36 + bytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, ch);
    Put32(out, rate);
    // Bytes per second: 16-bit stereo at 44100 Hz is 44100 * 4 = 176400.
    Put32(out, rate * blockAlign);
    Put16(out, blockAlign);
    Put16(out, static_cast<uint32_t>(bits));
    PutTag(out, "data");
    Put32(out, bytes);
    out.insert(out.end(), data, data + bytes);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // Close before testing ok, so a short write still releases the handle and a failed final flush
    // returns false.
    return std::fclose(f) == 0 && ok;
}
}  // namespace

bool WriteWav16(const std::string& path, const std::vector<int16_t>& samples, int channels,
                int sampleRate) {
    std::vector<uint8_t> bytes;
    // The cast keeps the two's complement bits: -2 becomes 0xFFFE, stored as FE FF.
    for (int16_t s : samples) Put16(bytes, static_cast<uint16_t>(s));
    return Write(path, bytes.data(), static_cast<uint32_t>(bytes.size()), channels, sampleRate, 16);
}

bool WriteWav8(const std::string& path, const std::vector<uint8_t>& samples, int channels,
               int sampleRate) {
    return Write(path, samples.data(), static_cast<uint32_t>(samples.size()), channels, sampleRate,
                 8);
}

}  // namespace cftest
