#include "platform/AudioClip.h"

#include <SDL.h>

#include <filesystem>

namespace cf {

AudioClip::AudioClip(std::string name, std::vector<float> samples, int channels, int sampleRate)
    : m_name(std::move(name)),
      m_samples(std::move(samples)),
      m_channels(channels == 2 ? 2 : 1),
      m_sampleRate(sampleRate > 0 ? sampleRate : kSampleRate) {
    m_samples.resize(m_samples.size() - m_samples.size() % static_cast<size_t>(m_channels));
    m_frames = static_cast<int64_t>(m_samples.size()) / m_channels;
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

std::shared_ptr<const AudioClip> AudioClip::LoadWav(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<const AudioClip> {
        if (error) *error = why;
        return nullptr;
    };
    SDL_AudioSpec wav{};
    Uint8* raw = nullptr;
    Uint32 rawLength = 0;
    if (!SDL_LoadWAV(path.c_str(), &wav, &raw, &rawLength))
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

    std::string name = std::filesystem::path(path).stem().string();
    return FromSamples(std::move(name), std::move(samples), outChannels, wav.freq);
}

}  // namespace cf
