/*
 * Turns a JSON content file into a checked document, or into one line of text saying what is
 * wrong. Read bounds the size and loads the text, ReadText parses it, and Run calls the caller's
 * check on the result. The free checks in `content` report a fault by throwing through Fail; Run
 * catches that and Parse catches the parser's own exceptions, so both end as false plus a text
 * built by Line.
 */
#include "platform/ContentReader.h"

#include <cmath>
#include <filesystem>
#include <limits>

#include "platform/Files.h"

namespace cf {

namespace {
// The library's words without its "[json.exception.parse_error.101] " prefix.
std::string LibraryWords(const std::exception& e) {
    std::string what = e.what();
    // With position 0, rfind tests the start only. "[json.exception.type_error.302] type must be
    // string" becomes "type must be string"; words without the prefix stay whole.
    if (what.rfind("[json.exception.", 0) == 0)
        if (auto end = what.find("] "); end != std::string::npos) what.erase(0, end + 2);
    return what;
}
}  // namespace

ContentReader::ContentReader(std::string path, std::string shown, FileWords words)
    : m_path(std::move(path)), m_shown(std::move(shown)), m_words(std::move(words)) {}

ContentReader ContentReader::InContent(const std::string& relative, FileWords words) {
    return ContentReader(FileSystem::Combine(Application::contentPath(), relative),
                         "Content/" + relative, std::move(words));
}

std::string ContentReader::Line(const std::string& key, const std::string& what) const {
    return content::OneLine(key.empty() ? m_shown + ": " + what
                                        : m_shown + ": " + key + ": " + what);
}

bool ContentReader::Read(const std::function<void(const json&)>& check, std::string* error) const {
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(m_path, ec);
    // A failed size query is no fault yet: the read below then decides and picks the words. The
    // size is compared before reading, so a file found too large is not loaded.
    if (!ec && bytes > kMaxFileBytes) {
        if (error)
            *error =
                Line(m_words.key, "holds " + std::to_string(bytes) + " bytes, more than the " +
                                      std::to_string(kMaxFileBytes) + " a content file may have");
        return false;
    }
    auto text = FileSystem::ReadAllText(m_path);
    if (!text) {
        if (error)
            *error = Line(m_words.key,
                          FileSystem::Exists(m_path) ? m_words.unreadable : m_words.notFound);
        return false;
    }
    return ReadText(*text, check, error);
}

bool ContentReader::ReadText(const std::string& text, const std::function<void(const json&)>& check,
                             std::string* error) const {
    json doc;
    if (!Parse(text, doc, error)) return false;
    return Run([&] { check(doc); }, error);
}

bool ContentReader::Parse(const std::string& text, json& doc, std::string* error) const {
    try {
        doc = json::parse(text);
        return true;
    } catch (const json::exception& e) {
        // parse_error for broken text, out_of_range for a number beyond a double.
        if (error)
            *error = Line(m_words.key, m_words.parserDetail
                                           ? m_words.notJson + " (" + LibraryWords(e) + ")"
                                           : m_words.notJson);
    }
    return false;
}

// ContentFault does not derive from std::exception, so it needs its own handler. Whatever the
// check had stored before the throw stays, so results count only on true.
bool ContentReader::Run(const std::function<void()>& check, std::string* error) const {
    try {
        check();
        return true;
    } catch (const ContentFault& f) {
        if (error) *error = Line(f.key, f.what);
    } catch (const std::exception& e) {
        // A type error of the JSON library that a check did not foresee.
        if (error) *error = Line(m_words.key, LibraryWords(e));
    }
    return false;
}

namespace content {

void Fail(const std::string& key, const std::string& what) {
    throw ContentFault{key, what};
}

namespace {
void AppendHex(std::string& out, unsigned char c) {
    static const char kDigits[] = "0123456789abcdef";
    out += "\\x";
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
}
}  // namespace

std::string OneLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Where char is signed, a UTF-8 byte such as 0xc3 would be negative, count as below 0x20
        // and be escaped.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f)
            AppendHex(out, c);
        else
            out += ch;
    }
    return out;
}

std::string Printable(std::string_view bytes) {
    std::string out;
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        // The backslash is escaped too, so a \x in the result always starts an escaped byte.
        if (c >= 0x20 && c < 0x7f && c != '\\')
            out += ch;
        else
            AppendHex(out, c);
    }
    return out;
}

std::string Quote(const std::string& name) {
    return "'" + name + "'";
}

const json& Require(const json& obj, const std::string& key, const std::string& path) {
    // find gives end() also when `obj` is not an object, so that reads as missing too. The
    // returned reference points into `obj`.
    auto it = obj.find(key);
    if (it == obj.end()) Fail(path, "missing");
    return *it;
}

// NaN fails the comparisons, so it is refused like 2.5, whose floor is 2.
bool WholeIn(double v, double min, double max) {
    return v >= min && v <= max && v == std::floor(v);
}

int ReadInt(const json& v, const std::string& path, int min, int max) {
    // Goes by how the number is written: 5 passes, while 5.0 is stored as a float and fails.
    if (!v.is_number_integer()) Fail(path, "must be a whole number");
    // Unsigned values beyond the signed range would wrap to negative.
    bool huge = v.is_number_unsigned() &&
                v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    if (huge || v.get<int64_t>() < min || v.get<int64_t>() > max)
        Fail(path, "must be from " + std::to_string(min) + " to " + std::to_string(max));
    return static_cast<int>(v.get<int64_t>());
}

float ReadNumber(const json& v, const std::string& path, const std::string& notNumber) {
    if (!v.is_number()) Fail(path, notNumber);
    double d = v.get<double>();
    // The negated comparison makes NaN fail as well; 1e39 fits a double but is above the float
    // limit of about 3.4e38.
    if (!(std::abs(d) <= std::numeric_limits<float>::max())) Fail(path, "out of range");
    return static_cast<float>(d);
}

float ReadPositive(const json& v, const std::string& path) {
    // Tested after narrowing: 1e-50 is above 0 as a double but becomes 0 as a float, and is
    // refused.
    float f = ReadNumber(v, path);
    if (!(f > 0.f)) Fail(path, "must be above 0");
    return f;
}

std::string ReadText(const json& v, const std::string& path) {
    if (!v.is_string() || v.get<std::string>().empty()) Fail(path, "must be a non-empty text");
    return v.get<std::string>();
}

Vector2 ReadPoint(const json& v, const std::string& path) {
    // A wrong shape is blamed on the point itself, a coordinate out of range on its own index.
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
        Fail(path, "must be [x, y]");
    return {ReadNumber(v[0], path + "[0]"), ReadNumber(v[1], path + "[1]")};
}

void RejectUnknownKeys(const json& obj, const std::set<std::string>& allowed,
                       const std::string& prefix) {
    for (auto& [key, value] : obj.items())
        if (!allowed.count(key)) Fail(prefix + key, "unknown key");
}

}  // namespace content

}  // namespace cf
