/*
 * Checks how a GameData record goes to disk as JSON and comes back. DataHandler is tried with
 * fresh records, odd values and broken text, then with writes that fail, are killed halfway or run
 * side by side; SaveManager is tried with screen components that take part in loading and saving.
 * Plant writes a file directly and Slurp reads one back, so contents can be checked apart from the
 * handler. The handler tests each work in a folder of their own, while SaveManager uses the
 * persistent data path itself. The process tests need a POSIX system for fork, pipes and signals.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Serializable/DataHandler.h"
#include "Serializable/GameData.h"
#include "Serializable/ISaveData.h"
#include "Serializable/SaveManager.h"
#include "platform/Debug.h"
#include "platform/Files.h"
#include "platform/SceneObject.h"
#include "support/EngineFixture.h"

using namespace cf;
namespace fs = std::filesystem;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

const std::vector<std::string> kKeyOrder = {"selectedMapID",     "woodAmount", "meatAmount",
                                            "goldAmount",        "armyAmount", "playerDropValues",
                                            "positionDropValues"};

std::vector<int32_t> Zeros() {
    return std::vector<int32_t>(10, 0);
}

// Every field differs from its default, so a field that is lost on the way and falls back to the
// default makes the comparison fail. The map id is not plain ASCII, which takes UTF-8 through the
// round trip as well.
GameData Sample() {
    GameData d;
    d.selectedMapID = "map-四人";
    d.woodAmount = 3050;
    d.meatAmount = 2000;
    d.goldAmount = 9950;
    d.armyAmount = 3;
    d.playerDropValues = {0, 3, 1, 2, 0, 0, 0, 0, 0, 0};
    d.positionDropValues = {2, 1, 4, 0, 0, 0, 0, 0, 0, 0};
    return d;
}

// An absent file reads as a fixed marker text that is not JSON and matches no expected content, so
// checks fail with a visible reason.
std::string Slurp(const std::string& path) {
    return FileSystem::ReadAllText(path).value_or("<missing>");
}

// Binary mode keeps the bytes as given, including invalid ones, and truncation drops an older,
// longer file. The stream is a temporary, so it is flushed and closed before the function returns.
void Plant(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace

class SavedSetUpTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The folder is named after the running test, so tests do not meet in one file. What an
        // earlier run left there is removed, since some tests begin with no file.
        base = (fs::path(Application::persistentDataPath()) /
                ::testing::UnitTest::GetInstance()->current_test_info()->name())
                   .string();
        fs::remove_all(base);
        handler = DataHandler(base, "GameData");
    }
    std::string base;
    DataHandler handler;
};

TEST_F(SavedSetUpTest, ANewRecordIsWrittenWithItsDefaultsKeyByKeyInTableOrder) {
    GameData fresh;
    EXPECT_EQ(fresh.selectedMapID, "");
    EXPECT_EQ(fresh.woodAmount, 12500);
    EXPECT_EQ(fresh.meatAmount, 12500);
    EXPECT_EQ(fresh.goldAmount, 12500);
    EXPECT_EQ(fresh.armyAmount, 6);
    EXPECT_EQ(fresh.playerDropValues, Zeros());
    EXPECT_EQ(fresh.positionDropValues, Zeros());

    // The first save makes the folder and the file.
    ASSERT_FALSE(fs::exists(fs::path(base) / "GameData"));
    handler.Save(fresh);
    const std::string path = (fs::path(base) / "GameData" / "saved.json").string();
    EXPECT_EQ(handler.FilePath(), path);
    std::string text = Slurp(path);

    // The ordered parser keeps the keys as they stand in the file, where plain json would sort
    // them by name and hide a wrong order.
    ordered_json doc = ordered_json::parse(text);
    std::vector<std::string> keys;
    for (auto& [k, v] : doc.items()) keys.push_back(k);
    EXPECT_EQ(keys, kKeyOrder);
    EXPECT_EQ(doc["selectedMapID"], "");
    for (const char* k : {"woodAmount", "meatAmount", "goldAmount"}) EXPECT_EQ(doc[k], 12500) << k;
    EXPECT_EQ(doc["armyAmount"], 6);
    EXPECT_EQ(doc["playerDropValues"], json(Zeros()));
    EXPECT_EQ(doc["positionDropValues"], json(Zeros()));

    // Indented: every key opens a line of its own.
    for (const std::string& k : kKeyOrder)
        EXPECT_NE(text.find("\n    \"" + k + "\": "), std::string::npos) << k;
}

TEST_F(SavedSetUpTest, RecordsComeBackAsSavedAndTheSameRecordWritesTheSameFile) {
    handler.Save(Sample());
    std::string first = Slurp(handler.FilePath());
    std::optional<GameData> back = handler.Load();
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, Sample());
    handler.Save(*back);
    EXPECT_EQ(Slurp(handler.FilePath()), first);

    // Arrays the screens left at another length are written with ten elements.
    GameData odd = Sample();
    odd.playerDropValues = {0, 2};
    odd.positionDropValues.assign(14, 1);
    handler.Save(odd);
    json doc = json::parse(Slurp(handler.FilePath()));
    EXPECT_EQ(doc["playerDropValues"], json({0, 2, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(doc["positionDropValues"], json(std::vector<int>(10, 1)));
}

TEST_F(SavedSetUpTest, NoFileIsReportedAndGivesNothing) {
    Debug::Clear();
    EXPECT_FALSE(handler.Load());
    EXPECT_TRUE(Debug::Contains("Not Found target file."));
}

TEST_F(SavedSetUpTest, WrongKeysKeepTheirDefaultsAndTheRestIsRead) {
    struct Case {
        const char* what;
        const char* text;
        GameData expected;
    };
    auto with = [](auto change) {
        GameData d;
        change(d);
        return d;
    };
    // A value of the wrong kind costs only its own key. For whole numbers a fraction such as 12.5
    // is the wrong kind, but 4000.0 has no fraction and reads as 4000. Inside an array a bad
    // element reads as 0 and its neighbours keep their places, so [null, 2] gives 0 and then 2.
    const Case cases[] = {
        {"empty object", "{}", GameData{}},
        {"strings for numbers", R"({"woodAmount":"3000","armyAmount":"6","selectedMapID":7})",
         GameData{}},
        {"null everywhere",
         R"({"selectedMapID":null,"woodAmount":null,"playerDropValues":null,"positionDropValues":[null,2]})",
         with([](GameData& d) { d.positionDropValues[1] = 2; })},
        {"fractions and booleans", R"({"woodAmount":12.5,"meatAmount":true,"goldAmount":4000.0})",
         with([](GameData& d) { d.goldAmount = 4000; })},
        {"huge and negative amounts clamp to 32 bits",
         R"({"woodAmount":99999999999999999999,"meatAmount":-99999999999,"goldAmount":1e300,"armyAmount":-3})",
         with([](GameData& d) {
             d.woodAmount = 2147483647;
             d.meatAmount = -2147483647 - 1;
             d.goldAmount = 2147483647;
             d.armyAmount = -3;
         })},
        {"negative indexes read as 0, huge ones clamp",
         R"({"playerDropValues":[-1,-5,2,"x",1e40],"positionDropValues":[3,-2147483648]})",
         with([](GameData& d) {
             // From [-1, -5, 2, "x", 1e40] the first two become 0, the 2 stays, the string becomes
             // 0 and 1e40 stops at the largest int.
             d.playerDropValues[2] = 2;
             d.playerDropValues[4] = 2147483647;
             d.positionDropValues[0] = 3;
         })},
        {"short and long arrays come back with ten elements",
         R"({"playerDropValues":[0,1],"positionDropValues":[1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1]})",
         with([](GameData& d) {
             d.playerDropValues[1] = 1;
             d.positionDropValues.assign(10, 1);
         })},
        {"arrays given as objects or numbers",
         R"({"playerDropValues":{"1":2},"positionDropValues":4})", GameData{}},
        {"unknown keys are ignored", R"({"extra":[1,2],"woodAmount":2500})",
         with([](GameData& d) { d.woodAmount = 2500; })},
        {"a map id of any text", R"({"selectedMapID":"\u0000\"{}"})",
         with([](GameData& d) { d.selectedMapID = std::string("\0\"{}", 4); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Plant(handler.FilePath(), c.text);
        std::optional<GameData> got = handler.Load();
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, c.expected);
    }
}

TEST_F(SavedSetUpTest, FilesThatAreNoObjectGiveNothingAndStayUntilTheNextSave) {
    // Empty or blank text, objects cut short, valid JSON that is not an object, a second value
    // after the first, a lone byte order mark, a byte that is not UTF-8, and a number with a
    // leading zero.
    const char* bad[] = {"",
                         "   ",
                         "{",
                         R"({"woodAmount": 3000)",
                         "[]",
                         "null",
                         "12500",
                         "\"text\"",
                         "{} {}",
                         "\xEF\xBB\xBF",
                         "{\"a\":\"\xFF\"}",
                         "{\"woodAmount\": 01}"};
    for (const char* text : bad) {
        SCOPED_TRACE(::testing::PrintToString(std::string(text)));
        Plant(handler.FilePath(), text);
        Debug::Clear();
        EXPECT_FALSE(handler.Load());
        EXPECT_FALSE(Debug::Lines().empty());  // the reason is logged
        EXPECT_EQ(Slurp(handler.FilePath()), text);
    }
    handler.Save(Sample());
    EXPECT_EQ(handler.Load(), Sample());
}

// Variants of a valid file made with a fixed seed: cut short, bytes changed, values of every kind
// put in place of each key's. None may crash; what comes back is always usable by the screens,
// and a key given a value of the wrong kind keeps its default while the others are read.
TEST_F(SavedSetUpTest, ManyMalformedVariantsGiveUsableRecordsWithoutACrash) {
    std::mt19937 rng(20261225);
    const std::string valid = DataHandler::Serialise(Sample());
    // For each key, values of a kind it does not take.
    auto wrongFor = [](const std::string& key) -> std::vector<std::string> {
        // The key decides what counts as wrong: 12500 is wrong for the map id but right for an
        // amount, so amounts are given 0.5 or a quoted 12500 instead.
        if (key == "selectedMapID") return {"null", "true", "0", "12500", "[]", "{}", "0.5"};
        if (key == "playerDropValues" || key == "positionDropValues")
            return {"null", "false", "\"\"", "\"[1,2]\"", "{}", "{\"1\":2}", "0.5", "3"};
        return {"null", "true",  "\"\"", "\"12500\"", "[]",
                "{}",   "[[1]]", "0.5",  "-0.25",     "\"一号位\""};
    };
    // Only the arrays are judged. A changed byte may turn an amount into some other number, but a
    // negative index or a length other than ten must not come through.
    auto usable = [](const GameData& d) {
        if (d.playerDropValues.size() != 10 || d.positionDropValues.size() != 10) return false;
        for (int v : d.playerDropValues)
            if (v < 0) return false;
        for (int v : d.positionDropValues)
            if (v < 0) return false;
        return true;
    };
    int parsed = 0, refused = 0;
    for (int i = 0; i < 1500; ++i) {
        std::string text = valid;
        switch (i % 3) {
            case 0:
                // The new length is from 0 to size - 1, so at least one byte is always lost and an
                // empty file can occur.
                text.resize(rng() % text.size());
                break;
            case 1:
                // One to four bytes are replaced. The new byte may equal the old one or fall
                // inside a string or a number, so this kind can end either way.
                for (int n = 1 + static_cast<int>(rng() % 4); n > 0; --n)
                    text[rng() % text.size()] = static_cast<char>(rng() % 256);
                break;
            default: {
                const std::string& key = kKeyOrder[rng() % kKeyOrder.size()];
                std::vector<std::string> wrong = wrongFor(key);
                ordered_json doc = ordered_json::parse(valid);
                doc[key] = ordered_json::parse(wrong[rng() % wrong.size()]);
                text = doc.dump(rng() % 2 ? 4 : -1);
                Plant(handler.FilePath(), text);
                std::optional<GameData> got = handler.Load();
                ASSERT_TRUE(got) << text;
                // Only the spoiled key goes back to its default and the other six keep the
                // sample's values. This works as a check because no sample value equals its
                // default.
                GameData expected = Sample();
                GameData defaults;
                if (key == "selectedMapID") expected.selectedMapID = defaults.selectedMapID;
                if (key == "woodAmount") expected.woodAmount = defaults.woodAmount;
                if (key == "meatAmount") expected.meatAmount = defaults.meatAmount;
                if (key == "goldAmount") expected.goldAmount = defaults.goldAmount;
                if (key == "armyAmount") expected.armyAmount = defaults.armyAmount;
                if (key == "playerDropValues")
                    expected.playerDropValues = defaults.playerDropValues;
                if (key == "positionDropValues")
                    expected.positionDropValues = defaults.positionDropValues;
                ASSERT_EQ(*got, expected) << text;
                ++parsed;
                // Inside the switch this continues the for loop and skips the looser check below,
                // since this kind has already been loaded and compared exactly.
                continue;
            }
        }
        Plant(handler.FilePath(), text);
        std::optional<GameData> got = handler.Load();
        if (got) {
            ++parsed;
            ASSERT_TRUE(usable(*got)) << text;
        } else {
            ++refused;
            ASSERT_EQ(Slurp(handler.FilePath()), text);  // left for the next save
        }
    }
    // The variants reached both ways out.
    EXPECT_GT(parsed, 500);
    // The 500 spoiled keys all count as parsed and the cuts can give at most 500 refusals. Passing
    // both limits therefore needs at least one refusal among the byte changes, and at least one
    // parsed file besides the spoiled keys.
    EXPECT_GT(refused, 500);
}

TEST_F(SavedSetUpTest, AFailedWriteIsLoggedAndNeverThrown) {
    // A file where the folder should be, and a folder where the file should be.
    Plant((fs::path(base) / "blocked").string(), "not a folder");
    // The handler's folder path is taken by a plain file, so the folder cannot be made.
    DataHandler blocked(base, "blocked");
    Debug::Clear();
    blocked.Save(Sample());
    ASSERT_EQ(Debug::Lines().size(), 1u);
    EXPECT_EQ(Debug::Lines()[0].rfind("Fail To Write : ", 0), 0u) << Debug::Lines()[0];

    // A directory with an entry in it stands at the file's path, so neither opening it for writing
    // nor renaming a file over it can succeed.
    fs::create_directories(fs::path(handler.FilePath()) / "inside");
    Debug::Clear();
    handler.Save(Sample());
    ASSERT_EQ(Debug::Lines().size(), 1u);
    EXPECT_EQ(Debug::Lines()[0].rfind("Fail To Write : ", 0), 0u) << Debug::Lines()[0];
    EXPECT_TRUE(fs::is_directory(handler.FilePath()));
    // No temporary left beside it.
    size_t entries = 0;
    for (const auto& e : fs::directory_iterator(fs::path(handler.FilePath()).parent_path())) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
}

// A child saves two records in turn, as fast as it can, and is killed at a random moment of a
// save; the file is then always one of them whole (or not there yet), never a mixture or a part.
TEST_F(SavedSetUpTest, ASaveKilledAtAnyMomentNeverLeavesAPartialFile) {
    GameData a = Sample();
    GameData b;
    // Large enough that a write takes several system calls' time.
    a.selectedMapID = std::string(96 * 1024, 'a');
    // The two records differ in length and letter, so a short write, a leftover tail or a mixture
    // equals neither.
    b.selectedMapID = std::string(160 * 1024, 'b');
    b.woodAmount = 2000;
    // How long one save takes here: each kill lands within about one save after the last whole
    // one. (A kill during an fsync takes effect when the call returns.)
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i) handler.Save(i % 2 ? b : a);
    auto perSave = (std::chrono::steady_clock::now() - t0) / 3;
    // The lower limit of 50 keeps the waits spread out on a fast disk and keeps the remainder
    // taken below from dividing by zero.
    long spreadUs =
        std::max<long>(50, std::chrono::duration_cast<std::chrono::microseconds>(perSave).count());

    std::mt19937 rng(7);
    int sawA = 0, sawB = 0, sawNone = 0, cutMidSave = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int tries = 0;
    for (; tries < 150 && std::chrono::steady_clock::now() < deadline; ++tries) {
        fs::remove_all(base);
        int done[2];
        ASSERT_EQ(::pipe(done), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(done[0]);
            for (int n = 0;; ++n) {
                handler.Save(n % 2 ? b : a);
                // One byte is sent after each finished save, which lets the parent count whole
                // saves. _exit leaves at once, so the exit handlers copied from the parent do not
                // run in the child.
                if (::write(done[1], "s", 1) != 1) ::_exit(1);
            }
        }
        ::close(done[1]);
        // After 0 to 2 whole saves, somewhere in the next one.
        int whole = static_cast<int>(rng() % 3);
        char c;
        // Blocks until that many saves are done. After one the file holds a, after two it holds b,
        // and the kill is aimed at the save that follows.
        for (int n = 0; n < whole; ++n) ASSERT_EQ(::read(done[0], &c, 1), 1);
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % spreadUs));
        ::kill(child, SIGKILL);
        int status = 0;
        // Waiting for the child also makes sure it has stopped writing before the folder is looked
        // at.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(done[0]);
        ASSERT_TRUE(WIFSIGNALED(status));

        std::set<std::string> names;
        if (fs::is_directory(fs::path(base) / "GameData"))
            for (const auto& e : fs::directory_iterator(fs::path(base) / "GameData"))
                names.insert(e.path().filename().string());
        // The comparison is true, and adds 1, when some name besides saved.json is present: with
        // one extra file it is 2 > 1, or 1 > 0 before the first save is complete. With saved.json
        // alone, 1 > 1 adds nothing.
        cutMidSave += names.size() > names.count("saved.json");  // a temporary was left
        if (!names.count("saved.json")) {
            ++sawNone;
            continue;
        }
        std::string error;
        std::optional<GameData> got = DataHandler::Parse(Slurp(handler.FilePath()), &error);
        ASSERT_TRUE(got) << "try " << tries << ": " << error;
        if (*got == a)
            ++sawA;
        else if (*got == b)
            ++sawB;
        else
            FAIL() << "try " << tries << ": a record that was never saved";
    }
    EXPECT_GE(tries, 20);
    // The kills landed inside saves, both before any file existed and over an old one.
    EXPECT_GE(cutMidSave, 3);
    EXPECT_GT(sawA, 0);
    EXPECT_GT(sawB, 0);
    RecordProperty("tries", tries);
    RecordProperty("cutMidSave", cutMidSave);
    RecordProperty("none", sawNone);
}

// Two programs saving at once (two copies of the game) each write through a temporary of their
// own: neither cuts the other's file short, and a reader meanwhile only ever finds one whole.
TEST_F(SavedSetUpTest, TwoSavesAtOnceNeverMixTheirFiles) {
    GameData a = Sample();
    GameData b;
    a.selectedMapID = std::string(64 * 1024, 'a');
    b.selectedMapID = std::string(128 * 1024, 'b');
    fs::remove_all(base);
    // Each child reports a save that failed (a logged line) on the pipe.
    int failures[2];
    ASSERT_EQ(::pipe(failures), 0);
    pid_t children[2];
    for (int k = 0; k < 2; ++k) {
        children[k] = ::fork();
        ASSERT_GE(children[k], 0);
        if (children[k] == 0) {
            ::close(failures[0]);
            // fork copied the parent's log lines into the child, so they are cleared or they would
            // count as a failed save.
            Debug::Clear();
            for (;;) {
                handler.Save(k ? b : a);
                if (!Debug::Lines().empty() && ::write(failures[1], "f", 1) != 1) ::_exit(1);
                Debug::Clear();
            }
        }
    }
    ::close(failures[1]);
    int reads = 0, bad = 0;
    // At least 300 ms of both writing, and 30 whole reads when the machine allows (3 s at most).
    const auto start = std::chrono::steady_clock::now();
    for (auto now = start; now - start < std::chrono::seconds(3) &&
                           (reads < 30 || now - start < std::chrono::milliseconds(300));
         now = std::chrono::steady_clock::now()) {
        std::optional<std::string> text = FileSystem::ReadAllText(handler.FilePath());
        if (!text) continue;
        ++reads;
        std::optional<GameData> got = DataHandler::Parse(*text);
        // Adds 1 for text that does not parse or that is neither record. The empty result is
        // tested first, so *got is read only when it holds a value.
        bad += !got || !(*got == a || *got == b);
    }
    for (pid_t child : children) ::kill(child, SIGKILL);
    for (pid_t child : children) ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    // Bytes sent before the kill stay in the pipe. The parent closed its own write end earlier and
    // both children are gone, so read returns 0 after the last byte and the count ends.
    int failed = 0;
    char c;
    while (::read(failures[0], &c, 1) == 1) ++failed;
    ::close(failures[0]);
    EXPECT_EQ(failed, 0);
    EXPECT_GE(reads, 5);
    EXPECT_EQ(bad, 0) << "of " << reads << " reads";
    std::optional<GameData> last = DataHandler::Parse(Slurp(handler.FilePath()));
    ASSERT_TRUE(last);
    EXPECT_TRUE(*last == a || *last == b);
}

// ---- SaveManager --------------------------------------------------------------------------------

namespace {
// A screen component that records what it was handed and writes its own mark when collected.
class MarkScreen : public Component, public ISaveData {
public:
    // Also the index written in positionDropValues, so it has to be from 0 to 9.
    int mark = 0;
    std::vector<GameData> loaded;
    std::vector<std::string>* order = nullptr;

    void LoadData(GameData gameData) override {
        loaded.push_back(gameData);
        if (order) order->push_back("load " + std::to_string(mark));
    }
    // The record comes by reference, so what is written here can reach the file. Adding to
    // woodAmount, and not setting it, shows up a screen that was collected twice or skipped.
    void SaveData(GameData& gameData) override {
        if (order) order->push_back("save " + std::to_string(mark));
        gameData.positionDropValues[static_cast<size_t>(mark)] = mark;
        gameData.woodAmount += mark;
    }
};
}  // namespace

class SaveManagerTest : public SavedSetUpTest {
protected:
    // SaveManager is given no path, so its file lies under the persistent data path itself and not
    // in the folder of the single test. SetUp therefore removes that folder too, or one test would
    // load another's record.
    std::string SavedPath() const {
        return (fs::path(Application::persistentDataPath()) / "GameData" / "saved.json").string();
    }
    void SetUp() override {
        SavedSetUpTest::SetUp();
        fs::remove_all(fs::path(Application::persistentDataPath()) / "GameData");
    }
    MarkScreen* Screen(int mark, std::vector<std::string>* order, bool active = true) {
        auto* obj = SceneObject::Create("Screen" + std::to_string(mark));
        // The object is made active or inactive before the component is added, and mark and order
        // are set before a frame runs, so the first load already sees them.
        obj->SetActive(active);
        auto* s = obj->AddComponent<MarkScreen>();
        s->mark = mark;
        s->order = order;
        return s;
    }
};

TEST_F(SaveManagerTest, FirstFrameHandsTheRecordToTheActiveScreensInOrderAndSaveCollectsIt) {
    DataHandler(Application::persistentDataPath(), "GameData").Save(Sample());
    std::vector<std::string> order;
    MarkScreen* one = Screen(1, &order);
    MarkScreen* sleeping = Screen(2, &order, false);
    SaveManager* sm = SaveManager::Get();
    // This screen is made after the manager was fetched and is still loaded, so the screens are
    // gathered at the first frame step and not when the manager is created.
    MarkScreen* three = Screen(3, &order);
    Frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"load 1", "load 3"}));
    ASSERT_EQ(one->loaded.size(), 1u);
    EXPECT_EQ(one->loaded[0], Sample());
    EXPECT_EQ(three->loaded.size(), 1u);
    EXPECT_TRUE(sleeping->loaded.empty());
    Frames(3);
    EXPECT_EQ(one->loaded.size(), 1u);  // once per scene

    // A screen woken later does not take part; one destroyed is skipped.
    sleeping->sceneObject()->SetActive(true);
    Destroy(three->sceneObject());
    Frames(1);
    order.clear();
    sm->SaveGame();
    EXPECT_EQ(order, (std::vector<std::string>{"save 1"}));
    std::optional<GameData> written =
        DataHandler(Application::persistentDataPath(), "GameData").Load();
    ASSERT_TRUE(written);
    GameData expected = Sample();
    expected.positionDropValues[1] = 1;
    // Only screen 1 is collected, so wood goes from 3050 to 3051; a second call would give 3052.
    expected.woodAmount += 1;
    EXPECT_EQ(*written, expected);
}

TEST_F(SaveManagerTest, ABadFileGivesTheScreensTheDefaultsAndStaysUntilTheSave) {
    Plant(SavedPath(), "{\"woodAmount\": 3");
    std::vector<std::string> order;
    MarkScreen* one = Screen(1, &order);
    SaveManager::Get();
    // A file that cannot be parsed still leads to one load call, with the defaults, and the second
    // frame does not repeat it.
    Frames(2);
    ASSERT_EQ(one->loaded.size(), 1u);
    EXPECT_EQ(one->loaded[0], GameData{});
    EXPECT_EQ(Slurp(SavedPath()), "{\"woodAmount\": 3");
    SaveManager::Get()->SaveGame();
    std::optional<GameData> written =
        DataHandler(Application::persistentDataPath(), "GameData").Load();
    ASSERT_TRUE(written);
    // The default 12500 plus mark 1: the 3 in the broken text was not taken over.
    EXPECT_EQ(written->woodAmount, 12501);
}

TEST_F(SaveManagerTest, ASaveBeforeTheFirstFrameStepKeepsTheSavedChoices) {
    DataHandler(Application::persistentDataPath(), "GameData").Save(Sample());
    std::vector<std::string> order;
    Screen(1, &order);
    SaveManager::Get()->SaveGame();  // a press handled before the manager's first frame step
    // SaveGame loads first when no frame has done so. Without that the screens would write onto
    // defaults, and the file's map id and 3050 wood would be lost.
    EXPECT_EQ(order, (std::vector<std::string>{"load 1", "save 1"}));
    std::optional<GameData> written =
        DataHandler(Application::persistentDataPath(), "GameData").Load();
    ASSERT_TRUE(written);
    EXPECT_EQ(written->woodAmount, Sample().woodAmount + 1);
    EXPECT_EQ(written->selectedMapID, Sample().selectedMapID);
    Frames(2);
    EXPECT_EQ(order.size(), 2u);  // and no second load
}

TEST_F(SaveManagerTest, FirstRunWithNoFolderLoadsDefaultsAndTheFirstSaveMakesTheFile) {
    ASSERT_FALSE(fs::exists(fs::path(SavedPath()).parent_path()));
    std::vector<std::string> order;
    MarkScreen* one = Screen(1, &order);
    SaveManager::Get();
    Debug::Clear();
    Frames(1);
    EXPECT_TRUE(Debug::Contains("Not Found target file."));
    ASSERT_EQ(one->loaded.size(), 1u);
    EXPECT_EQ(one->loaded[0], GameData{});
    SaveManager::Get()->SaveGame();
    EXPECT_TRUE(fs::exists(SavedPath()));
}
