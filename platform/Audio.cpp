#include "platform/Audio.h"

#include <SDL.h>

#include <cmath>
#include <cstring>

#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/Time.h"

namespace cf {

namespace {
constexpr size_t kMaxRecords = 20000;
constexpr int kDeviceBufferFrames = 1024;  // about 23 ms: short enough for taps, long enough
                                           // not to underrun on a busy frame
constexpr int kPumpBlockFrames = 4096;
bool g_loggedNoDevice = false;

void SDLCALL MixCallback(void* userdata, Uint8* stream, int len) {
    const int frames = len / static_cast<int>(sizeof(float) * AudioMixer::kChannels);
    static_cast<AudioMixer*>(userdata)->Mix(reinterpret_cast<float*>(stream), frames);
}

bool DummyDriverAsked() {
    const char* driver = SDL_getenv("SDL_AUDIODRIVER");
    return driver && SDL_strcasecmp(driver, "dummy") == 0;
}
}  // namespace

Audio& Audio::Get() {
    Engine& engine = Engine::Get();
    if (Audio* audio = engine.GetSystem<Audio>()) return *audio;
    return *engine.AddSystem(std::make_unique<Audio>());
}

Audio::Audio() {
    if (DummyDriverAsked()) return;
    std::string why;
    if (OpenDevice(why)) {
        m_backend = Backend::Device;
        return;
    }
    if (!g_loggedNoDevice) {
        g_loggedNoDevice = true;
        Debug::LogWarning("audio: no sound device (" + why + "); the game goes on silent");
    }
}

bool Audio::OpenDevice(std::string& why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return false;
    }
    m_sdlAudioInit = true;
    SDL_AudioSpec want{};
    want.freq = m_mixer.sampleRate();
    want.format = AUDIO_F32SYS;
    want.channels = AudioMixer::kChannels;
    want.samples = kDeviceBufferFrames;
    want.callback = MixCallback;
    want.userdata = &m_mixer;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware takes, the mixer always sees
    // stereo float at its own rate.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (m_device == 0) {
        why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_sdlAudioInit = false;
        return false;
    }
    SDL_PauseAudioDevice(m_device, 0);
    return true;
}

Audio::~Audio() {
    // Closing waits for a running callback, so the mixer is never freed under it.
    if (m_device != 0) SDL_CloseAudioDevice(m_device);
    if (m_sdlAudioInit) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Audio::RecordPlay(AudioPlayRecord record) {
    if (m_played.size() >= kMaxRecords)
        m_played.erase(m_played.begin(), m_played.begin() + kMaxRecords / 2);
    m_played.push_back(std::move(record));
}

void Audio::AfterStep() {
    if (m_backend == Backend::Recording) {
        m_owedFrames += static_cast<double>(Time::realDeltaTime()) * m_mixer.sampleRate();
        auto frames = static_cast<int64_t>(std::floor(m_owedFrames));
        m_owedFrames -= static_cast<double>(frames);
        // Nobody hears this backend: voices only move on, so they end when they would sound out.
        // A frame without time still drains the commands, so a stop is seen at once.
        do {
            const int n = static_cast<int>(std::min<int64_t>(frames, kPumpBlockFrames));
            m_mixer.Advance(n);
            frames -= n;
        } while (frames > 0);
    }
    m_mixer.Collect();
}

}  // namespace cf
