// The game's own mixer: a fixed set of voices, each playing one clip at a time with its own
// volume, pitch and loop flag, summed to interleaved stereo float and kept below full scale.
//
// Threads. The game thread owns voices and posts commands (Play, SetParams, Stop) into a
// single-producer single-consumer ring; the mix thread (SDL's audio callback, or the game thread
// itself in the recording backend) drains the ring at the start of each Mix call. Nothing locks.
// A clip a voice stops reading is kept alive by the game side until the mix thread reports that
// it finished a Mix after the command that let go of it, so the audio thread never frees memory.
//
// Sound. Pitch is real: a voice steps through its clip `pitch` frames per output frame with
// linear interpolation, so pitch 2 plays an octave up in half the time. Restarting or stopping a
// sounding voice fades the old playback out over a few milliseconds instead of cutting it, which
// would click. The sum goes through a peak limiter (instant attack, 100 ms release) that never
// lets a sample past kLimit; mixes below it pass unchanged.
//
// Cost: per sounding voice and output frame, one interpolation and two multiply-adds; the
// limiter adds a few operations per frame. See bench/audio for measured figures.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/AudioClip.h"

namespace cf {

class AudioMixer {
public:
    static constexpr int kChannels = 2;
    static constexpr int kMaxVoices = 256;
    static constexpr int kQueueSize = 4096;  // commands in flight; a power of two
    static constexpr int kFadeFrames = 64;   // the fade-out of a restarted or stopped voice
    static constexpr float kLimit = 0.89f;   // about -1 dB full scale
    static constexpr float kMinPitch = 1.f / 16.f;
    static constexpr float kMaxPitch = 16.f;

    explicit AudioMixer(int sampleRate = AudioClip::kSampleRate);
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    int sampleRate() const { return m_sampleRate; }

    // ---- game thread ----

    // A free voice, or -1 when all kMaxVoices are taken.
    int AcquireVoice();
    // Stops the voice and hands it back.
    void ReleaseVoice(int voice);
    // Starts `clip` from its beginning on `voice`, replacing whatever the voice played. A null or
    // empty clip stops the voice. Pitch is clamped to [kMinPitch, kMaxPitch], volume to >= 0.
    void Play(int voice, AudioClipPtr clip, float volume, float pitch, bool loop);
    // Changes a sounding voice in place (no restart).
    void SetParams(int voice, float volume, float pitch, bool loop);
    void Stop(int voice);
    // True from Play until Stop, or until the mix thread ran a non-looping clip to its end.
    bool IsPlaying(int voice) const;
    void SetMasterVolume(float volume);
    float masterVolume() const { return m_master.load(std::memory_order_relaxed); }
    // Voices that produced sound in the last Mix (fade-outs not counted).
    int soundingVoices() const { return m_sounding.load(std::memory_order_relaxed); }
    // Frees the clips the mix thread has let go of; call once a frame.
    void Collect();
    size_t heldClips() const { return m_retiring.size(); }
    // Commands lost because the ring was full (the mix thread stalled).
    int64_t droppedCommands() const { return m_dropped; }

    // ---- mix thread ----

    // Writes `frames` interleaved stereo frames to `out` (overwriting it).
    void Mix(float* out, int frames);
    // Mix for an output nobody hears: commands, voice positions, ends, soundingVoices and the
    // clips let go of move exactly as in Mix; no sample is read or written. Cost: one addition
    // per sounding voice and frame.
    void Advance(int frames);

private:
    struct Command {
        enum class Kind : uint8_t { Play, Params, Stop };
        Kind kind = Kind::Stop;
        bool loop = false;
        int voice = 0;
        const AudioClip* clip = nullptr;
        float volume = 1;
        float pitch = 1;
        uint32_t generation = 0;
    };
    // What the game thread knows of a voice.
    struct Owner {
        bool used = false;
        bool playing = false;
        uint32_t generation = 0;
        AudioClipPtr clip;
    };
    // One playback position through a clip; the mix thread's side of a voice.
    struct Lane {
        const AudioClip* clip = nullptr;
        double position = 0;
        double step = 1;
        float gain = 1;
        bool loop = false;
    };
    struct Voice {
        Lane main;
        bool active = false;
        uint32_t generation = 0;
        Lane fade;  // the playback being faded out after a restart or stop
        bool fading = false;
    };

    bool Post(const Command& c);
    bool PostLettingGo(const Command& c);
    void DrainCommands();
    void Apply(const Command& c);
    void StartFade(Voice& v);
    // Adds up to `frames` frames of `lane` to `out` with a gain ramp g0 + i * dg; false once a
    // non-looping lane ran past its end.
    bool MixLane(Lane& lane, float* out, int frames, float g0, float dg) const;
    // Channels 0: only the position moves (Advance).
    template <int Channels, class Sample>
    bool MixLaneOf(Lane& lane, const Sample* samples, float* out, int frames, float g0,
                   float dg) const;
    // Mix (out) or Advance (null out).
    void Run(float* out, int frames);
    double StepFor(const AudioClip* clip, float pitch) const;

    const int m_sampleRate;
    const float m_release;  // limiter envelope decay per frame

    // Game thread.
    std::array<Owner, kMaxVoices> m_owners{};
    std::vector<std::pair<uint64_t, AudioClipPtr>> m_retiring;  // (command index, clip)
    std::vector<AudioClipPtr> m_stuck;
    int64_t m_dropped = 0;

    // The ring. m_head is written by the game thread, m_tail by the mix thread.
    std::array<Command, kQueueSize> m_queue{};
    std::atomic<uint64_t> m_head{0};
    std::atomic<uint64_t> m_tail{0};
    // Commands fully handled: drained and followed by a finished Mix.
    std::atomic<uint64_t> m_retired{0};

    // Shared.
    std::array<std::atomic<uint32_t>, kMaxVoices> m_ended{};  // last generation run to its end
    std::atomic<float> m_master{1.f};
    std::atomic<int> m_sounding{0};

    // Mix thread.
    std::array<Voice, kMaxVoices> m_voices{};
    float m_envelope = 0;
};

}  // namespace cf
