/*
 * Mixes voices into stereo float blocks on one thread while the game thread controls them through
 * a lock-free ring of commands. Play, SetParams and Stop post commands; Run, behind both Mix and
 * Advance, drains them, adds up the lanes and limits the sum. The mix thread reads clips through
 * raw pointers, so the game thread keeps each clip alive until m_retired shows that a whole run
 * has finished after the command letting it go, and Collect then frees it. Ends travel back
 * through m_ended, matched by generation. The ring allows one posting thread and one draining
 * thread.
 */
#include "platform/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace cf {

namespace {
constexpr double kReleaseSeconds = 0.1;

bool ValidVoice(int voice) {
    return voice >= 0 && voice < AudioMixer::kMaxVoices;
}
}  // namespace

// m_release is the factor per frame that lets the limiter's envelope fall to 1/e in
// kReleaseSeconds: at 44100 Hz it is exp(-1 / 4410), about 0.99977.
AudioMixer::AudioMixer(int sampleRate)
    : m_sampleRate(sampleRate > 0 ? sampleRate : AudioClip::kSampleRate),
      m_release(static_cast<float>(std::exp(-1.0 / (kReleaseSeconds * m_sampleRate)))) {}

// ---- game thread ----

int AudioMixer::AcquireVoice() {
    for (int v = 0; v < kMaxVoices; ++v) {
        Owner& o = m_owners[static_cast<size_t>(v)];
        if (!o.used) {
            // The generation is left as it was, so an end reported for the slot's earlier user
            // cannot match a later Play.
            o.used = true;
            o.playing = false;
            return v;
        }
    }
    return -1;
}

void AudioMixer::ReleaseVoice(int voice) {
    if (!ValidVoice(voice) || !m_owners[static_cast<size_t>(voice)].used) return;
    // Has to come before the slot is marked free, so that the clip is handed over for retiring
    // while this owner still holds the voice.
    Stop(voice);
    m_owners[static_cast<size_t>(voice)].used = false;
}

bool AudioMixer::Post(const Command& c) {
    const uint64_t head = m_head.load(std::memory_order_relaxed);
    // Both counters only grow, so their difference is the number of waiting commands. The acquire
    // pairs with the release in DrainCommands: a slot is overwritten only after the mix thread has
    // applied what was in it.
    if (head - m_tail.load(std::memory_order_acquire) >= kQueueSize) {
        ++m_dropped;
        return false;
    }
    // The mask stands in for a modulo and needs kQueueSize to be a power of two. The slot must be
    // written before the release store of m_head, which is what shows it to the mix thread.
    m_queue[head & (kQueueSize - 1)] = c;
    m_head.store(head + 1, std::memory_order_release);
    return true;
}

// Posts a command that makes the mix thread let go of the voice's clip. The clip stays alive until
// the mix thread has finished a Mix after that command, the last moment it can read it. If the
// command is lost the mix thread may go on reading the clip, so it is kept for good.
bool AudioMixer::PostLettingGo(const Command& c) {
    Owner& o = m_owners[static_cast<size_t>(c.voice)];
    // Read before Post moves m_head, so this is the position the command itself will get; Collect
    // compares against it.
    const uint64_t index = m_head.load(std::memory_order_relaxed);
    AudioClipPtr old = std::move(o.clip);
    o.clip.reset();
    const bool posted = Post(c);
    if (old) {
        if (posted)
            m_retiring.emplace_back(index, std::move(old));
        else
            m_stuck.push_back(std::move(old));
    }
    return posted;
}

void AudioMixer::Play(int voice, AudioClipPtr clip, float volume, float pitch, bool loop) {
    if (!ValidVoice(voice)) return;
    Owner& o = m_owners[static_cast<size_t>(voice)];
    // A clip without frames would give the mix loop a length of zero to wrap by, so it counts as a
    // stop.
    if (!clip || clip->frames() == 0) {
        Stop(voice);
        return;
    }
    clip->Prepare();  // here, not on the mix thread
    Command c;
    c.kind = Command::Kind::Play;
    c.voice = voice;
    c.clip = clip.get();
    c.volume = std::max(0.f, volume);
    c.pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
    c.loop = loop;
    // Each start has its own number. If sound 3 runs out while the Play for sound 4 is still
    // queued, m_ended holds 3 and IsPlaying goes on answering true for 4.
    c.generation = ++o.generation;
    o.playing = PostLettingGo(c);
    // Stored only now, because PostLettingGo moves the previous clip out of o.clip; set earlier,
    // the new clip would be retired in its place.
    o.clip = std::move(clip);
}

void AudioMixer::SetParams(int voice, float volume, float pitch, bool loop) {
    if (!ValidVoice(voice) || !IsPlaying(voice)) return;
    Command c;
    c.kind = Command::Kind::Params;
    c.voice = voice;
    c.volume = std::max(0.f, volume);
    c.pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
    c.loop = loop;
    // The result is ignored: when the queue is full the voice keeps its former settings until a
    // later call gets through.
    Post(c);
}

void AudioMixer::Stop(int voice) {
    if (!ValidVoice(voice)) return;
    Owner& o = m_owners[static_cast<size_t>(voice)];
    o.playing = false;
    // Without a clip there is nothing to let go of, so a repeated Stop posts no command. A sound
    // that ran out by itself still has its clip here, and this is where it is given up.
    if (!o.clip) return;
    Command c;
    c.kind = Command::Kind::Stop;
    c.voice = voice;
    PostLettingGo(c);
}

bool AudioMixer::IsPlaying(int voice) const {
    if (!ValidVoice(voice)) return false;
    const Owner& o = m_owners[static_cast<size_t>(voice)];
    return o.used && o.playing &&
           m_ended[static_cast<size_t>(voice)].load(std::memory_order_acquire) != o.generation;
}

void AudioMixer::SetMasterVolume(float volume) {
    m_master.store(std::max(0.f, volume), std::memory_order_relaxed);
}

void AudioMixer::Collect() {
    const uint64_t retired = m_retired.load(std::memory_order_acquire);
    // m_retired counts the commands whose run is complete. The clip let go by command 7 is freed
    // once the count reaches 8, not while it is 7.
    std::erase_if(m_retiring, [retired](const auto& entry) { return entry.first < retired; });
}

// ---- mix thread ----

double AudioMixer::StepFor(const AudioClip* clip, float pitch) const {
    // Clip frames to move per output frame: a 22050 Hz clip at pitch 1 in a 44100 Hz mixer steps
    // by 0.5, and at pitch 2 by 1.
    return static_cast<double>(pitch) * clip->sampleRate() / m_sampleRate;
}

void AudioMixer::StartFade(Voice& v) {
    // A voice that has not produced a frame yet has nothing to fade; an earlier fade from the
    // same batch of commands is the one still worth hearing.
    if (!v.active || v.main.position <= 0) return;
    // If A is sounding and one batch holds Play B and Play C, A is copied here at B; at C the main
    // lane is B, still at position 0, so A's fade survives.
    v.fade = v.main;
    v.fading = true;
}

void AudioMixer::Apply(const Command& c) {
    Voice& v = m_voices[static_cast<size_t>(c.voice)];
    switch (c.kind) {
        case Command::Kind::Play:
            // Must come before v.main is replaced, since the fade copies the old lane with its
            // clip, position and gain.
            StartFade(v);
            v.main = Lane{c.clip, 0.0, StepFor(c.clip, c.pitch), c.volume, c.loop};
            v.active = true;
            v.generation = c.generation;
            break;
        case Command::Kind::Params:
            // The voice can run out between the check in SetParams and this point; the update is
            // then dropped.
            if (v.active) {
                v.main.step = StepFor(v.main.clip, c.pitch);
                v.main.gain = c.volume;
                v.main.loop = c.loop;
            }
            break;
        case Command::Kind::Stop:
            StartFade(v);
            v.active = false;
            break;
    }
}

void AudioMixer::DrainCommands() {
    uint64_t tail = m_tail.load(std::memory_order_relaxed);
    const uint64_t head = m_head.load(std::memory_order_acquire);
    for (; tail != head; ++tail) Apply(m_queue[tail & (kQueueSize - 1)]);
    // Published after the whole batch has been applied, because from here on Post may reuse those
    // slots.
    m_tail.store(tail, std::memory_order_release);
}

namespace {
float Value(float sample) {
    return sample;
}
// As the sound library converts (and AudioClip::data): the 16-bit value over 32768.
float Value(int16_t sample) {
    return static_cast<float>(sample) * (1.f / 32768.f);
}
}  // namespace

// Adds one lane to `out` with linear interpolation, gain running from g0 by dg per frame, and
// returns false when a non-looping lane is over. Channels 0 moves the position alone and touches
// neither samples nor output, so null pointers are fine there.
template <int Channels, class Sample>
bool AudioMixer::MixLaneOf(Lane& lane, const Sample* samples, float* out, int frames, float g0,
                           float dg) const {
    [[maybe_unused]] const auto s = [samples](int64_t i) { return Value(samples[i]); };
    const int64_t n = lane.clip->frames();
    const double length = static_cast<double>(n);
    double pos = lane.position;
    for (int i = 0; i < frames; ++i) {
        if (pos >= length) {
            if (!lane.loop) {
                lane.position = pos;
                return false;
            }
            // Keeps the fraction, so a loop does not drift: position 100.25 in a clip of 100
            // frames becomes 0.25. It also copes with a step longer than the clip.
            pos = std::fmod(pos, length);
        }
        if constexpr (Channels == 0) {
            pos += lane.step;
            continue;
        }
        const auto i0 = static_cast<int64_t>(pos);
        int64_t i1 = i0 + 1;
        // The last frame blends into the first when looping; otherwise it blends with itself,
        // which avoids reading past the end.
        if (i1 >= n) i1 = lane.loop ? 0 : i0;
        // At position 2.25 f is 0.25, so neighbours of 0.4 and 0.8 give 0.5 before gain.
        const float f = static_cast<float>(pos - static_cast<double>(i0));
        const float g = g0 + dg * static_cast<float>(i);
        if constexpr (Channels == 1) {
            const float a = s(i0), b = s(i1);
            const float value = (a + (b - a) * f) * g;
            out[2 * i] += value;
            out[2 * i + 1] += value;
        } else {
            const float al = s(2 * i0), bl = s(2 * i1);
            const float ar = s(2 * i0 + 1), br = s(2 * i1 + 1);
            out[2 * i] += (al + (bl - al) * f) * g;
            out[2 * i + 1] += (ar + (br - ar) * f) * g;
        }
        pos += lane.step;
    }
    lane.position = pos;
    // A non-looping lane that just consumed its last frame is over as well.
    return lane.loop || pos < length;
}

bool AudioMixer::MixLane(Lane& lane, float* out, int frames, float g0, float dg) const {
    const float* none = nullptr;
    if (!out) return MixLaneOf<0>(lane, none, out, frames, g0, dg);
    const bool mono = lane.clip->channels() == 1;
    // Play has already called Prepare, so this returns samples in memory and does no file reading
    // on the mix thread.
    if (const int16_t* pcm = lane.clip->pcm16())
        return mono ? MixLaneOf<1>(lane, pcm, out, frames, g0, dg)
                    : MixLaneOf<2>(lane, pcm, out, frames, g0, dg);
    const float* samples = lane.clip->data();
    return mono ? MixLaneOf<1>(lane, samples, out, frames, g0, dg)
                : MixLaneOf<2>(lane, samples, out, frames, g0, dg);
}

void AudioMixer::Mix(float* out, int frames) {
    Run(out, frames);
}

void AudioMixer::Advance(int frames) {
    Run(nullptr, frames);
}

void AudioMixer::Run(float* out, int frames) {
    DrainCommands();
    if (frames < 0) frames = 0;
    if (out) std::fill(out, out + static_cast<size_t>(frames) * kChannels, 0.f);

    int sounding = 0;
    for (size_t index = 0; index < m_voices.size(); ++index) {
        Voice& v = m_voices[index];
        if (v.fading) {
            // The fade ends inside this call, so no lane reads a let-go clip after it returns.
            const int n = std::min(kFadeFrames, frames);
            // The gain falls in a straight line: over 4 frames from gain 1 it is 1, 0.75, 0.5,
            // 0.25. A block shorter than kFadeFrames gets a steeper ramp, and an empty one drops
            // the fade.
            if (n > 0) MixLane(v.fade, out, n, v.fade.gain, -v.fade.gain / static_cast<float>(n));
            v.fading = false;
        }
        if (!v.active) continue;
        ++sounding;
        if (!MixLane(v.main, out, frames, v.main.gain, 0.f)) {
            v.active = false;
            // Sends back the generation that ended, not a plain flag, so a newer Play on the same
            // voice is not taken for finished.
            m_ended[index].store(v.generation, std::memory_order_release);
        }
    }

    const float master = m_master.load(std::memory_order_relaxed);
    float env = m_envelope;
    for (int i = 0; out && i < frames; ++i) {
        float& l = out[2 * i];
        float& r = out[2 * i + 1];
        l *= master;
        r *= master;
        const float peak = std::max(std::fabs(l), std::fabs(r));
        // The envelope jumps to a new peak at once and decays slowly, so the gain recovers
        // smoothly after a loud moment. An envelope of twice kLimit halves both channels alike,
        // which keeps the stereo balance.
        env = std::max(peak, env * m_release);
        if (env > kLimit) {
            // The clamp only takes off rounding: the gain alone brings the peak to kLimit.
            const float g = kLimit / env;
            l = std::clamp(l * g, -kLimit, kLimit);
            r = std::clamp(r * g, -kLimit, kLimit);
        }
    }
    m_envelope = env;

    m_sounding.store(sounding, std::memory_order_relaxed);
    // Has to stay last: up to here lanes and fades may still read clips let go by this batch. The
    // release pairs with the acquire in Collect.
    m_retired.store(m_tail.load(std::memory_order_relaxed), std::memory_order_release);
}

}  // namespace cf
