// The engine's audio output: one mixer (AudioMixer.h) feeding either the SDL audio device or,
// headless, nobody, while every play request is written down for tests.
//
// Backends. Device: SDL_OpenAudioDevice at 44100 Hz, stereo float; SDL's callback thread runs
// the mixer. Recording: chosen when SDL_AUDIODRIVER is "dummy" or no device opens (logged once
// per run; the game goes on silent); the mixer advances on the game thread once a step by the
// step's time, without making samples, so voices end, and isPlaying answers, as they would with
// a device. Both
// backends keep the record of plays.
//
// The output is made on first use and belongs to the engine: Engine::Reset closes the device.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/AudioMixer.h"
#include "platform/EngineSystem.h"

namespace cf {

// One play request as the host saw it.
struct AudioPlayRecord {
    uint64_t sourceId = 0;  // the AudioSource's instance id
    std::string source;     // its object's name
    std::string clip;
    float pitch = 1;
    float volume = 1;
    bool loop = false;
    int64_t frame = 0;  // Time::frameCount() when it was asked
};

class Audio final : public EngineSystem {
public:
    enum class Backend { Device, Recording };

    // The engine's output, opened on first call.
    static Audio& Get();

    Audio();
    ~Audio() override;
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    Backend backend() const { return m_backend; }
    void SetMasterVolume(float volume) { m_mixer.SetMasterVolume(volume); }
    float masterVolume() const { return m_mixer.masterVolume(); }
    // Voices heard in the latest mix.
    int soundingVoices() const { return m_mixer.soundingVoices(); }

    // Every play request since the output opened or ClearPlayed, oldest first (capped; the
    // oldest half goes when it is full).
    const std::vector<AudioPlayRecord>& played() const { return m_played; }
    void ClearPlayed() { m_played.clear(); }

    // Used by AudioSource.
    AudioMixer& mixer() { return m_mixer; }
    void RecordPlay(AudioPlayRecord record);

    // After every step (and its draw): the recording backend mixes the step's time; both free
    // clips the mixer let go of.
    void AfterStep() override;

private:
    bool OpenDevice(std::string& why);

    AudioMixer m_mixer;
    Backend m_backend = Backend::Recording;
    uint32_t m_device = 0;
    bool m_sdlAudioInit = false;
    std::vector<AudioPlayRecord> m_played;
    double m_owedFrames = 0;
};

}  // namespace cf
