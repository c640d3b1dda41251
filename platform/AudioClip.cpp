/*
 * Loads WAV files into clips and hands out their samples as floats or 16-bit values. LoadWav
 * validates the bytes with CheckWav, then takes one of two paths: 16-bit PCM in mono or stereo
 * becomes a clip that knows only its path, data offset and frame count, while other layouts are
 * converted by SDL at once and wrapped by FromSamples. An empty m_path marks a clip whose samples
 * are in memory. For a file clip the first pcm16 call, direct or through Prepare or data, runs
 * ReadSamples, and the once flags let threads share a const clip while its mutable fields are
 * filled.
 */
#include "platform/AudioClip.h"

#include <SDL.h>

#include <filesystem>

#include "platform/ContentReader.h"
#include "platform/Debug.h"
#include "platform/Files.h"

namespace cf {

AudioClip::AudioClip(std::string name, std::vector<float> samples, int channels, int sampleRate)
    : m_name(std::move(name)),
      m_samples(std::move(samples)),
      m_channels(channels == 2 ? 2 : 1),
      m_sampleRate(sampleRate > 0 ? sampleRate : kSampleRate) {
    // A trailing partial frame is cut so that the interleaved data holds whole frames: 5 stereo
    // samples become 4, which is 2 frames.
    m_samples.resize(m_samples.size() - m_samples.size() % static_cast<size_t>(m_channels));
    m_frames = static_cast<int64_t>(m_samples.size()) / m_channels;
}

// Opens no file. The non-empty path is what makes data and pcm16 treat the samples as still to be
// read.
AudioClip::AudioClip(std::string name, std::string path, int64_t dataAt, int64_t frames,
                     int channels, int sampleRate)
    : m_name(std::move(name)),
      m_path(std::move(path)),
      m_dataAt(dataAt),
      m_channels(channels == 2 ? 2 : 1),
      m_sampleRate(sampleRate > 0 ? sampleRate : kSampleRate),
      m_frames(frames) {}

const float* AudioClip::data() const {
    if (m_path.empty()) return m_samples.data();
    const int16_t* pcm = pcm16();
    // pcm16 has to return before this runs, because the loop takes its size from m_pcm. The second
    // flag keeps the float copy from being made unless somebody asks for it.
    std::call_once(m_asFloats, [&] {
        m_samples.resize(m_pcm.size());
        for (size_t i = 0; i < m_pcm.size(); ++i)
            m_samples[i] = static_cast<float>(pcm[i]) * (1.f / 32768.f);
    });
    return m_samples.data();
}

const int16_t* AudioClip::pcm16() const {
    if (m_path.empty()) return nullptr;
    // A thread that arrives during the read waits for it to finish, so no caller sees a
    // half-filled m_pcm.
    std::call_once(m_read, [this] { ReadSamples(); });
    return m_pcm.data();
}

// Forces the read through pcm16, which leaves the reason for a failure in m_readError. A clip made
// from memory has nothing to read and gives true. After a failure has been reported, later calls
// give true as well, though the samples are still zeros.
bool AudioClip::Prepare() const {
    pcm16();
    if (m_readError.empty()) return true;
    Debug::LogError("Cannot read sound " + m_path + ": " + m_readError);
    m_readError.clear();  // reported once; the clip plays as silence
    return false;
}

// Runs once, on whichever thread first asks; writes nothing but the clip's own fields.
void AudioClip::ReadSamples() const {
    const size_t count = static_cast<size_t>(m_frames) * static_cast<size_t>(m_channels);
    // The zeros go in first, so each early return below leaves a buffer of the full promised
    // length and the mixer cannot index past its end.
    m_pcm.assign(count, int16_t{0});
    auto bytes = FileSystem::ReadAllText(m_path);
    std::string why;
    if (!bytes || !CheckWav(*bytes, &why)) {
        m_readError = bytes ? why : "cannot be read";
        return;
    }
    // The file may be a valid WAV again but a shorter one, while m_dataAt and m_frames date from
    // loading. With data at byte 44 and 1000 samples it must hold at least 2044 bytes.
    if (static_cast<uint64_t>(m_dataAt) + count * 2 > bytes->size()) {
        m_readError = "it changed since it was checked";
        return;
    }
    const auto* in = reinterpret_cast<const uint8_t*>(bytes->data() + m_dataAt);
    // WAV samples are stored low byte first: the bytes 00 80 form 0x8000, which the cast turns
    // into -32768.
    for (size_t i = 0; i < count; ++i)
        m_pcm[i] = static_cast<int16_t>(in[2 * i] | in[2 * i + 1] << 8);
}

float AudioClip::length() const {
    return static_cast<float>(static_cast<double>(m_frames) / m_sampleRate);
}

std::shared_ptr<const AudioClip> AudioClip::FromSamples(std::string name,
                                                        std::vector<float> samples, int channels,
                                                        int sampleRate) {
    return std::make_shared<const AudioClip>(std::move(name), std::move(samples), channels,
                                             sampleRate);
}

namespace {
// Reads little-endian whatever the host's byte order. The uint8_t casts keep bytes above 0x7F from
// being sign-extended into the higher bits. The caller must know that the bytes from `at` on
// exist.
uint16_t U16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1])
                                                                   << 8);
}

uint32_t U32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
}  // namespace

bool AudioClip::CheckWav(const std::string& b, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    const uint64_t size = b.size();
    // LoadWav passes the size to SDL_RWFromConstMem as an int, so a larger file could not be
    // described to it.
    if (size > INT32_MAX) return fail("too large for a sound (" + std::to_string(size) + " bytes)");
    if (size < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0)
        return fail("not a WAV file (no RIFF/WAVE header)");
    // The RIFF size field does not count the 8 bytes before the form name: a field of 2036 stands
    // for a file of 2044 bytes. Extra bytes after that end are accepted here but still have to
    // pass the chunk walk.
    const uint64_t claimed = uint64_t{U32(b, 4)} + 8;
    if (claimed > size)
        return fail("cut short: the header claims " + std::to_string(claimed) +
                    " bytes, the file holds " + std::to_string(size));
    bool format = false, data = false;
    // Every chunk up to the end of the file must fit: the library allocates what each claims.
    for (uint64_t at = 12; at + 8 <= size;) {
        const std::string id = b.substr(at, 4);
        const uint64_t length = U32(b, at + 4);
        // The sum is done in 64 bits, so a claimed length near 4 GB cannot wrap around and seem to
        // fit.
        if (at + 8 + length > size)
            return fail("cut short: chunk '" + content::Printable(id) + "' at byte " +
                        std::to_string(at) + " claims " + std::to_string(length) + " bytes, " +
                        std::to_string(size - at - 8) + " follow");
        if (id == "fmt ") {
            // LoadWav reads the first 16 bytes of this chunk without a bounds test of its own and
            // relies on this one.
            if (length < 16) return fail("the format chunk is too short");
            format = true;
        } else if (id == "data") {
            if (!format) return fail("the data chunk comes before the format chunk");
            data = true;
        }
        // A 5-byte chunk at byte 36 puts the next at 36 + 8 + 5 + 1 = 50. Fewer than 8 bytes left
        // over cannot hold a chunk header and end the walk.
        at += 8 + length + (length & 1);  // chunks are padded to an even size
    }
    if (!format) return fail("no format chunk");
    if (!data) return fail("no data chunk");
    return true;
}

std::shared_ptr<const AudioClip> AudioClip::LoadWav(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<const AudioClip> {
        if (error) *error = why;
        return nullptr;
    };
    // Read once and checked, so that the library reads exactly the bytes that were checked.
    auto bytes = FileSystem::ReadAllText(path);
    if (!bytes) return fail(FileSystem::Exists(path) ? "cannot be read" : "file not found");
    std::string why;
    if (!CheckWav(*bytes, &why)) return fail(why);
    std::string name = std::filesystem::path(path).stem().string();
    // 16-bit PCM, mono or stereo (every shipped sound): measured now, read when first played.
    int64_t format = -1, dataAt = -1, dataLength = 0;
    // Takes the same steps as CheckWav, which has proved that each chunk fits, so no bounds are
    // tested again. The first chunk of each kind counts.
    for (uint64_t at = 12; at + 8 <= bytes->size();) {
        const uint64_t length = U32(*bytes, at + 4);
        if (bytes->compare(at, 4, "fmt ") == 0 && format < 0) format = static_cast<int64_t>(at + 8);
        if (bytes->compare(at, 4, "data") == 0 && dataAt < 0) {
            dataAt = static_cast<int64_t>(at + 8);
            dataLength = static_cast<int64_t>(length);
        }
        at += 8 + length + (length & 1);
    }
    if (format >= 0 && dataAt >= 0) {
        const auto f = static_cast<size_t>(format);
        const int tag = U16(*bytes, f), channels = U16(*bytes, f + 2);
        const auto rate = static_cast<int>(U32(*bytes, f + 4));
        const int bits = U16(*bytes, f + 14);
        // Tag 1 is plain integer PCM; whatever fails this test goes on to SDL below. The division
        // drops a partial last frame: 10 data bytes in stereo give 10 / 4 = 2 frames.
        if (tag == 1 && bits == 16 && (channels == 1 || channels == 2) && rate > 0)
            return std::make_shared<const AudioClip>(std::move(name), path, dataAt,
                                                     dataLength / (2 * channels), channels, rate);
    }
    SDL_AudioSpec wav{};
    Uint8* raw = nullptr;
    Uint32 rawLength = 0;
    SDL_RWops* in = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    // The 1 makes SDL close `in` even when loading fails. On success `raw` is SDL's buffer and
    // must be released with SDL_FreeWAV on each path.
    if (!SDL_LoadWAV_RW(in, 1, &wav, &raw, &rawLength))
        return fail(std::string("cannot load WAV: ") + SDL_GetError());

    const int outChannels = wav.channels == 1 ? 1 : 2;
    // The rate stays: the mixer's interpolation converts it while playing, and SDL's stream
    // resampler drops the last few milliseconds of a clip.
    SDL_AudioStream* stream = SDL_NewAudioStream(wav.format, wav.channels, wav.freq, AUDIO_F32SYS,
                                                 static_cast<Uint8>(outChannels), wav.freq);
    if (!stream) {
        SDL_FreeWAV(raw);
        return fail(std::string("unsupported WAV layout: ") + SDL_GetError());
    }
    int ok = SDL_AudioStreamPut(stream, raw, static_cast<int>(rawLength));
    SDL_FreeWAV(raw);
    // Flushing tells the stream that no more input comes, so samples it was holding back are
    // converted before the available bytes are counted.
    if (ok == 0) ok = SDL_AudioStreamFlush(stream);
    std::vector<float> samples;
    if (ok == 0) {
        samples.resize(static_cast<size_t>(SDL_AudioStreamAvailable(stream)) / sizeof(float));
        int got = SDL_AudioStreamGet(stream, samples.data(),
                                     static_cast<int>(samples.size() * sizeof(float)));
        if (got < 0)
            ok = got;
        else
            samples.resize(static_cast<size_t>(got) / sizeof(float));
    }
    SDL_FreeAudioStream(stream);
    if (ok != 0) return fail(std::string("cannot convert WAV: ") + SDL_GetError());

    return FromSamples(std::move(name), std::move(samples), outChannels, wav.freq);
}

}  // namespace cf
