/*
 * Checks that bad content is refused with a single error line that names the file and, where there
 * is one, the key. JSON goes through ContentReader, either as text in memory or as a file on disk:
 * the reader parses it, hands it to a check function, and turns a failure at any of these steps
 * into the line. Pictures go through ContentCheck as raw bytes. The tests that need files make a
 * folder named after the process and remove it at the end.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ContentCheck.h"
#include "platform/ContentReader.h"
#include "platform/Texture.h"

using namespace cf;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {
// The line a check of `text` gives, "" when it passes.
std::string LineOf(const std::string& text, const std::function<void(const json&)>& check) {
    // Only the text matters here: the string stays empty when the check passes, so the return
    // value is not needed.
    std::string error;
    ContentReader("", "x.json").ReadText(text, check, &error);
    return error;
}
}  // namespace

TEST(ContentReaderTest, EveryFaultIsOneLineNamingTheFileAndTheKey) {
    struct Case {
        const char* text;
        std::function<void(const json&)> check;
        const char* line;
    };
    // The two checks go through Require first, so a missing key is reported as missing before its
    // type or range is looked at.
    auto n = [](const json& j) { content::ReadInt(content::Require(j, "n", "n"), "n", 0, 100); };
    auto f = [](const json& j) { content::ReadPositive(content::Require(j, "f", "f"), "f"); };
    // The two huge whole numbers are the ends of the 64-bit ranges: cut down to a smaller or
    // signed type they could wrap to a value that passes, so they must fail on range. 1e300 is a
    // valid double but too large for a float, so the check refuses it, while 1e400 overflows even
    // a double and already fails in the parser. In the last case the library throws inside the
    // check, and the line keeps its message without the bracketed error id.
    const Case cases[] = {
        {R"({"n": 7})", n, ""},
        {R"({})", n, "x.json: n: missing"},
        {R"({"n": 7.5})", n, "x.json: n: must be a whole number"},
        {R"({"n": 101})", n, "x.json: n: must be from 0 to 100"},
        {R"({"n": 18446744073709551615})", n, "x.json: n: must be from 0 to 100"},
        {R"({"n": -9223372036854775808})", n, "x.json: n: must be from 0 to 100"},
        {R"({"f": 1e300})", f, "x.json: f: out of range"},
        {R"({"f": 0})", f, "x.json: f: must be above 0"},
        {R"({"f": "one"})", f, "x.json: f: must be a number"},
        {"1e400", n, "x.json: (file): not valid JSON"},
        {R"({"n": 1e400})", n, "x.json: (file): not valid JSON"},
        {R"({"n": [1})", n, "x.json: (file): not valid JSON"},
        // A type error of the library that no check foresaw is a line too.
        {R"({"n": "seven"})", [](const json& j) { (void)j["n"].get<int>(); },
         "x.json: (file): type must be number, but is string"},
    };
    for (const Case& c : cases) EXPECT_EQ(LineOf(c.text, c.check), c.line) << c.text;
}

TEST(ContentReaderTest, FileFaultsUseTheReadersOwnWords) {
    const fs::path dir = fs::temp_directory_path() / ("cf_reader_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "big.json") << "[1e400]";
    // With words of its own the reader drops the "(file)" part of the line, and for bad JSON it
    // adds the parser's reason in brackets.
    const ContentFileWords words = {"", "file not found", "cannot be read", "not valid JSON", true};
    std::string error;
    // Accepts any document, so every error below comes from opening or parsing the file.
    auto none = [](const json&) {};
    // The first argument is the path that is opened, the second the name shown in the error, so
    // the temporary folder never appears in a message.
    EXPECT_FALSE(ContentReader((dir / "no.json").string(), "Content/no.json").Read(none, &error));
    EXPECT_EQ(error, "Content/no.json: (file): missing or unreadable");
    EXPECT_FALSE(
        ContentReader((dir / "no.json").string(), "Content/no.json", words).Read(none, &error));
    EXPECT_EQ(error, "Content/no.json: file not found");
    EXPECT_FALSE(
        ContentReader((dir / "big.json").string(), "Content/big.json", words).Read(none, &error));
    EXPECT_EQ(error, "Content/big.json: not valid JSON (number overflow parsing '1e400')");
    fs::remove_all(dir);
}

// A file past the limit is refused on its size: it is never read, let alone parsed.
TEST(ContentReaderTest, AFileLargerThanTheLimitIsRefusedUnread) {
    const fs::path dir = fs::temp_directory_path() / ("cf_reader_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "huge.json";
    std::ofstream(file) << "[]";
    auto none = [](const json&) {};
    std::string error;
    // The same file passes while it is small, so its size is the only thing that can cause the
    // refusal further down.
    EXPECT_TRUE(ContentReader(file.string(), "Content/huge.json").Read(none, &error)) << error;
    // A sparse file: nothing of it is written, or read.
    fs::resize_file(file, ContentReader::kMaxFileBytes + 1);
    // Growing the file filled it with zero bytes after "[]", which is not valid JSON. Getting the
    // size message instead of a parse error shows that the size is looked at first.
    EXPECT_FALSE(ContentReader(file.string(), "Content/huge.json").Read(none, &error));
    EXPECT_EQ(error,
              "Content/huge.json: (file): holds 16777217 bytes, more than the 16777216 a "
              "content file may have");
    fs::remove_all(dir);
}

// A picture or a sound is checked as bytes before its library sees it, so a cut file is one line
// of ours rather than the library's complaints on the console.
TEST(ContentCheckTest, APictureIsWholeOnlyWithEveryChunkAndChecksum) {
    const fs::path dir = fs::temp_directory_path() / ("cf_png_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path real = fs::path(CF_SOURCE_DIR) / "Content" / "sprites" / "tiles.png";
    std::string whole;
    {
        std::ifstream in(real, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::string flipped = whole;
    // Changes one bit and keeps the length, so all the chunk sizes still fit and only the checksum
    // of the chunk can give it away.
    flipped[whole.size() / 2] = static_cast<char>(flipped[whole.size() / 2] ^ 0x10);
    struct Case {
        const char* name;
        std::string bytes;
        const char* why;  // "" when whole
    };
    // A PNG ends with an empty IEND chunk of 12 bytes: length, name and checksum, four each.
    // Taking off exactly those leaves every other chunk whole, so that case tests the missing end
    // and not a cut chunk.
    const Case cases[] = {
        {"whole", whole, ""},
        {"cut", whole.substr(0, whole.size() / 2), "cut short: chunk 'IDAT'"},
        {"no end", whole.substr(0, whole.size() - 12), "no IEND"},
        {"one bit changed", flipped, "fails its checksum"},
        {"not a picture", "hello", "not a picture"},
    };
    for (const Case& c : cases) {
        // Every case reuses one path, so the old bytes are dropped first, and the stream closes
        // here before the check opens the file.
        std::ofstream((dir / "p.png"), std::ios::binary | std::ios::trunc) << c.bytes;
        std::string error;
        bool ok = ContentCheck::CheckFile((dir / "p.png").string(), "Content/p.png", &error);
        // An empty reason marks the case that must pass; all the others must fail.
        EXPECT_EQ(ok, std::string(c.why).empty()) << c.name << ": " << error;
        if (!ok) {
            // Position 0 makes rfind match only at the start, so the line must open with the
            // file's name; the reason is looked for anywhere after it.
            EXPECT_EQ(error.rfind("Content/p.png: not a picture (", 0), 0u) << error;
            EXPECT_NE(error.find(c.why), std::string::npos) << c.name << ": " << error;
        }
    }
    fs::remove_all(dir);
}
