/*
 * Checks the small services that game code leans on: random streams, the log, stored settings,
 * file access, identifiers, injected input and camera conversion. Much of it is global state, so
 * tests seed, clear or reload it before they compare. Files go to the data path of the test run,
 * and input is checked frame by frame because injected events wait for the next frame.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/Camera.h"
#include "platform/Debug.h"
#include "platform/Files.h"
#include "platform/SceneObject.h"
#include "platform/Input.h"
#include "platform/StoredSettings.h"
#include "platform/Random.h"
#include "support/EngineFixture.h"

using namespace cf;

class ServicesTest : public EngineTest {};

TEST_F(ServicesTest, SameSeedSameSequenceAndRangesRespectTheirEnds) {
    // Mixes the integer and float overloads, so a repeat is exact only if both draw from the
    // seeded stream in the same order.
    auto draw = [] {
        std::vector<float> v;
        for (int i = 0; i < 50; ++i) {
            v.push_back(static_cast<float>(Random::Range(0, 10)));
            v.push_back(Random::Range(0.8f, 1.2f));
        }
        return v;
    };
    Random::InitState(42);
    auto a = draw();
    Random::InitState(42);
    EXPECT_EQ(a, draw());
    Random::InitState(43);
    EXPECT_NE(a, draw());

    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        // The integer range leaves out its upper end: -2 to 3 gives -2, -1, 0, 1 and 2, the five
        // values counted below. The float range may include both ends.
        int r = Random::Range(-2, 3);
        ASSERT_GE(r, -2);
        ASSERT_LT(r, 3);
        seen.insert(r);
        float f = Random::Range(0.8f, 1.2f);
        ASSERT_GE(f, 0.8f);
        ASSERT_LE(f, 1.2f);
    }
    EXPECT_EQ(seen.size(), 5u);
    // An empty integer range gives its lower end.
    EXPECT_EQ(Random::Range(5, 5), 5);
}

TEST_F(ServicesTest, CosmeticDrawsNeverShiftTheGamesStream) {
    Random::InitState(42);
    std::vector<int> plain;
    for (int i = 0; i < 20; ++i) plain.push_back(Random::Range(0, 1000));
    Random::InitState(42);
    std::vector<int> mixed, cosmetic;
    for (int i = 0; i < 20; ++i) {
        // Makes 0, 1 or 2 cosmetic draws before each game draw, 19 in total, so the interleaving
        // is uneven and the ten-element comparison further down has enough values.
        for (int k = 0; k < i % 3; ++k) cosmetic.push_back(Random::Cosmetic().Range(0, 1000));
        mixed.push_back(Random::Range(0, 1000));
    }
    EXPECT_EQ(mixed, plain);
    // A stream of its own: not the game's numbers, and reseeded with them.
    std::vector<int> again;
    Random::InitState(42);
    // This time no game draws come in between, yet the values match, so neither stream depends on
    // how far the other has moved.
    for (size_t i = 0; i < cosmetic.size(); ++i) again.push_back(Random::Cosmetic().Range(0, 1000));
    EXPECT_EQ(again, cosmetic);
    EXPECT_NE(std::vector<int>(cosmetic.begin(), cosmetic.begin() + 10),
              std::vector<int>(plain.begin(), plain.begin() + 10));
    Random::InitState(43);
    std::vector<int> other;
    for (size_t i = 0; i < cosmetic.size(); ++i) other.push_back(Random::Cosmetic().Range(0, 1000));
    EXPECT_NE(other, cosmetic);
    float f = Random::Cosmetic().Range(0.8f, 1.2f);
    EXPECT_GE(f, 0.8f);
    EXPECT_LE(f, 1.2f);
}

TEST_F(ServicesTest, LogIsReadable) {
    Debug::Log("Not Found!");
    EXPECT_TRUE(Debug::Contains("Not Found!"));
    // Contains compares whole lines: the shorter text is part of the logged one and still does not
    // match.
    EXPECT_FALSE(Debug::Contains("Not Found"));
    Debug::Clear();
    EXPECT_TRUE(Debug::Lines().empty());
}

TEST_F(ServicesTest, SettingsPersistToTheDataDirectory) {
    StoredSettings::DeleteAll();
    StoredSettings::SetInt("PrivacyAccepted", 1);
    ASSERT_TRUE(StoredSettings::Save());
    // Reload drops what is in memory, so the value read next must have come from the saved file.
    StoredSettings::Reload();
    EXPECT_EQ(StoredSettings::GetInt("PrivacyAccepted"), 1);
    EXPECT_EQ(StoredSettings::GetInt("Missing", 9), 9);
    StoredSettings::DeleteAll();
    // The deletion is saved before the reload; otherwise the old value would come back from disk.
    StoredSettings::Save();
    StoredSettings::Reload();
    EXPECT_FALSE(StoredSettings::HasKey("PrivacyAccepted"));
    // Under the test's own folder, never the player's.
    EXPECT_NE(StoredSettings::FilePath().find("castlefront-test-"), std::string::npos);
}

TEST_F(ServicesTest, FilesAndJsonRoundTrip) {
    std::string dir = FileSystem::Combine(Application::persistentDataPath(), "GameData/deep");
    // Two levels are created in one call.
    ASSERT_TRUE(FileSystem::CreateDirectory(dir));
    std::string file = FileSystem::Combine(dir, "saved.json");
    // The non-ASCII name checks that UTF-8 text survives both the JSON dump and the file.
    nlohmann::json j = {{"woodAmount", 300}, {"name", "一号位"}};
    ASSERT_TRUE(FileSystem::WriteAllText(file, j.dump(4)));
    auto text = FileSystem::ReadAllText(file);
    ASSERT_TRUE(text);
    EXPECT_EQ(nlohmann::json::parse(*text)["name"], "一号位");
    EXPECT_FALSE(FileSystem::ReadAllText(file + ".missing"));
    EXPECT_FALSE(FileSystem::Exists(file + ".tmp"));
}

TEST_F(ServicesTest, WholeFileWritesReplaceTheFileAndLeaveNoTemporaryBehind) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(Application::persistentDataPath()) / "writes";
    ASSERT_TRUE(FileSystem::CreateDirectory(dir.string()));
    auto listing = [&] {
        std::set<std::string> names;
        // Collects bare names, so any temporary left in the folder would make the set comparisons
        // fail.
        for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename());
        return names;
    };
    const std::string file = (dir / "shot.png").string();
    // The length is given because the data holds a zero byte, at which a plain C string would end.
    // The line-ending bytes would show any text translation.
    std::string binary("\x89PNG\0\r\n", 7);
    ASSERT_TRUE(FileSystem::WriteAllBytes(file, binary));
    // The second write is longer and must replace the first rather than append to it.
    ASSERT_TRUE(FileSystem::WriteAllBytes(file, binary + "more"));
    EXPECT_EQ(FileSystem::ReadAllText(file), binary + "more");
    fs::create_directories(dir / "taken");
    std::ofstream(dir / "plain") << "a file, not a folder";
    EXPECT_EQ(listing(), (std::set<std::string>{"shot.png", "taken", "plain"}));

    struct Case {
        const char* what;
        // The error has to name this path as well as the kind of failure, so the caller can report
        // it as it is.
        fs::path target;
        const char* errorMentions;
    };
    const Case cases[] = {
        {"folder missing", dir / "none" / "x.png", "cannot create"},
        {"a file where the folder should be", dir / "plain" / "x.png", "cannot create"},
        {"a folder where the file should be", dir / "taken", "cannot replace"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(FileSystem::WriteAllBytes(c.target.string(), "data", &error)) << c.what;
        EXPECT_NE(error.find(c.errorMentions), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(c.target.string()), std::string::npos) << c.what << ": " << error;
        // After each failure the folder holds the same three entries, so neither a temporary nor a
        // new folder remains.
        EXPECT_EQ(listing(), (std::set<std::string>{"shot.png", "taken", "plain"})) << c.what;
    }
    EXPECT_TRUE(fs::is_directory(dir / "taken"));
    EXPECT_EQ(FileSystem::ReadAllText(file), binary + "more");
}

TEST_F(ServicesTest, GuidsAreWellFormedAndDistinct) {
    std::set<std::string> ids;
    for (int i = 0; i < 100; ++i) {
        std::string g = Guid::NewGuid();
        ASSERT_EQ(g.size(), 36u);
        EXPECT_EQ(g[8], '-');
        // Index 14 opens the third group, after 8 + 1 + 4 + 1 characters, and holds the version
        // digit, 4 for random identifiers.
        EXPECT_EQ(g[14], '4');
        ids.insert(g);
    }
    EXPECT_EQ(ids.size(), 100u);
}

TEST_F(ServicesTest, InjectedPointerEventsTakeEffectNextFrame) {
    Input::InjectMouseButton(0, true, {100, 200});
    // The event is only queued; the state changes when the next frame begins.
    EXPECT_FALSE(Input::MouseHeld(0));
    Frames(1);
    EXPECT_TRUE(Input::MousePressed(0));
    EXPECT_TRUE(Input::MouseHeld(0));
    EXPECT_FLOAT_EQ(Input::pointerPosition().y, 200.f);
    Frames(1);
    // Pressed is true for one frame, while held lasts until the button is released.
    EXPECT_FALSE(Input::MousePressed(0));
    EXPECT_TRUE(Input::MouseHeld(0));
    Input::InjectMouseButton(0, false, {100, 200});
    Frames(1);
    EXPECT_TRUE(Input::MouseReleased(0));
    EXPECT_FALSE(Input::MouseHeld(0));

    Input::InjectTouch(3, FingerPhase::Began, {10, 10});
    Frames(1);
    ASSERT_EQ(Input::fingerCount(), 1);
    EXPECT_EQ(Input::TouchAt(0).phase, FingerPhase::Began);
    Frames(1);
    // With no new event, a finger that is down turns from Began to Stationary by itself.
    EXPECT_EQ(Input::TouchAt(0).phase, FingerPhase::Stationary);
    Input::InjectTouch(3, FingerPhase::Moved, {20, 10});
    Frames(1);
    EXPECT_EQ(Input::TouchAt(0).phase, FingerPhase::Moved);
    // The delta is measured from the last position: 20 - 10 = 10.
    EXPECT_FLOAT_EQ(Input::TouchAt(0).deltaPosition.x, 10.f);
    Input::InjectTouch(3, FingerPhase::Ended, {20, 10});
    Frames(1);
    EXPECT_EQ(Input::TouchAt(0).phase, FingerPhase::Ended);
    // Ended is visible for one frame, after which the finger is removed.
    Frames(1);
    EXPECT_EQ(Input::fingerCount(), 0);
}

TEST_F(ServicesTest, CameraConvertsScreenToWorld) {
    auto* g = SceneObject::Create("Main Camera");
    // Camera::main finds the camera by this tag.
    g->SetTag("MainCamera");
    auto* cam = g->AddComponent<Camera>();
    cam->orthographicSize = 5;
    g->transform().SetPosition({10, 20, -10});
    ASSERT_EQ(Camera::main(), cam);
    // (960, 540) is the middle of a 1920 x 1080 screen and maps to the camera's own x and y.
    Vector3 centre = cam->ScreenToWorldPoint({960, 540, 0});
    EXPECT_NEAR(centre.x, 10.f, 1e-4f);
    EXPECT_NEAR(centre.y, 20.f, 1e-4f);
    Vector3 corner = cam->ScreenToWorldPoint({1920, 1080, 0});
    // The orthographic size is half the view height: the top is 20 + 5 = 25, and half the width is
    // 5 x 16 / 9, about 8.89, which puts the right edge near 18.89.
    EXPECT_NEAR(corner.x, 10.f + 5.f * 16.f / 9.f, 1e-3f);
    EXPECT_NEAR(corner.y, 25.f, 1e-4f);
    // Converting the corner back must return the screen x it came from, so the two conversions are
    // inverse to each other.
    Vector3 back = cam->WorldToScreenPoint(corner);
    EXPECT_NEAR(back.x, 1920.f, 1e-2f);
}
