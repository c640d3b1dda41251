// Reads one content file as JSON and checks it key by key. Every fault, of the file or of a key,
// ends the read as one line naming the file and the key:
//   "Content/units/warrior.json: stats.Damage: must be a whole number"
//   "Content/maps/x.json: layer 'Ground' missing"          (a check whose words name the place)
//
// Checks run inside Read (or Run) and stop at the first fault by throwing a ContentFault, which
// never leaves the reader. A parse error, a number too large for a double and a type error of the
// JSON library become the same kind of line; nothing a file holds can end the program.
//
// Cost: the file is read whole and parsed once; the checks are plain lookups.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>

#include "platform/Math.h"

namespace cf {

// One failed check: where ("stats.Damage", "sides[1]"; "" when `what` says where itself) and
// what is wrong.
struct ContentFault {
    std::string key;
    std::string what;
};

// How faults of the file as a whole are worded. Each reader keeps the words it has always
// used, so that its lines stay the same.
struct ContentFileWords {
    std::string key = "(file)";  // the key shown for them; "" shows none
    std::string notFound = "missing or unreadable";
    std::string unreadable = "missing or unreadable";
    std::string notJson = "not valid JSON";
    bool parserDetail = false;  // adds the parser's "(parse error at line 1, column 3: ...)"
};

class ContentReader {
public:
    using json = nlohmann::json;

    using FileWords = ContentFileWords;

    // `path` is what is opened; `shown` names it in every line.
    ContentReader(std::string path, std::string shown, FileWords words = {});
    // A file of the content folder, `relative` to it ("units/warrior.json"), shown as
    // "Content/<relative>" wherever the folder is.
    static ContentReader InContent(const std::string& relative, FileWords words = {});

    const std::string& path() const { return m_path; }
    const std::string& shown() const { return m_shown; }

    // The largest file Read parses: 16 MiB, sixty times the largest map; a larger one would
    // only stall the start.
    static constexpr std::uintmax_t kMaxFileBytes = 16u << 20;

    // Reads the file, parses it and hands the document to `check`. False, with the line in
    // `error` (when given), at the first fault.
    bool Read(const std::function<void(const json&)>& check, std::string* error) const;
    // The same for text already read.
    bool ReadText(const std::string& text, const std::function<void(const json&)>& check,
                  std::string* error) const;
    // Runs checks that read something else than JSON text (a document already parsed).
    bool Run(const std::function<void()>& check, std::string* error) const;

    // "<shown>: <key>: <what>", or "<shown>: <what>" when `key` is empty.
    std::string Line(const std::string& key, const std::string& what) const;

private:
    bool Parse(const std::string& text, json& doc, std::string* error) const;

    std::string m_path;
    std::string m_shown;
    FileWords m_words;
};

// ---- Checks, for use inside ContentReader::Read and Run --------------------------------------
namespace content {

using json = nlohmann::json;

[[noreturn]] void Fail(const std::string& key, const std::string& what);
// `text` on one line: control characters, line breaks among them, as \xNN; every other byte
// (UTF-8 text included) as it is. Line() passes every fault through it, since a key or a name
// quoted from a file may hold anything.
std::string OneLine(std::string_view text);
// Bytes of a binary file shown as text (a chunk's name): printable ASCII as it is, any other
// byte and the backslash as \xNN.
std::string Printable(std::string_view bytes);
// 'name', as names are quoted inside the words of a line.
std::string Quote(const std::string& name);
// The value under `key`; a fault "<path>: missing" when absent.
const json& Require(const json& obj, const std::string& key, const std::string& path);
// A whole number from `min` to `max`: "must be a whole number", "must be from 0 to 100".
int ReadInt(const json& v, const std::string& path, int min, int max);
// Any number a float holds (a larger one is "out of range"); `notNumber` is the fault's words
// when it is no number at all.
float ReadNumber(const json& v, const std::string& path,
                 const std::string& notNumber = "must be a number");
// A number above 0: "must be above 0".
float ReadPositive(const json& v, const std::string& path);
// A text that is not empty: "must be a non-empty text".
std::string ReadText(const json& v, const std::string& path);
// [x, y] of numbers a float holds: "must be [x, y]".
Vector2 ReadPoint(const json& v, const std::string& path);
// Every key of `obj` is in `allowed`; else "<prefix><key>: unknown key".
void RejectUnknownKeys(const json& obj, const std::set<std::string>& allowed,
                       const std::string& prefix);
// Whether `v` is a whole number from `min` to `max`, so that a cast to an integer is defined.
bool WholeIn(double v, double min, double max);

}  // namespace content

}  // namespace cf
