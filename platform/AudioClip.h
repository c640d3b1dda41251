// A sound held in memory at its own rate, mono or stereo (interleaved): 32-bit float samples, or
// a 16-bit file's own samples.
// Clips are immutable once made and shared between sources; the mixer reads them on the audio
// thread, so nothing may change their samples after creation.
//
// Cost: 4 bytes per sample per channel (a second of 44.1 kHz stereo is 353 KB), 2 for a 16-bit
// file; loading converts other sample formats once, and the mixer converts the rate as it plays, in
// the same step as pitch. A 16-bit WAV file is only checked and measured when loaded: its samples
// are read the first time it is played (or its data asked for), so sounds a scene never plays cost
// no memory.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace cf {

class AudioClip {
public:
    static constexpr int kSampleRate = 44100;

    // Reads a WAV file (any PCM or float layout SDL reads) and converts it to float, keeping its
    // rate. Files with more than two channels are folded to stereo. Returns null and fills
    // `error` (when given) if the file is missing or not a WAV.
    static std::shared_ptr<const AudioClip> LoadWav(const std::string& path,
                                                    std::string* error = nullptr);
    // Whether the bytes of a WAV file are whole: the RIFF header, then chunks that each fit in
    // the file, a format chunk before the data chunk. Checked before the sound library reads a
    // file, which would otherwise allocate whatever size a header claims and accept a cut file.
    static bool CheckWav(const std::string& bytes, std::string* error);
    // Wraps samples already at `sampleRate` (interleaved when stereo). `channels` is 1 or 2.
    static std::shared_ptr<const AudioClip> FromSamples(std::string name,
                                                        std::vector<float> samples, int channels,
                                                        int sampleRate = kSampleRate);

    AudioClip(std::string name, std::vector<float> samples, int channels, int sampleRate);
    // A 16-bit PCM clip whose samples stay in `path` until first used: `frames` frames of
    // `channels` at `sampleRate`, the data chunk starting at byte `dataAt`.
    AudioClip(std::string name, std::string path, int64_t dataAt, int64_t frames, int channels,
              int sampleRate);

    const std::string& name() const { return m_name; }
    int channels() const { return m_channels; }
    int sampleRate() const { return m_sampleRate; }
    int64_t frames() const { return m_frames; }  // samples per channel
    float length() const;                        // seconds at pitch 1
    // The samples as floats. A 16-bit file clip makes them from pcm16 on the first call and
    // keeps them (twice its memory): the mixer reads pcm16 instead.
    const float* data() const;
    // A 16-bit file clip's samples as the file holds them (half the memory of floats; the mixer
    // turns each into value / 32768 as the sound library would), read from the file first
    // (silence, should the file have changed since it was checked; Prepare reports that). Null
    // for other clips.
    const int16_t* pcm16() const;
    // Reads waiting samples now, on the caller's thread (before the mixer asks for them). False,
    // with one log line, when the file no longer holds them.
    bool Prepare() const;

private:
    void ReadSamples() const;

    std::string m_name;
    mutable std::vector<float> m_samples;
    mutable std::vector<int16_t> m_pcm;  // a file clip's, once read
    mutable std::once_flag m_asFloats;
    std::string m_path;  // empty when the samples are in memory from the start
    int64_t m_dataAt = 0;
    mutable std::once_flag m_read;
    mutable std::string m_readError;
    int m_channels;
    int m_sampleRate;
    int64_t m_frames;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace cf
