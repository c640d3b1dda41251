// Pointer input written down ahead, one event a line, each for a numbered step of the
// simulation (step 1 is the first; see Engine.h). Played back through Input's injections, it
// gives the same match in a window and headless, which is what replays and the determinism
// tests rely on.
//
//   # a comment; blank lines are skipped
//   <step> move <x> <y>
//   <step> press <button> <x> <y>         button: left, right or middle
//   <step> release <button> <x> <y>
//   <step> wheel <dx> <dy>                 y > 0: away from the user
//   <step> touch <phase> <finger> <x> <y>  phase: began, moved, ended or canceled
//
// Positions are screen pixels with the origin at the bottom-left, y up, as Input reports them.
// Steps never go back down the file. The text is outside input: every fault is one line naming
// the line and what is wrong, and nothing half-read is ever played.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Input.h"
#include "platform/Math.h"

namespace cf {

struct ScriptedInputEvent {
    enum class Kind { Move, Press, Release, Wheel, Touch };
    int64_t step = 1;
    Kind kind = Kind::Move;
    int button = 0;  // 0 left, 1 right, 2 middle
    int fingerId = 0;
    FingerPhase phase = FingerPhase::Began;
    Vector2 position;  // the wheel's steps for Wheel
};

class InputScript {
public:
    // Longest script file Load reads.
    static constexpr std::uintmax_t kMaxFileBytes = 4u << 20;

    // Parses `text`; `name` opens every fault line ("name:3: ..."). On a fault answers none and
    // sets *error to one line.
    static std::optional<InputScript> Parse(std::string_view text, const std::string& name,
                                            std::string* error);
    // Reads and parses a regular file of at most kMaxFileBytes.
    static std::optional<InputScript> Load(const std::string& path, std::string* error);

    // In file order, which is step order.
    const std::vector<ScriptedInputEvent>& events() const { return m_events; }

    // Injects the events of every step up to `step` not injected yet, in file order.
    void InjectUpTo(int64_t step);

private:
    std::vector<ScriptedInputEvent> m_events;
    size_t m_next = 0;
};

}  // namespace cf
