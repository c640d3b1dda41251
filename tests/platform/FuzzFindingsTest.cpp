// Inputs the readers' fuzzers (fuzz/) found faults with, each cut down to the smallest that
// shows the fault, and faults of the same kind found while writing the harnesses.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/AudioClip.h"
#include "platform/ContentReader.h"
#include "platform/Files.h"
#include "platform/StoredSettings.h"
#include "platform/Texture.h"

using namespace cf;

namespace {
std::string Bytes(std::initializer_list<int> bytes) {
    std::string out;
    for (int b : bytes) out += static_cast<char>(b);
    return out;
}
}  // namespace

// A chunk's name is four bytes of the file: a line break there split the start-up error over
// two lines.
TEST(FuzzFindingsTest, AChunkNameOfAnyBytesStaysOnTheErrorLine) {
    struct Case {
        const char* what;
        std::string bytes;
        std::function<bool(const std::string&, std::string*)> check;
        const char* line;
    };
    const std::string png = "\x89PNG\r\n\x1a\n";
    const Case cases[] = {
        // The signature again where the first chunk should be: a huge length, "\r\n\x1a\n".
        {"picture", png + png + Bytes({0, 0, 0x60, 0x82}),
         [](const std::string& b, std::string* e) { return Texture::CheckPng(b, e); },
         "cut short: chunk '\\x0d\\x0a\\x1a\\x0a' at byte 8 claims 2303741511 bytes, 0 follow"},
        {"sound",
         std::string("RIFF") + Bytes({12, 0, 0, 0}) + "WAVE" + "a\n\\b" + Bytes({5, 0, 0, 0}),
         [](const std::string& b, std::string* e) { return AudioClip::CheckWav(b, e); },
         "cut short: chunk 'a\\x0a\\x5cb' at byte 12 claims 5 bytes, 0 follow"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(c.check(c.bytes, &error)) << c.what;
        EXPECT_EQ(error, c.line) << c.what;
    }
}

// The same for a fault line of a JSON file: a key is any text, line breaks included.
TEST(FuzzFindingsTest, AKeyWithControlCharactersStaysOnTheErrorLine) {
    std::string error;
    ContentReader("", "Content/x.json")
        .ReadText(R"({"ok": 1, "a\nb\u0007": 2, "名字": 3})",
                  [](const nlohmann::json& j) {
                      content::RejectUnknownKeys(j, {"ok", "名字"}, "");
                  },
                  &error);
    EXPECT_EQ(error, "Content/x.json: a\\x0ab\\x07: unknown key");
    EXPECT_EQ(content::OneLine("名字\tx"), "名字\\x09x");
}

// A stored value past an int read back wrapped (4294967297 as 1): such a value is not kept, and
// the default answers for it.
TEST(FuzzFindingsTest, AStoredNumberAnIntCannotHoldReadsAsTheDefault) {
    ASSERT_TRUE(FileSystem::WriteAllText(
        StoredSettings::FilePath(),
        R"({"Big": 4294967297, "Low": -2147483649, "Huge": 18446744073709551615,
            "Top": 2147483647, "Bottom": -2147483648, "Half": 1.5})"));
    StoredSettings::Reload();
    EXPECT_EQ(StoredSettings::GetInt("Big", 7), 7);
    EXPECT_EQ(StoredSettings::GetInt("Low", 7), 7);
    EXPECT_EQ(StoredSettings::GetInt("Huge", 7), 7);
    EXPECT_EQ(StoredSettings::GetInt("Top", 7), 2147483647);
    EXPECT_EQ(StoredSettings::GetInt("Bottom", 7), -2147483647 - 1);
    EXPECT_EQ(StoredSettings::GetInt("Half", 7), 7);
    StoredSettings::DeleteAll();
    StoredSettings::Save();
    StoredSettings::Reload();
}
