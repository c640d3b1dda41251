/*
 * Checks sound from loading a clip, through playing it on a source, to the samples the mixer puts
 * out. Most tests use the recording backend, which notes each play without a device, and move time
 * on with Frames, so lengths are counted in frames of 0.02 s. The backend follows the process-wide
 * SDL_AUDIODRIVER variable and is chosen anew after Engine::Reset, so tests that change the driver
 * set it, reset, and put "dummy" back for those that follow. The WAV tests write their own files,
 * load them and compare names, sizes, samples and error texts.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/Audio.h"
#include "platform/AudioMixer.h"
#include "platform/AudioSource.h"
#include "platform/Debug.h"
#include "platform/SceneObject.h"
#include "support/EngineFixture.h"
#include "support/WavWriter.h"

using namespace cf;

namespace {

// Adds a scratch folder to the engine fixture, for sound files and the raw output of the disk
// driver.
class AudioTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The process id and the test name together keep tests that run at the same time in
        // separate processes out of each other's folder.
        m_dir = std::filesystem::temp_directory_path() /
                ("cf_audio_" + std::to_string(getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override {
        EngineTest::TearDown();
        std::filesystem::remove_all(m_dir);
    }
    std::string PathOf(const std::string& file) const { return (m_dir / file).string(); }

    // Makes a source on a new object with a mono clip where every sample is 0.1, so tests can
    // predict both its length and its output. The frame count is seconds times the sample rate,
    // cut to a whole number. The pointer belongs to the scene: it must not be used after its
    // object is destroyed or the engine is reset.
    static AudioSource* MakeSource(const std::string& name, float seconds) {
        auto* source = SceneObject::Create(name)->AddComponent<AudioSource>();
        const auto frames = static_cast<size_t>(seconds * AudioClip::kSampleRate);
        source->clip = AudioClip::FromSamples(name + "Clip", std::vector<float>(frames, 0.1f), 1);
        return source;
    }

    std::filesystem::path m_dir;
};

}  // namespace

TEST_F(AudioTest, HeadlessRunsRecordInsteadOfOpeningADevice) {
    // ctest runs every test with SDL_AUDIODRIVER=dummy.
    EXPECT_EQ(Audio::Get().backend(), Audio::Backend::Recording);
    EXPECT_EQ(&Audio::Get(), &Audio::Get());

    AudioSource* hit = MakeSource("Hit", 0.1f);
    hit->SetPitch(1.1f);
    hit->SetVolume(0.7f);
    // Two frames pass before the play so that the recorded frame number, 2, can be told from a
    // field left at zero.
    Frames(2);
    hit->Play();
    ASSERT_EQ(Audio::Get().played().size(), 1u);
    const AudioPlayRecord& r = Audio::Get().played()[0];
    EXPECT_EQ(r.sourceId, hit->GetInstanceID());
    EXPECT_EQ(r.source, "Hit");
    EXPECT_EQ(r.clip, "HitClip");
    EXPECT_FLOAT_EQ(r.pitch, 1.1f);
    EXPECT_FLOAT_EQ(r.volume, 0.7f);
    EXPECT_FALSE(r.loop);
    EXPECT_EQ(r.frame, 2);
    Audio::Get().ClearPlayed();
    EXPECT_TRUE(Audio::Get().played().empty());
}

TEST_F(AudioTest, NoSoundDeviceIsLoggedOnceAndTheGameGoesOnSilent) {
    // Counts log lines that begin with the message: rfind with position 0 can match only at the
    // very start of a line.
    auto noDeviceLines = [] {
        int n = 0;
        for (const auto& line : Debug::Lines())
            n += line.rfind("audio: no sound device", 0) == 0 ? 1 : 0;
        return n;
    };
    ASSERT_EQ(setenv("SDL_AUDIODRIVER", "cf-no-such-driver", 1), 0);
    // The variable has to be set before the reset, because the running engine has already picked
    // its backend.
    Engine::Reset();
    EXPECT_EQ(Audio::Get().backend(), Audio::Backend::Recording);
    EXPECT_EQ(noDeviceLines(), 1);
    AudioSource* s = MakeSource("S", 0.1f);
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(Audio::Get().played().size(), 1u);

    // The driver is still the bad one here. A count of 0 means that the earlier line went with the
    // reset and that the second failure added none, so the message comes once per process rather
    // than once per engine.
    Engine::Reset();
    EXPECT_EQ(Audio::Get().backend(), Audio::Backend::Recording);
    EXPECT_EQ(noDeviceLines(), 0);
    // The environment outlives the test, so the driver is put back for later tests in the same
    // process.
    ASSERT_EQ(setenv("SDL_AUDIODRIVER", "dummy", 1), 0);
}

// SDL's "disk" driver is a real device that writes what the callback thread mixes to a file.
TEST_F(AudioTest, TheDeviceBackendMixesOnSDLsAudioThread) {
    const std::string raw = PathOf("device.raw");
    ASSERT_EQ(setenv("SDL_AUDIODRIVER", "disk", 1), 0);
    ASSERT_EQ(setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1), 0);
    Engine::Reset();
    // The result is kept in a bool so that the driver variable is restored before the assertion
    // below can end the test.
    const bool opened = Audio::Get().backend() == Audio::Backend::Device;
    ASSERT_EQ(setenv("SDL_AUDIODRIVER", "dummy", 1), 0);
    ASSERT_TRUE(opened) << "the disk driver did not open";

    AudioSource* s = MakeSource("S", 0.1f);  // 4410 frames of 0.1
    // Halving a float is exact, so 0.1 at volume 0.5 gives precisely 0.05f and the samples in the
    // file can be compared with ==.
    s->SetVolume(0.5f);
    s->Play();
    // Wait for the callback thread to run the clip out; generous, and not a measure of speed.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Playback advances on SDL's own thread here, so the loop polls with short sleeps instead of
    // counting frames. The deadline only keeps a stuck device from hanging the run.
    while (s->isPlaying() && std::chrono::steady_clock::now() < give_up) {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(s->isPlaying());
    Engine::Reset();  // closes the device, which flushes the file

    FILE* f = std::fopen(raw.c_str(), "rb");
    ASSERT_TRUE(f);
    std::vector<float> samples;
    float buffer[1024];
    // fread returns the number of whole floats it read, so a short last block is added at its true
    // size and 0 ends the loop.
    for (size_t n; (n = std::fread(buffer, sizeof(float), 1024, f)) > 0;)
        samples.insert(samples.end(), buffer, buffer + n);
    std::fclose(f);
    int loud = 0;
    // The output is interleaved stereo, so the index moves by two and both channels must carry the
    // mono clip. Silence around the clip is not counted; exactly 4410 matching pairs means no
    // frame was lost, repeated or mixed at another level.
    for (size_t i = 0; i + 1 < samples.size(); i += 2)
        if (samples[i] == 0.05f && samples[i + 1] == 0.05f) ++loud;
    EXPECT_EQ(loud, 4410);
}

// A clip lasts its length divided by the pitch: 0.2 s is 10 frames at pitch 1, 5 at pitch 2 and 20
// at pitch 0.5. The source is checked one frame before that end and one frame after it, never on
// the end itself, where rounding could decide.
TEST_F(AudioTest, ASourcePlaysForItsClipLengthOverPitch) {
    struct Case {
        float pitch;
        int framesPlaying;  // frames of 0.02 s during which a 0.2 s clip still sounds
    };
    const Case cases[] = {{1.f, 10}, {2.f, 5}, {0.5f, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pitch);
        AudioSource* s = MakeSource("S", 0.2f);
        s->SetPitch(c.pitch);
        s->Play();
        EXPECT_TRUE(s->isPlaying());
        Frames(c.framesPlaying - 1);
        EXPECT_TRUE(s->isPlaying());
        Frames(2);
        EXPECT_FALSE(s->isPlaying());
        // Destruction waits for the end of the frame, so one more frame runs before the next case
        // makes its source.
        Destroy(s->sceneObject());
        Frames(1);
    }
}

TEST_F(AudioTest, ReplayRestartsOneVoiceAndDifferentSourcesSoundTogether) {
    AudioSource* a = MakeSource("A", 0.2f);
    AudioSource* b = MakeSource("B", 0.2f);
    a->Play();
    // The second Play must reuse the voice of the first; a voice per call would make the count
    // below 2.
    a->Play();
    Frames(1);
    EXPECT_EQ(Audio::Get().soundingVoices(), 1);
    b->Play();
    Frames(1);
    EXPECT_EQ(Audio::Get().soundingVoices(), 2);

    // A restart late in the clip gives it its whole length again.
    Frames(7);  // A has sounded 0.18 s of its 0.2 s, B 0.16 s
    a->Play();
    // Nine frames after the restart A has sounded 0.18 s and goes on, while B, never restarted,
    // reached its end long ago. Without the restart A would have ended after one more frame.
    Frames(9);
    EXPECT_TRUE(a->isPlaying());
    EXPECT_FALSE(b->isPlaying());
    Frames(2);
    EXPECT_FALSE(a->isPlaying());
}

// The clip loops, so it never ends by itself and each silence seen here must come from the call
// just made.
TEST_F(AudioTest, StoppingDisablingAndDestroyingSilenceASource) {
    AudioSource* loopSource = MakeSource("Loop", 0.05f);
    loopSource->SetLoop(true);
    loopSource->Play();
    // 20 frames are 0.4 s, eight times the length of the 0.05 s clip.
    Frames(20);
    EXPECT_TRUE(loopSource->isPlaying());
    loopSource->Stop();
    EXPECT_FALSE(loopSource->isPlaying());
    // isPlaying changes at once, but the number of sounding voices is read after a frame has run.
    Frames(1);
    EXPECT_EQ(Audio::Get().soundingVoices(), 0);

    loopSource->Play();
    loopSource->sceneObject()->SetActive(false);
    EXPECT_FALSE(loopSource->isPlaying());
    loopSource->Play();  // an inactive source does not play
    EXPECT_FALSE(loopSource->isPlaying());
    // The object is made active again first, so that the refusal below can come only from the
    // disabled component.
    loopSource->sceneObject()->SetActive(true);

    loopSource->SetEnabled(false);
    loopSource->Play();
    EXPECT_FALSE(loopSource->isPlaying());
    loopSource->SetEnabled(true);

    // Playing works again once both switches are back on: the refused calls left nothing behind
    // that blocks the source.
    loopSource->Play();
    Frames(1);
    EXPECT_EQ(Audio::Get().soundingVoices(), 1);
    Destroy(loopSource->sceneObject());
    Frames(2);
    EXPECT_EQ(Audio::Get().soundingVoices(), 0);
}

TEST_F(AudioTest, VolumeAndPitchReachASoundingVoice) {
    AudioSource* s = MakeSource("S", 1.f);
    s->Play();
    Frames(1);
    // Volume is capped at 1, so setting 2 reads back as 1.
    s->SetVolume(2.f);
    EXPECT_FLOAT_EQ(s->volume(), 1.f);
    s->SetPitch(2.f);  // the remaining 0.98 s now takes 0.49 s
    // 0.49 s is 24.5 frames, so the source still plays after 24 and has ended after 26. A pitch
    // that reached only the next Play would leave 49 frames to go.
    Frames(24);
    EXPECT_TRUE(s->isPlaying());
    Frames(2);
    EXPECT_FALSE(s->isPlaying());
}

// Loading keeps the rate and channel count of the file: 22050 frames at 22050 per second stay as
// they are and give a length of 1 s.
TEST_F(AudioTest, WavFilesLoadAsFloatAtTheirOwnRate) {
    std::vector<int16_t> mono(22050);
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = static_cast<int16_t>(8000 * std::sin(2 * 3.14159265 * 440.0 * i / 22050.0));
    ASSERT_TRUE(cftest::WriteWav16(PathOf("tone.wav"), mono, 1, 22050));
    // Unsigned 8-bit samples are silent at 128, so 192 becomes (192 - 128) / 128 = 0.5.
    std::vector<uint8_t> stereo(2 * 4410, 128);
    for (size_t i = 0; i < stereo.size(); i += 2) stereo[i] = 192;  // left up, right silent
    ASSERT_TRUE(cftest::WriteWav8(PathOf("lr.wav"), stereo, 2, 44100));

    std::string error;
    auto tone = AudioClip::LoadWav(PathOf("tone.wav"), &error);
    ASSERT_TRUE(tone) << error;
    EXPECT_EQ(tone->name(), "tone");
    EXPECT_EQ(tone->channels(), 1);
    EXPECT_EQ(tone->sampleRate(), 22050);
    EXPECT_EQ(tone->frames(), 22050);
    EXPECT_FLOAT_EQ(tone->length(), 1.f);
    float peak = 0;
    for (int64_t i = 0; i < tone->frames(); ++i) peak = std::max(peak, std::fabs(tone->data()[i]));
    // The wave peaks at 8000 / 32768, about 0.244; the tolerance allows for samples that just miss
    // the crest.
    EXPECT_NEAR(peak, 8000.f / 32768.f, 0.02f);

    auto lr = AudioClip::LoadWav(PathOf("lr.wav"), &error);
    ASSERT_TRUE(lr) << error;
    EXPECT_EQ(lr->channels(), 2);
    EXPECT_EQ(lr->frames(), 4410);
    // Samples are interleaved, so 200 and 201 are the left and right samples of frame 100.
    EXPECT_NEAR(lr->data()[200], 0.5f, 0.01f);
    EXPECT_NEAR(lr->data()[201], 0.f, 0.01f);

    EXPECT_FALSE(AudioClip::LoadWav(PathOf("missing.wav"), &error));
    EXPECT_FALSE(error.empty());
    {
        FILE* f = std::fopen(PathOf("junk.wav").c_str(), "wb");
        ASSERT_TRUE(f);
        std::fputs("not a wave file at all", f);
        std::fclose(f);
    }
    // The text of the failure above is still in the string and would satisfy the last check if it
    // were not cleared.
    error.clear();
    EXPECT_FALSE(AudioClip::LoadWav(PathOf("junk.wav"), &error));
    EXPECT_FALSE(error.empty());
}

// A sound whose sizes disagree with its file is refused before the sound library reads it: the
// library would allocate whatever the header claims and take a cut file as it is.
TEST_F(AudioTest, AWavFileWhoseSizesDisagreeWithTheFileIsRefused) {
    // 2000 samples of two bytes after a 44-byte header make a file of 4044 bytes, the number the
    // expected messages below are worked out from.
    ASSERT_TRUE(cftest::WriteWav16(PathOf("whole.wav"), std::vector<int16_t>(2000, 100), 1, 22050));
    std::string whole;
    {
        std::ifstream in(PathOf("whole.wav"), std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The edits below rely on this layout: chunk name at byte 36, its size at 40, samples from 44.
    ASSERT_EQ(whole.compare(36, 4, "data"), 0);  // the 44-byte header of a plain PCM file
    // Writes a 32-bit number lowest byte first, the order WAV headers use. The string must already
    // hold four bytes from `at` on.
    auto put32 = [](std::string& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    std::string huge = whole;  // 4 KB that claim a data chunk of almost 4 GB
    put32(huge, 40, 0xFFFFFF00u);
    std::string cut = whole.substr(0, whole.size() / 2);
    // Keeps the 12 bytes of the RIFF header and goes on at the data chunk, leaving out the 24
    // bytes of the format chunk. The total size in the header is then corrected, so that the
    // missing chunk is the only fault and the file is not refused as cut short instead.
    std::string noFormat = whole.substr(0, 12) + whole.substr(36);
    put32(noFormat, 4, static_cast<uint32_t>(noFormat.size() - 8));
    struct Case {
        const char* name;
        std::string bytes;
        const char* why;
    };
    const Case cases[] = {
        {"huge data chunk", huge, "chunk 'data' at byte 36 claims 4294967040 bytes, 4000 follow"},
        {"cut in half", cut, "cut short: the header claims 4044 bytes, the file holds 2022"},
        {"no format chunk", noFormat, "the data chunk comes before the format chunk"},
        {"no header", "RIFX" + whole.substr(4), "not a WAV file"},
    };
    for (const Case& c : cases) {
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before LoadWav opens the file. Each case overwrites the last.
        std::ofstream(PathOf("bad.wav"), std::ios::binary) << c.bytes;
        std::string error;
        EXPECT_EQ(AudioClip::LoadWav(PathOf("bad.wav"), &error), nullptr) << c.name;
        EXPECT_NE(error.find(c.why), std::string::npos) << c.name << ": " << error;
    }
    // The unedited file must load, which shows that the refusals above come from the edits.
    std::string error;
    EXPECT_TRUE(AudioClip::LoadWav(PathOf("whole.wav"), &error)) << error;
}

// A 16-bit file is measured when loaded and read when first played: each sample is its value over
// 32768, and a file that went away in between plays as silence with one log line.
TEST_F(AudioTest, A16BitSoundIsReadWhenFirstPlayed) {
    std::vector<int16_t> stereo;
    // Both ramps stay inside 16 bits: left climbs from -32768 to 30211, right falls from 32767 to
    // 11774. The first sample is the lowest possible value and must become exactly -1.
    for (int i = 0; i < 3000; ++i) {
        stereo.push_back(static_cast<int16_t>(i * 21 - 32768));
        stereo.push_back(static_cast<int16_t>(32767 - i * 7));
    }
    ASSERT_TRUE(cftest::WriteWav16(PathOf("pair.wav"), stereo, 2, 32000));
    ASSERT_TRUE(cftest::WriteWav16(PathOf("gone.wav"), stereo, 2, 32000));
    std::string error;
    auto pair = AudioClip::LoadWav(PathOf("pair.wav"), &error);
    auto gone = AudioClip::LoadWav(PathOf("gone.wav"), &error);
    ASSERT_TRUE(pair && gone) << error;
    std::remove(PathOf("gone.wav").c_str());  // after loading: the samples were not read yet
    EXPECT_EQ(pair->frames(), 3000);
    EXPECT_EQ(gone->frames(), 3000);
    EXPECT_EQ(gone->sampleRate(), 32000);

    EXPECT_TRUE(pair->Prepare());
    // The step is odd, so the samples checked alternate between left and right. Dividing by 32768,
    // a power of two, is exact in a float, so plain equality holds.
    for (size_t i = 0; i < stereo.size(); i += 997)
        EXPECT_EQ(pair->data()[i], static_cast<float>(stereo[i]) / 32768.f) << i;
    EXPECT_EQ(pair->data()[0], -1.f);

    // The log is emptied first so that the count below covers only what Prepare writes.
    Debug::Clear();
    EXPECT_FALSE(gone->Prepare());
    EXPECT_EQ(Debug::Lines().size(), 1u);
    EXPECT_NE(Debug::Lines()[0].find("gone.wav"), std::string::npos);
    float loudest = 0;
    // 3000 frames of two channels are 6000 samples: the silence covers the whole length found at
    // loading.
    for (size_t i = 0; i < 6000; ++i) loudest = std::max(loudest, std::fabs(gone->data()[i]));
    EXPECT_EQ(loudest, 0.f);
    EXPECT_TRUE(gone->Prepare());  // reported once
}

// The mixer reads a 16-bit file clip's own samples (half the memory of floats); what it makes of
// them must be what it made of the same sounds as floats, sample for sample, resampled or not.
TEST_F(AudioTest, A16BitSoundMixesAsTheSameSamplesInFloats) {
    for (int channels : {1, 2}) {
        // The stride scatters the values over the whole 16-bit range, so neighbouring samples
        // differ widely and a small difference in resampling would show.
        std::vector<int16_t> pcm;
        for (int i = 0; i < 2000 * channels; ++i)
            pcm.push_back(static_cast<int16_t>((i * 7919) % 65536 - 32768));
        const std::string path = PathOf("mix" + std::to_string(channels) + ".wav");
        ASSERT_TRUE(cftest::WriteWav16(path, pcm, channels, 44100));
        std::string error;
        auto file = AudioClip::LoadWav(path, &error);
        ASSERT_TRUE(file) << error;
        ASSERT_NE(file->pcm16(), nullptr);
        std::vector<float> floats;
        for (int16_t v : pcm) floats.push_back(static_cast<float>(v) / 32768.f);
        // A clip made from floats has no 16-bit samples to offer, so the mixer has to take its
        // other path for this one.
        auto held = AudioClip::FromSamples("held", floats, channels, 44100);
        EXPECT_EQ(held->pcm16(), nullptr);
        // Pitch 1 needs no resampling, the other two do. 3000 output frames use 2100 source frames
        // even at 0.7, so at each pitch the mix also runs past the end of the 2000-frame clip.
        for (float pitch : {1.f, 0.7f, 1.9f}) {
            std::vector<float> outs[2];
            for (int k = 0; k < 2; ++k) {
                // A new mixer for each clip, so that both mixes start from the same state.
                AudioMixer mixer;
                const int voice = mixer.AcquireVoice();
                mixer.Play(voice, k == 0 ? file : held, 0.8f, pitch, true);
                outs[k].assign(2 * 3000, 0.f);
                mixer.Mix(outs[k].data(), 3000);
            }
            int differ = 0;
            for (size_t i = 0; i < outs[0].size(); ++i) differ += outs[0][i] != outs[1][i];
            EXPECT_EQ(differ, 0) << channels << " channels, pitch " << pitch;
            // Two silent buffers would be equal too, so one sample is checked to be sounding.
            EXPECT_NE(outs[0][2 * 100], 0.f);
        }
    }
}
