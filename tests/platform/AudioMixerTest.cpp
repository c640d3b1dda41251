/*
 * Tests the mixer without a sound device: voices are acquired, commands such as Play, SetParams
 * and Stop are posted, and Mix is called to get interleaved stereo samples to judge. IsPlaying
 * reflects a Stop at once, while the sound itself changes in the mixes that follow. Replaced clips
 * are let go in Collect, after a later mix has moved off them. Constant clips make gain and length
 * readable from the output, and sines serve for pitch and limiting. The last two tests mix on a
 * second thread and compare Mix with Advance, which moves voices on without making samples.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "platform/AudioMixer.h"

using namespace cf;

namespace {

// With every sample equal, an output frame shows the applied gain directly and resampling cannot
// change the value. The vector holds frames times channels samples, so 3 stereo frames take 6.
AudioClipPtr Constant(float value, int frames, int channels = 1) {
    return AudioClip::FromSamples(
        "dc", std::vector<float>(static_cast<size_t>(frames * channels), value), channels);
}

// The period is in samples per cycle at the clip's own rate, and the sine starts at zero, rising.
AudioClipPtr Sine(int frames, double period, float amplitude) {
    std::vector<float> s(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        s[static_cast<size_t>(i)] =
            amplitude * static_cast<float>(std::sin(2.0 * 3.14159265358979 * i / period));
    return AudioClip::FromSamples("sine", std::move(s), 1);
}

// Mixes `frames` frames in device-sized blocks and returns the interleaved stereo output.
std::vector<float> Render(AudioMixer& mixer, int frames, int block = 512) {
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    for (int done = 0; done < frames; done += block) {
        // The last block is cut to what is left: 1000 frames are mixed as 512 and 488.
        const int n = std::min(block, frames - done);
        mixer.Mix(out.data() + static_cast<size_t>(done) * 2, n);
    }
    return out;
}

// Returns one past the last frame where either side is nonzero, or 0 for silence. Zeros in the
// middle still count, so this measures when sound ends, not how much of it there is.
int SoundingFrames(const std::vector<float>& stereo) {
    int last = -1;
    for (size_t i = 0; i < stereo.size() / 2; ++i)
        if (stereo[2 * i] != 0.f || stereo[2 * i + 1] != 0.f) last = static_cast<int>(i);
    return last + 1;
}

// Upward zero crossings of the left channel within the first `frames` frames.
int Cycles(const std::vector<float>& stereo, int frames) {
    int n = 0;
    // Starts at 1 because each sample is compared with the one before it, so a cycle beginning at
    // frame 0 is not counted.
    for (int i = 1; i < frames; ++i)
        if (stereo[2 * static_cast<size_t>(i) - 2] < 0.f &&
            stereo[2 * static_cast<size_t>(i)] >= 0.f)
            ++n;
    return n;
}

}  // namespace

TEST(AudioMixerTest, PitchResamplesTheClipLength) {
    struct Case {
        float pitch;
        int clipRate;
        int expectedFrames;
    };
    // A clip of 1000 frames lasts ceil(1000 / (pitch * clipRate / 44100)) output frames.
    const Case cases[] = {{1.0f, 44100, 1000}, {2.0f, 44100, 500},  {0.5f, 44100, 2000},
                          {1.5f, 44100, 667},  {0.8f, 44100, 1250}, {1.0f, 22050, 2000},
                          {2.0f, 22050, 1000}, {0.5f, 88200, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " rate " << c.clipRate);
        AudioMixer mixer;
        int v = mixer.AcquireVoice();
        auto clip = AudioClip::FromSamples("dc", std::vector<float>(1000, 0.25f), 1, c.clipRate);
        mixer.Play(v, clip, 1.f, c.pitch, false);
        // 3000 frames exceed the longest case, 2000, so each voice has to end within the render.
        auto out = Render(mixer, 3000);
        EXPECT_EQ(SoundingFrames(out), c.expectedFrames);
        // The level must hold up to the very last frame. At pitch 0.5 that frame lies at position
        // 999.5, beyond the final sample, and still must not fade towards zero.
        for (int i = 0; i < c.expectedFrames; ++i) {
            ASSERT_FLOAT_EQ(out[2 * static_cast<size_t>(i)], 0.25f) << i;
            ASSERT_FLOAT_EQ(out[2 * static_cast<size_t>(i) + 1], 0.25f) << i;
        }
        EXPECT_FALSE(mixer.IsPlaying(v));
    }
}

TEST(AudioMixerTest, PitchChangesToneAndInterpolatesBetweenSamples) {
    {
        // Twice the pitch: twice as many cycles in the same stretch of output.
        AudioMixer normal, high;
        auto clip = Sine(44100, 100.0, 0.5f);
        normal.Play(normal.AcquireVoice(), clip, 1.f, 1.f, false);
        high.Play(high.AcquireVoice(), clip, 1.f, 2.f, false);
        auto a = Render(normal, 10000);
        auto b = Render(high, 10000);
        // 10000 frames at a period of 100 hold 100 cycles, but the one at frame 0 goes uncounted,
        // which the tolerance of 1 allows for.
        EXPECT_NEAR(Cycles(a, 10000), 100, 1);
        EXPECT_NEAR(Cycles(b, 10000), 200, 1);
    }
    {
        // Half pitch on a ramp: every other output frame falls halfway between two samples.
        AudioMixer mixer;
        auto ramp = AudioClip::FromSamples("ramp", {0.f, 0.4f, 0.2f, 0.6f}, 1);
        mixer.Play(mixer.AcquireVoice(), ramp, 1.f, 0.5f, false);
        auto out = Render(mixer, 10);
        // Positions run 0, 0.5, 1, 1.5 and so on. At 1.5 the value is midway between 0.4 and 0.2,
        // so 0.3; at 3.5 there is no next sample and the last one, 0.6, is held; at 4 the clip is
        // over.
        const float expected[] = {0.f, 0.2f, 0.4f, 0.3f, 0.2f, 0.4f, 0.6f, 0.6f, 0.f};
        for (size_t i = 0; i < std::size(expected); ++i)
            EXPECT_NEAR(out[2 * i], expected[i], 1e-6f) << i;
    }
}

TEST(AudioMixerTest, ChannelsVoicesVolumeAndMaster) {
    AudioMixer mixer;
    int mono = mixer.AcquireVoice();
    int stereo = mixer.AcquireVoice();
    ASSERT_NE(mono, stereo);
    auto lr = AudioClip::FromSamples("lr", {0.1f, -0.2f, 0.1f, -0.2f, 0.1f, -0.2f}, 2);
    mixer.Play(mono, Constant(0.4f, 3), 0.5f, 1.f, false);
    mixer.Play(stereo, lr, 1.f, 1.f, false);
    auto out = Render(mixer, 4);
    // A mono clip goes to both sides at full gain: 0.4 at volume 0.5 adds 0.2 left and right, on
    // top of the stereo clip's 0.1 and -0.2.
    EXPECT_FLOAT_EQ(out[0], 0.2f + 0.1f);
    EXPECT_FLOAT_EQ(out[1], 0.2f - 0.2f);
    // Both clips are 3 frames long and run out within this 4-frame mix, yet they count, because
    // the number covers voices that sounded during the last mix.
    EXPECT_EQ(mixer.soundingVoices(), 2);

    mixer.SetMasterVolume(0.5f);
    mixer.Play(mono, Constant(0.4f, 3), 1.f, 1.f, false);
    out = Render(mixer, 2);
    EXPECT_FLOAT_EQ(out[0], 0.2f);
    EXPECT_FLOAT_EQ(out[1], 0.2f);
    EXPECT_EQ(mixer.soundingVoices(), 1);
}

TEST(AudioMixerTest, TheSumNeverPassesTheLimitAndQuietMixesPassUnchanged) {
    AudioMixer mixer;
    // Eight sines of amplitude 0.9 could add up to 7.2. Their periods, 50 to 57, are close enough
    // that they rise nearly together at the start and drive the sum into the limiter.
    for (int i = 0; i < 8; ++i)
        mixer.Play(mixer.AcquireVoice(), Sine(4410, 50.0 + i, 0.9f), 1.f, 1.f, false);
    auto out = Render(mixer, 4410);
    float peak = 0;
    for (float s : out) peak = std::max(peak, std::fabs(s));
    EXPECT_LE(peak, AudioMixer::kLimit);
    EXPECT_GT(peak, 0.8f * AudioMixer::kLimit);  // limited, not silenced

    AudioMixer quiet;
    // Two equal sines in phase reach 0.6, and each output sample must be the plain sum, so the
    // limiter may not colour a mix at this level.
    quiet.Play(quiet.AcquireVoice(), Sine(4410, 64.0, 0.3f), 1.f, 1.f, false);
    quiet.Play(quiet.AcquireVoice(), Sine(4410, 64.0, 0.3f), 1.f, 1.f, false);
    auto q = Render(quiet, 4410);
    for (int i = 0; i < 4410; ++i)
        ASSERT_FLOAT_EQ(q[2 * static_cast<size_t>(i)],
                        0.6f * static_cast<float>(std::sin(2.0 * 3.14159265358979 * i / 64.0)))
            << i;
}

TEST(AudioMixerTest, PlayingAVoiceAgainRestartsItAndTwiceInOneBatchSoundsOnce) {
    AudioMixer mixer;
    int v = mixer.AcquireVoice();
    auto clip = Constant(0.3f, 1000);
    mixer.Play(v, clip, 1.f, 1.f, false);
    mixer.Play(v, clip, 1.f, 1.f, false);
    auto out = Render(mixer, 100);
    EXPECT_FLOAT_EQ(out[0], 0.3f);  // not 0.6: one voice
    EXPECT_EQ(mixer.soundingVoices(), 1);

    // After 100 frames a restart plays the full 1000 frames again (a short fade of the old
    // playback overlaps the start).
    mixer.Play(v, clip, 1.f, 1.f, false);
    out = Render(mixer, 2000);
    // 1000 rather than the 900 frames that were left shows that the clip started over.
    EXPECT_EQ(SoundingFrames(out), 1000);
    for (int i = AudioMixer::kFadeFrames; i < 1000; ++i)
        ASSERT_FLOAT_EQ(out[2 * static_cast<size_t>(i)], 0.3f) << i;
    // While the old playback fades out under the new one, the sum lies between one clip's level,
    // 0.3, and two clips' level, 0.6.
    for (int i = 0; i < AudioMixer::kFadeFrames; ++i) {
        ASSERT_GE(out[2 * static_cast<size_t>(i)], 0.3f);
        ASSERT_LE(out[2 * static_cast<size_t>(i)], 0.6f);
    }
}

TEST(AudioMixerTest, LoopsStopsAndEnds) {
    AudioMixer mixer;
    int v = mixer.AcquireVoice();
    // The clip is 100 frames long, so filling 1000 frames takes ten passes without a gap.
    mixer.Play(v, Constant(0.2f, 100), 1.f, 1.f, true);
    auto out = Render(mixer, 1000);
    EXPECT_EQ(SoundingFrames(out), 1000);
    EXPECT_TRUE(mixer.IsPlaying(v));

    mixer.Stop(v);
    // The voice counts as stopped before any mix has run, although its fade is still to be heard.
    EXPECT_FALSE(mixer.IsPlaying(v));
    out = Render(mixer, 1000);
    EXPECT_LE(SoundingFrames(out), AudioMixer::kFadeFrames);
    // Each frame of the fade must be lower than the one before, so the stop neither jumps nor
    // holds.
    for (int i = 1; i < AudioMixer::kFadeFrames; ++i)
        ASSERT_LT(out[2 * static_cast<size_t>(i)], out[2 * static_cast<size_t>(i) - 2]);
    // The count belongs to the last block rendered, by which time the fade is over.
    EXPECT_EQ(mixer.soundingVoices(), 0);

    // A clip that runs out ends by itself; looping can be switched off while it sounds.
    mixer.Play(v, Constant(0.2f, 100), 1.f, 1.f, true);
    // 250 frames end halfway through the third pass. With looping off, 50 frames remain, so the
    // 100 rendered below run past the end.
    Render(mixer, 250);
    mixer.SetParams(v, 1.f, 1.f, false);
    EXPECT_TRUE(mixer.IsPlaying(v));
    Render(mixer, 100);
    EXPECT_FALSE(mixer.IsPlaying(v));
}

TEST(AudioMixerTest, VoicesAreLimitedAndReusable) {
    AudioMixer mixer;
    std::vector<int> voices;
    for (int i = 0; i < AudioMixer::kMaxVoices; ++i) voices.push_back(mixer.AcquireVoice());
    // When all voices are taken the answer is -1, not a voice stolen from another user.
    EXPECT_EQ(mixer.AcquireVoice(), -1);
    mixer.Play(voices[7], Constant(0.1f, 10000), 1.f, 1.f, false);
    mixer.ReleaseVoice(voices[7]);
    EXPECT_FALSE(mixer.IsPlaying(voices[7]));
    int again = mixer.AcquireVoice();
    // The released voice is the one free voice, so it must be the one handed out.
    EXPECT_EQ(again, voices[7]);
    EXPECT_FALSE(mixer.IsPlaying(again));  // a reused voice starts silent
    Render(mixer, 100);
    // Play and release both came before the first mix, so the 10000-frame clip must not be heard
    // at all.
    EXPECT_EQ(mixer.soundingVoices(), 0);
}

TEST(AudioMixerTest, ClipsLiveUntilTheMixHasLetGoOfThem) {
    AudioMixer mixer;
    int v = mixer.AcquireVoice();
    auto clip = Constant(0.2f, 5000);
    std::weak_ptr<const AudioClip> watch = clip;
    // Moving the pointer in gives up the test's own reference, so from here the weak pointer shows
    // whether the mixer still holds the clip.
    mixer.Play(v, std::move(clip), 1.f, 1.f, false);
    Render(mixer, 100);
    mixer.Play(v, Constant(0.1f, 5000), 1.f, 1.f, false);  // replaces the first clip
    mixer.Collect();
    EXPECT_FALSE(watch.expired());  // the mix has not seen the replacement yet
    Render(mixer, 100);
    mixer.Collect();
    EXPECT_TRUE(watch.expired());
    // The replacement is 5000 frames long and still playing, yet the count is zero, so it does not
    // include a clip in use by a voice.
    EXPECT_EQ(mixer.heldClips(), 0u);
}

// The game thread posts while another thread mixes, as with SDL's callback; the sanitizers catch
// any clip freed under the mix.
TEST(AudioMixerTest, PostingWhileAnotherThreadMixes) {
    AudioMixer mixer;
    std::atomic<bool> stop{false};
    std::atomic<int64_t> mixes{0};
    std::thread audio([&] {
        std::vector<float> buffer(256 * 2);
        while (!stop.load()) {
            mixer.Mix(buffer.data(), 256);
            // Written as a negated comparison so that NaN, which compares false with everything,
            // is caught as well.
            for (float s : buffer)
                if (!(std::fabs(s) <= AudioMixer::kLimit)) std::abort();
            mixes.fetch_add(1);
        }
    });
    std::vector<int> voices;
    for (int i = 0; i < 8; ++i) voices.push_back(mixer.AcquireVoice());
    // 8 and 5 share no factor, so over 40 rounds each voice meets each of the five branches.
    for (int round = 0; round < 4000; ++round) {
        int v = voices[static_cast<size_t>(round % 8)];
        switch (round % 5) {
            case 0:
            case 1:
                mixer.Play(v, Sine(300 + round % 700, 40.0, 0.7f), 1.f, 0.8f + 0.1f * (round % 5),
                           round % 3 == 0);
                break;
            case 2:
                mixer.SetParams(v, 0.5f, 1.2f, false);
                break;
            case 3:
                mixer.Stop(v);
                break;
            default:
                mixer.Collect();
                break;
        }
    }
    while (mixes.load() < 50) std::this_thread::yield();
    for (int v : voices) mixer.ReleaseVoice(v);
    // A mix already running at this point may have begun before the releases. The second one to
    // finish from here must have started after them, so by then the mixer has seen them all.
    const int64_t after = mixes.load();
    while (mixes.load() < after + 2) std::this_thread::yield();
    // The thread must be joined before the last Collect, so that no mix runs beside the final
    // checks or outlives the mixer it refers to.
    stop = true;
    audio.join();
    mixer.Collect();
    EXPECT_EQ(mixer.heldClips(), 0u);
    EXPECT_EQ(mixer.droppedCommands(), 0);
}

// Advance stands in for Mix where nobody listens: every voice must end in the same block, and
// count as sounding in the same blocks, as when the samples are made.
TEST(AudioMixerTest, AdvanceEndsVoicesWhereMixWould) {
    struct Case {
        const char* name;
        int frames, channels;
        float pitch;
        bool loop;
        int loopOffAfter;  // blocks; -1: never
    };
    const Case cases[] = {
        {"mono at pitch 1", 1000, 1, 1.f, false, -1},
        {"stereo at pitch 1", 1000, 2, 1.f, false, -1},
        {"mono an octave up", 1001, 1, 2.f, false, -1},
        {"odd pitch", 777, 1, 0.37f, false, -1},
        {"loop switched off", 300, 2, 1.3f, true, 3},
        {"loop kept", 300, 1, 0.9f, true, -1},
    };
    // None of the one-shot clips ends on a multiple of 97 frames, so endings fall inside a block:
    // 1000 frames at pitch 1 end in block 10, which covers 970 to 1066. The slowest case, 777 /
    // 0.37 = 2100 frames, fits well within the 40 blocks.
    constexpr int kBlock = 97;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioMixer heard, silent;
        const AudioClipPtr clip = Constant(0.2f, c.frames, c.channels);
        const int hv = heard.AcquireVoice(), sv = silent.AcquireVoice();
        heard.Play(hv, clip, 1.f, c.pitch, c.loop);
        silent.Play(sv, clip, 1.f, c.pitch, c.loop);
        std::vector<float> out(static_cast<size_t>(kBlock) * 2);
        int endedAt = -1;
        for (int block = 0; block < 40; ++block) {
            // Blocks count from 0, so -1 never matches. In the switched-off case 3 blocks are 291
            // frames, or about 378 clip frames at pitch 1.3, so the voice is in its second pass
            // and ends with it.
            if (block == c.loopOffAfter) {
                heard.SetParams(hv, 1.f, c.pitch, false);
                silent.SetParams(sv, 1.f, c.pitch, false);
            }
            heard.Mix(out.data(), kBlock);
            silent.Advance(kBlock);
            ASSERT_EQ(heard.IsPlaying(hv), silent.IsPlaying(sv)) << "block " << block;
            ASSERT_EQ(heard.soundingVoices(), silent.soundingVoices()) << "block " << block;
            // Keeps the first block after which the voice had ended; -1 means it played to the end
            // of the run.
            if (endedAt < 0 && !heard.IsPlaying(hv)) endedAt = block;
        }
        // The cases that may end really end, so the comparison covered an ending.
        EXPECT_EQ(endedAt >= 0, !c.loop || c.loopOffAfter >= 0);
        silent.Collect();
        heard.Collect();
        EXPECT_EQ(silent.heldClips(), heard.heldClips());
    }
}
