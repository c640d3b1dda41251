/*
 * Exercises an audio manager's playback on hand-built sources, then the reading of its JSON sound
 * list and the building of a manager from it. The playback tests fill the manager's lists with
 * synthetic clips of known length, step frames of 0.02 s, and judge the result by the log of
 * plays, the count of sounding voices and each source's state. The list tests write a complete
 * list with its tones into a temporary folder, damage it in one place, and compare the error text
 * or the sources built. The random streams, the scene list and the content path are shared state,
 * so tests seed, register or set them before use.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>

#include "Manager/AudioManager.h"
#include "platform/Audio.h"
#include "platform/Files.h"
#include "platform/SceneObject.h"
#include "platform/Random.h"
#include "platform/SceneLoader.h"
#include "support/EngineFixture.h"
#include "support/WavWriter.h"

using namespace cf;

namespace {

// Builds a child object with a constant-level clip made in memory, so a test knows how long it
// lasts without reading a file. The frame count is seconds times the sample rate, cut to a whole
// number.
AudioSource* MakeSource(SceneObject* parent, const std::string& name, float seconds, bool loop) {
    SceneObject* child = SceneObject::Create(name);
    child->transform().SetParent(&parent->transform(), false);
    auto* source = child->AddComponent<AudioSource>();
    const auto frames = static_cast<size_t>(seconds * AudioClip::kSampleRate);
    source->clip = AudioClip::FromSamples(name, std::vector<float>(frames, 0.1f), 1);
    source->SetLoop(loop);
    return source;
}

// A manager as a scene would hold it: every effect lasts 0.2 s, every track 0.1 s (looping).
AudioManager* MakeManager(int effects, int tracks) {
    // The manager's own name serves as both object name and tag. The sources are added after the
    // component, in index order, so entry 3 of SFX is the object "SFX 3" that the play log
    // reports.
    SceneObject* obj = SceneObject::Create(AudioManager::kClassName);
    obj->SetTag(AudioManager::kClassName);
    auto* manager = obj->AddComponent<AudioManager>();
    for (int i = 0; i < effects; ++i)
        manager->SFX.emplace_back(MakeSource(obj, "SFX " + std::to_string(i), 0.2f, false));
    for (int i = 0; i < tracks; ++i)
        manager->BGM.emplace_back(MakeSource(obj, "BGM " + std::to_string(i), 0.1f, true));
    return manager;
}

// Copies one source's plays out of the log in the order they happened, so the n-th record is that
// source's n-th play.
std::vector<AudioPlayRecord> PlayedBy(const std::string& source) {
    std::vector<AudioPlayRecord> out;
    for (const auto& r : Audio::Get().played())
        if (r.source == source) out.push_back(r);
    return out;
}

class AudioManagerTest : public EngineTest {};

}  // namespace

// Plays two indexes with a drawn pitch around index 20, which must keep the pitch set on its
// source.
TEST_F(AudioManagerTest, IndexTwentyKeepsItsPitchAndOthersDrawAFreshOneEachTime) {
    AudioManager* audio = MakeManager(56, 2);
    audio->SFX[20]->SetPitch(0.93f);

    // The pitches are the cosmetic stream's seeded draws, one per play, in order; the game's
    // stream is left alone.
    Random::InitState(7);
    // Twenty rounds with two drawing plays each need forty values. Had index 20 taken a draw as
    // well, every value after the first would be shifted.
    std::vector<float> expected;
    for (int i = 0; i < 40; ++i) expected.push_back(Random::Cosmetic().Range(0.8f, 1.2f));
    const float gameNext = Random::Range(0.8f, 1.2f);
    // Seeding again rewinds both streams, so the plays below meet the same draws as the list, and
    // the game's stream stands just before gameNext.
    Random::InitState(7);
    for (int i = 0; i < 20; ++i) {
        audio->PlaySFX(3);
        audio->PlaySFX(20);
        audio->PlaySFX(55);
        Frames(1);
    }
    auto three = PlayedBy("SFX 3");
    auto twenty = PlayedBy("SFX 20");
    auto last = PlayedBy("SFX 55");
    // These counts must hold before the loop below indexes the records.
    ASSERT_EQ(three.size(), 20u);
    ASSERT_EQ(twenty.size(), 20u);
    ASSERT_EQ(last.size(), 20u);
    std::set<float> distinct;
    for (int i = 0; i < 20; ++i) {
        // Round i spends draws 2i and 2i + 1: in round 3, index 3 gets expected[6] and index 55
        // gets expected[7].
        EXPECT_FLOAT_EQ(three[static_cast<size_t>(i)].pitch, expected[2 * static_cast<size_t>(i)]);
        EXPECT_FLOAT_EQ(last[static_cast<size_t>(i)].pitch,
                        expected[2 * static_cast<size_t>(i) + 1]);
        EXPECT_FLOAT_EQ(twenty[static_cast<size_t>(i)].pitch, 0.93f);
        for (float p : {three[static_cast<size_t>(i)].pitch, last[static_cast<size_t>(i)].pitch}) {
            EXPECT_GE(p, 0.8f);
            EXPECT_LE(p, 1.2f);
            distinct.insert(p);
        }
    }
    // Of forty draws a few may coincide, so the bound is 30 and not 40; a pitch drawn once per
    // source would give only two values.
    EXPECT_GT(distinct.size(), 30u);
    EXPECT_FLOAT_EQ(audio->SFX[20]->pitch(), 0.93f);
    // Forty drawing plays later, the game's stream still gives its first value after the seed.
    EXPECT_FLOAT_EQ(Random::Range(0.8f, 1.2f), gameNext);
}

TEST_F(AudioManagerTest, IndexesOutsideTheListsAreIgnored) {
    AudioManager* audio = MakeManager(5, 2);
    Random::InitState(3);
    // Notes the first cosmetic draw and rewinds, so that a draw spent on a refused index would
    // show up in the comparison below.
    const float next = Random::Cosmetic().Range(0.8f, 1.2f);
    Random::InitState(3);
    // With five effects the valid indexes are 0 to 4, so 5 is the first one past the end. Index 20
    // is tried as well because its pitch is handled differently.
    audio->PlaySFX(5);
    audio->PlaySFX(-1);
    audio->PlaySFX(20);  // beyond a list of five
    audio->PlayBGM(2);
    audio->PlayBGM(-1);
    audio->StopPlayBGM(2);
    audio->StopPlayBGM(-3);
    Frames(1);
    EXPECT_TRUE(Audio::Get().played().empty());
    EXPECT_EQ(Audio::Get().soundingVoices(), 0);
    EXPECT_FLOAT_EQ(Random::Cosmetic().Range(0.8f, 1.2f), next);  // no draw was spent on them

    audio->SFX[1] = nullptr;  // a gap in the scene's list
    audio->PlaySFX(1);
    EXPECT_TRUE(Audio::Get().played().empty());
}

// Each index has one source, so a second play restarts that voice and does not add another.
TEST_F(AudioManagerTest, OneIndexSoundsOnceAndDifferentIndexesTogether) {
    AudioManager* audio = MakeManager(10, 2);
    audio->PlaySFX(4);
    audio->PlaySFX(4);
    Frames(1);
    EXPECT_EQ(Audio::Get().soundingVoices(), 1);
    audio->PlaySFX(7);
    audio->PlayBGM(1);
    Frames(1);
    // The three voices are effects 4 and 7 and track 1.
    EXPECT_EQ(Audio::Get().soundingVoices(), 3);
    EXPECT_TRUE(audio->SFX[4]->isPlaying());
    EXPECT_TRUE(audio->SFX[7]->isPlaying());
    EXPECT_TRUE(audio->BGM[1]->isPlaying());

    // A 0.2 s effect at a pitch of 0.8 to 1.2 lasts 0.167 s to 0.25 s. Replayed at 0.14 s it
    // sounds 0.16 s later still, when it would have ended without the restart.
    Frames(5);  // index 4 at 0.14 s, index 7 at 0.12 s
    EXPECT_TRUE(audio->SFX[4]->isPlaying());
    audio->PlaySFX(4);
    // Eight frames are 0.16 s, under the 0.167 s that the restarted index 4 lasts at the least.
    // Index 7 is by now 0.28 s old, past its longest 0.25 s.
    Frames(8);
    EXPECT_TRUE(audio->SFX[4]->isPlaying());
    EXPECT_FALSE(audio->SFX[7]->isPlaying());
    // Index 4 is now 0.26 s past its restart, so it has ended at any pitch in the range.
    Frames(5);
    EXPECT_FALSE(audio->SFX[4]->isPlaying());
}

TEST_F(AudioManagerTest, TracksLoopUntilStopped) {
    AudioManager* audio = MakeManager(2, 2);
    audio->PlayBGM(0);
    Frames(50);  // ten times the track's length
    EXPECT_TRUE(audio->BGM[0]->isPlaying());
    EXPECT_FALSE(audio->BGM[1]->isPlaying());
    audio->StopPlayBGM(1);  // not playing: nothing changes
    EXPECT_TRUE(audio->BGM[0]->isPlaying());
    // Track 0 is stopped explicitly before track 1 starts, which is why a single voice is left.
    audio->StopPlayBGM(0);
    audio->PlayBGM(1);
    Frames(1);
    EXPECT_FALSE(audio->BGM[0]->isPlaying());
    EXPECT_TRUE(audio->BGM[1]->isPlaying());
    EXPECT_EQ(Audio::Get().soundingVoices(), 1);
}

TEST_F(AudioManagerTest, TheManagerAndItsMusicSurviveSceneLoads) {
    // Both scenes build a manager of their own, so the second load brings a rival that has to give
    // way to the first.
    SceneLoader::RegisterScene({0, "Menu", [] { MakeManager(3, 2); }, {}});
    SceneLoader::RegisterScene({1, "选择关卡", [] { MakeManager(3, 2); }, {}});
    SceneLoader::LoadSceneImmediate(0);
    AudioManager* first = AudioManager::Get();
    Ref<AudioManager> kept(first);
    first->PlayBGM(0);
    SceneLoader::LoadScene(1);
    // Unlike the immediate load above, this one is given frames in which to take effect.
    Frames(2);
    EXPECT_TRUE(kept);
    EXPECT_EQ(AudioManager::Get(), first);
    EXPECT_EQ(Engine::Get().FindAllOfType<AudioManager>().size(), 1u);
    EXPECT_TRUE(first->BGM[0]->isPlaying());
    // One voice means the music went on in the first manager and was not doubled by the second
    // scene's.
    EXPECT_EQ(Audio::Get().soundingVoices(), 1);
}

// ---- the sound list ----

class SoundListTest : public EngineTest {
protected:
    // The process id and the test's name keep tests that run side by side out of each other's
    // folders. Clearing the folder first removes what an earlier run with the same id may have
    // left.
    void SetUp() override {
        EngineTest::SetUp();
        dir = std::filesystem::temp_directory_path() /
              ("cf_sounds_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "sounds");
    }
    // The content path outlives the test, so it is changed before the folder it may name is
    // deleted.
    void TearDown() override {
        Application::SetContentPath("");
        EngineTest::TearDown();
        std::filesystem::remove_all(dir);
    }

    // A complete list (every required index, short tones) that `edit` may break.
    std::string WriteList(const std::function<void(nlohmann::json&)>& edit = {}) {
        // Entries are added in the order of the required indexes. As 19 is not among them,
        // position and index agree up to 18, and from there position 19 holds index 20.
        nlohmann::json list = {{"sfx", nlohmann::json::array()}, {"bgm", nlohmann::json::array()}};
        auto add = [&](const char* key, int index, const std::string& file) {
            // 441 samples at 44100 Hz make 0.01 s. The ramp peaks at 440 * 20 = 8800, well inside
            // 16 bits.
            std::vector<int16_t> tone(441);
            for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>(i * 20);
            cftest::WriteWav16((dir / "sounds" / file).string(), tone, 1, 44100);
            list[key].push_back({{"index", index}, {"file", file}, {"volume", 0.5}});
        };
        for (int i : AudioManager::RequiredSFX())
            add("sfx", i, "sfx_" + std::to_string(i) + ".wav");
        add("bgm", 0, "menu.wav");
        add("bgm", 1, "battle.wav");
        // The edit comes after the tones are written and before the list is, so it changes only
        // the JSON and leaves every tone on disk.
        if (edit) edit(list);
        const std::string path = (dir / "sounds" / "sounds.json").string();
        // The temporary stream closes at the end of this statement, so the list is fully on disk
        // when the caller gets the path.
        std::ofstream(path) << list.dump(2);
        return path;
    }

    std::filesystem::path dir;
};

// Compares the whole message, so a fault must be reported alone, with its path and key exact.
TEST_F(SoundListTest, AFaultNamesTheFileAndTheKey) {
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> edit;
        std::string expected;  // after "<path>: "
    };
    // Some edits cause a second fault, and the expected text shows which comes first: giving entry
    // 3 the index 1 also leaves index 3 without an entry, yet the duplicate is reported.
    const Case cases[] = {
        {"no sfx", [](auto& j) { j.erase("sfx"); }, "sfx: missing"},
        {"bgm not a list", [](auto& j) { j["bgm"] = 3; }, "bgm: not a list"},
        {"entry not an object", [](auto& j) { j["sfx"][4] = "x"; }, "sfx[4]: not an object"},
        {"no index", [](auto& j) { j["sfx"][2].erase("index"); }, "sfx[2].index: missing"},
        {"bad index", [](auto& j) { j["sfx"][2]["index"] = 1.5; },
         "sfx[2].index: not a whole number from 0 to 1000"},
        {"no file", [](auto& j) { j["bgm"][1].erase("file"); }, "bgm[1].file: missing"},
        {"empty file", [](auto& j) { j["sfx"][0]["file"] = ""; }, "sfx[0].file: not a file name"},
        {"loud", [](auto& j) { j["sfx"][9]["volume"] = 1.5; },
         "sfx[9].volume: not a number from 0 to 1"},
        {"no volume", [](auto& j) { j["sfx"][9].erase("volume"); }, "sfx[9].volume: missing"},
        {"bad pitch", [](auto& j) { j["sfx"][9]["pitch"] = "high"; },
         "sfx[9].pitch: not a number from 0.1 to 4"},
        {"twice", [](auto& j) { j["sfx"][3]["index"] = 1; },
         "sfx[3].index: index 1 already used by sfx[1]"},
        {"index 55 missing", [](auto& j) { j["sfx"].erase(j["sfx"].size() - 1); },
         "sfx: no entry for index 55"},
        {"battle music missing", [](auto& j) { j["bgm"].erase(1); }, "bgm: no entry for index 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = WriteList(c.edit);
        std::string error;
        EXPECT_FALSE(AudioManager::ReadSoundList(path, error));
        EXPECT_EQ(error, path + ": " + c.expected);
    }

    const std::string path = (dir / "sounds" / "sounds.json").string();
    // Opening the stream truncates the list left by the last case. This text breaks off inside an
    // array, while the "[]" below is valid JSON of the wrong kind.
    std::ofstream(path) << "{\"sfx\": [";
    std::string error;
    EXPECT_FALSE(AudioManager::ReadSoundList(path, error));
    EXPECT_EQ(error, path + ": not valid JSON");
    std::ofstream(path) << "[]";
    EXPECT_FALSE(AudioManager::ReadSoundList(path, error));
    EXPECT_EQ(error, path + ": the top level is not an object");
    const std::string nowhere = (dir / "none.json").string();
    EXPECT_FALSE(AudioManager::ReadSoundList(nowhere, error));
    EXPECT_EQ(error, nowhere + ": cannot be read");
}

// The list itself is well formed here; the fault appears only when Create goes on to load the
// clips.
TEST_F(SoundListTest, AMissingClipMakesNothingAndNamesTheEntry) {
    const std::string path = WriteList([](auto& j) { j["sfx"][6]["file"] = "gone.wav"; });
    std::string error;
    EXPECT_EQ(AudioManager::Create(path, error), nullptr);
    // A search backwards from position 0 can match only at the start, so this tests a prefix and
    // leaves the clip loader's own reason open.
    EXPECT_EQ(
        error.rfind(path + ": sfx[6].file: " + (dir / "sounds" / "gone.wav").string() + ": ", 0),
        0u)
        << error;
    // Sources for entries before the seventh may not leave a half-built manager behind.
    EXPECT_TRUE(Engine::Get().FindAllOfType<AudioManager>().empty());
    EXPECT_EQ(SceneObject::Find("AudioManager"), nullptr);
}

TEST_F(SoundListTest, AListBuildsOneSourcePerIndex) {
    const std::string path = WriteList([](auto& j) {
        j["sfx"][20]["pitch"] = 0.9;  // the entry of index 21 (19 is not listed)
        j["sfx"].push_back({{"index", 60}, {"file", "sfx_0.wav"}, {"volume", 0.25}});
    });
    std::string error;
    AudioManager* audio = AudioManager::Create(path, error);
    ASSERT_NE(audio, nullptr) << error;
    EXPECT_EQ(AudioManager::Get(), audio);
    EXPECT_EQ(audio->sceneObject()->sceneHandle(), -1);  // kept across loads
    // The list is as long as the highest index plus one: index 60 gives 61 slots, and indexes
    // without an entry, such as 19 and 59, stay empty.
    ASSERT_EQ(audio->SFX.size(), 61u);
    ASSERT_EQ(audio->BGM.size(), 2u);
    EXPECT_FALSE(audio->SFX[19]);
    EXPECT_FALSE(audio->SFX[59]);
    // Create pads the number to two digits, unlike MakeManager above. The clip is named after its
    // file without the extension.
    EXPECT_EQ(audio->SFX[7]->sceneObject()->name(), "SFX 07");
    EXPECT_EQ(audio->SFX[7]->sceneObject()->parent(), audio->sceneObject());
    EXPECT_EQ(audio->SFX[7]->clip->name(), "sfx_7");
    EXPECT_FLOAT_EQ(audio->SFX[7]->volume(), 0.5f);
    EXPECT_FLOAT_EQ(audio->SFX[60]->volume(), 0.25f);
    EXPECT_FLOAT_EQ(audio->SFX[21]->pitch(), 0.9f);
    // An entry without a pitch gets 1, so the 0.9 went to index 21 and not to the entry's
    // position, 20.
    EXPECT_FLOAT_EQ(audio->SFX[20]->pitch(), 1.f);
    EXPECT_FALSE(audio->SFX[7]->loop());
    EXPECT_TRUE(audio->BGM[1]->loop());
    EXPECT_EQ(audio->BGM[1]->clip->name(), "battle");
    audio->PlaySFX(20);
    audio->PlayBGM(1);
    ASSERT_EQ(Audio::Get().played().size(), 2u);
    EXPECT_EQ(Audio::Get().played()[0].source, "SFX 20");
    EXPECT_EQ(Audio::Get().played()[1].source, "BGM 01");
}

// The second call finds the manager already there and returns it, as happens when a later scene
// asks for one.
TEST_F(SoundListTest, ScenesShareTheManagerTheFirstOneBuilt) {
    WriteList();
    Application::SetContentPath(dir.string());
    AudioManager* first = AudioManager::CreateFromContent();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(AudioManager::CreateFromContent(), first);
    EXPECT_EQ(Engine::Get().FindAllOfType<AudioManager>().size(), 1u);
}

// Loads the real list instead of a written one. The length bounds reject clips as short as
// WriteList's 0.01 s tones, and tracks of ten seconds or less.
TEST_F(SoundListTest, TheGamesOwnSoundsLoad) {
    std::string error;
    AudioManager* audio = AudioManager::Create(AudioManager::DefaultSoundListPath(), error);
    ASSERT_NE(audio, nullptr) << error;
    for (int i : AudioManager::RequiredSFX()) {
        ASSERT_TRUE(audio->SFX[static_cast<size_t>(i)]) << i;
        EXPECT_GT(audio->SFX[static_cast<size_t>(i)]->clip->length(), 0.02f) << i;
    }
    EXPECT_GT(audio->BGM[0]->clip->length(), 10.f);
    EXPECT_GT(audio->BGM[1]->clip->length(), 10.f);
}

// The call runs in a child process, so its exit does not end the test run. The pattern is anchored
// at both ends, so the error output has to be this message with its line break and nothing else.
TEST_F(SoundListTest, BrokenContentStopsTheProgramWithOneLine) {
    Application::SetContentPath(dir.string());  // no sounds.json there
    EXPECT_EXIT(AudioManager::CreateFromContent(), ::testing::ExitedWithCode(1),
                "^content error: .*sounds\\.json: cannot be read\n$");
}
