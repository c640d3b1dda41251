/*
 * Reads a text script of pointer events and plays it back through Input's Inject calls. Load
 * checks and reads a file, then hands its text to Parse, which splits it into lines and words and
 * has ParseLine turn each non-blank line into one event. The first bad line rejects the whole
 * script, with a message giving name, line and reason. Parse keeps the events in step order, and
 * InjectUpTo relies on that to walk them once with a cursor that only moves forward.
 */
#include "platform/InputScript.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace cf {

namespace {

constexpr int64_t kMaxStep = 1000000000;
constexpr float kMaxCoordinate = 1e6f;
constexpr int kMaxFinger = 1000000;

// The words are views into the caller's text, not copies, so that text must outlive them. Runs of
// spaces and tabs count as one separator, and a blank line gives an empty list.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// What a word of the file may show in a fault line: short, and only printable characters.
std::string Quoted(std::string_view word) {
    std::string out = "\"";
    for (size_t i = 0; i < word.size() && i < 24; ++i) {
        unsigned char c = static_cast<unsigned char>(word[i]);
        // Bytes outside printable ASCII become '?', one per byte, so a multi-byte UTF-8 character
        // shows as several.
        out += (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
    }
    if (word.size() > 24) out += "...";
    return out + "\"";
}

bool WholeNumber(std::string_view w, int64_t lo, int64_t hi, int64_t& out) {
    const char* end = w.data() + w.size();
    auto [ptr, ec] = std::from_chars(w.data(), end, out);
    // The ptr test demands that the whole word is used: "12x" parses as 12 but stops at the x, so
    // it is refused. Numbers too large for int64_t fail through ec. Note that out may be written
    // even when the result is false.
    return ec == std::errc() && ptr == end && out >= lo && out <= hi;
}

bool Coordinate(std::string_view w, float& out) {
    const char* end = w.data() + w.size();
    auto [ptr, ec] = std::from_chars(w.data(), end, out);
    // from_chars accepts "inf" and "nan" for floats, so finiteness is tested as well as the range.
    return ec == std::errc() && ptr == end && std::isfinite(out) &&
           std::fabs(out) <= kMaxCoordinate;
}

bool Button(std::string_view w, int& out) {
    if (w == "left")
        out = 0;
    else if (w == "right")
        out = 1;
    else if (w == "middle")
        out = 2;
    else
        return false;
    return true;
}

// "stationary" is not a word of the format: a finger without events rests by itself in
// InputState::BeginFrame.
bool Phase(std::string_view w, FingerPhase& out) {
    if (w == "began")
        out = FingerPhase::Began;
    else if (w == "moved")
        out = FingerPhase::Moved;
    else if (w == "ended")
        out = FingerPhase::Ended;
    else if (w == "canceled")
        out = FingerPhase::Canceled;
    else
        return false;
    return true;
}

// One line's event, or the reason it is not one.
std::optional<ScriptedInputEvent> ParseLine(const std::vector<std::string_view>& w,
                                            std::string& why) {
    // On failure `why` is always filled in, and Parse depends on this: it tests `why`, not the
    // returned optional. The caller passes at least one word, since w[0] is read unchecked.
    ScriptedInputEvent e;
    if (!WholeNumber(w[0], 1, kMaxStep, e.step)) {
        why = "the step " + Quoted(w[0]) + " is not a whole number from 1 to " +
              std::to_string(kMaxStep);
        return std::nullopt;
    }
    if (w.size() < 2) {
        why = "an event name should follow the step";
        return std::nullopt;
    }
    const std::string_view kind = w[1];
    // `wanted` counts all words of the line, step and name included; `at` is the index of x, with
    // y right after it. For "120 press left 640 360" wanted is 5 and at is 3, so x is 640 and y is
    // 360.
    size_t wanted = 0;
    size_t at = 2;  // first coordinate
    if (kind == "move") {
        e.kind = ScriptedInputEvent::Kind::Move;
        wanted = 4;
    } else if (kind == "press" || kind == "release") {
        e.kind =
            kind == "press" ? ScriptedInputEvent::Kind::Press : ScriptedInputEvent::Kind::Release;
        wanted = 5;
        at = 3;
    } else if (kind == "wheel") {
        e.kind = ScriptedInputEvent::Kind::Wheel;
        wanted = 4;
    } else if (kind == "touch") {
        e.kind = ScriptedInputEvent::Kind::Touch;
        wanted = 6;
        at = 4;
    } else {
        why = "unknown event " + Quoted(kind) + " (move, press, release, wheel or touch)";
        return std::nullopt;
    }
    // This has to come before any word past w[1] is read; it makes the fixed indexes below valid.
    // The message leaves out the step and the name: "120 press left 640" has 4 words and reports
    // "press takes 3 values, not 2".
    if (w.size() != wanted) {
        why = std::string(kind) + " takes " + std::to_string(wanted - 2) + " values, not " +
              std::to_string(w.size() - 2);
        return std::nullopt;
    }
    if ((e.kind == ScriptedInputEvent::Kind::Press ||
         e.kind == ScriptedInputEvent::Kind::Release) &&
        !Button(w[2], e.button)) {
        why = "unknown button " + Quoted(w[2]) + " (left, right or middle)";
        return std::nullopt;
    }
    if (e.kind == ScriptedInputEvent::Kind::Touch) {
        if (!Phase(w[2], e.phase)) {
            why = "unknown touch phase " + Quoted(w[2]) + " (began, moved, ended or canceled)";
            return std::nullopt;
        }
        int64_t finger = 0;
        if (!WholeNumber(w[3], 0, kMaxFinger, finger)) {
            why = "the finger " + Quoted(w[3]) + " is not a whole number from 0 to " +
                  std::to_string(kMaxFinger);
            return std::nullopt;
        }
        e.fingerId = static_cast<int>(finger);
    }
    for (size_t i = at; i < at + 2; ++i) {
        float& v = i == at ? e.position.x : e.position.y;
        if (!Coordinate(w[i], v)) {
            why = "the value " + Quoted(w[i]) + " is not a number from -1000000 to 1000000";
            return std::nullopt;
        }
    }
    return e;
}

}  // namespace

std::optional<InputScript> InputScript::Parse(std::string_view text, const std::string& name,
                                              std::string* error) {
    InputScript script;
    int64_t lineNumber = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // Steps over the newline. After a last line without one, pos ends up one past the size and
        // the loop stops; a trailing newline adds no extra line.
        pos = end + 1;
        ++lineNumber;
        // Words does not split at a carriage return, so with CRLF line ends it would stick to the
        // last word and make its number fail.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        std::vector<std::string_view> words = Words(line);
        // Blank and comment-only lines are skipped but already counted, so reported line numbers
        // match the file.
        if (words.empty()) continue;
        std::string why;
        std::optional<ScriptedInputEvent> e = ParseLine(words, why);
        // Equal steps are allowed and keep their file order; only a smaller step than the previous
        // event's is refused.
        if (e && !script.m_events.empty() && e->step < script.m_events.back().step)
            why = "step " + std::to_string(e->step) + " comes after step " +
                  std::to_string(script.m_events.back().step) + "; steps never go back";
        if (!why.empty()) {
            if (error) *error = name + ":" + std::to_string(lineNumber) + ": " + why;
            return std::nullopt;
        }
        script.m_events.push_back(*e);
    }
    // A text with no events is valid and gives an empty script.
    return script;
}

std::optional<InputScript> InputScript::Load(const std::string& path, std::string* error) {
    namespace fs = std::filesystem;
    auto fail = [&](const std::string& why) -> std::optional<InputScript> {
        if (error) *error = path + ": " + why;
        return std::nullopt;
    };
    std::error_code ec;
    // The error_code overloads report failure without throwing. Directories and other non-regular
    // files are refused here too.
    if (!fs::is_regular_file(path, ec)) return fail("not a readable file");
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) return fail("not a readable file");
    // Checked before the buffer is allocated, so an oversized file costs no memory. The shift by
    // 20 turns bytes into MiB for the message.
    if (size > kMaxFileBytes)
        return fail("longer than " + std::to_string(kMaxFileBytes >> 20) + " MiB");
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("not a readable file");
    std::string text;
    text.resize(static_cast<size_t>(size));
    in.read(text.data(), static_cast<std::streamsize>(size));
    // Keeps only the bytes really read, in case the file became shorter after its size was taken.
    text.resize(static_cast<size_t>(in.gcount()));
    return Parse(text, path, error);
}

void InputScript::InjectUpTo(int64_t step) {
    // The cursor persists between calls, so each event is sent once, and skipped steps are caught
    // up on. With events at steps 3, 3 and 7, a call with 5 sends the first two, and the third
    // waits for a call with 7 or more.
    for (; m_next < m_events.size() && m_events[m_next].step <= step; ++m_next) {
        const ScriptedInputEvent& e = m_events[m_next];
        switch (e.kind) {
            case ScriptedInputEvent::Kind::Move:
                Input::InjectMouseMove(e.position);
                break;
            case ScriptedInputEvent::Kind::Press:
            case ScriptedInputEvent::Kind::Release:
                Input::InjectMouseButton(e.button, e.kind == ScriptedInputEvent::Kind::Press,
                                         e.position);
                break;
            case ScriptedInputEvent::Kind::Wheel:
                // For a wheel event the two numbers are scroll steps, not a screen position.
                Input::InjectMouseWheel(e.position);
                break;
            case ScriptedInputEvent::Kind::Touch:
                Input::InjectTouch(e.fingerId, e.phase, e.position);
                break;
        }
    }
}

}  // namespace cf
