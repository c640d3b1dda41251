// Animation state machines as data: parameters (bool, int, float, trigger), states that play a
// clip of sprite frames, transitions on parameter conditions and on exit time, and named events at
// chosen frames of a clip. Loaded from Content/animations/<name>.json and shared by every animator
// that plays it.
//
// File shape (validated at load; an error names the file and the key):
//   { "atlas": "warrior",                       sprite atlas the clips come from
//     "parameters": { "Move": "bool", "comboCounter": "int", "Death": "trigger" },
//     "default": "Idle",
//     "states": [ { "name": "Idle", "clip": "{side}_idle", "speed": 1 },
//                 { "name": "Top.Attack_Top", "clip": "{side}_attack_top" } ],
//     "transitions": [ { "from": "Any", "to": "Death", "conditions": [["Death"]] },
//                      { "from": "Idle", "to": "Run", "conditions": [["Move", "true"]] },
//                      { "from": "Attack", "to": "Idle", "exitTime": 1.0 } ],
//     "events": { "{side}_attack_1": [[3, "AttackEvent"], [5, "AnimationFinishTrigger"]] } }
// "{side}" in clip names is replaced by the variant a template asks for (blue, red, ...).
// Conditions: ["Trigger"], ["Bool", "true"|"false"], ["Int", "==" | "!=" | ">" | "<", n].
// State names may carry a sub-machine prefix ("Top.Attack_Top"); the full name is the state's name.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Sprite.h"

namespace cf {

enum class AnimatorParameterType { Bool, Int, Float, Trigger };

struct AnimationClip {
    std::string name;
    std::vector<SpritePtr> frames;
    float fps = 10.f;
    bool loop = true;
    std::vector<std::pair<int, std::string>> events;  // frame index, event name; by frame
    float length() const { return fps > 0 ? static_cast<float>(frames.size()) / fps : 0.f; }
};

using AnimationClipPtr = std::shared_ptr<const AnimationClip>;

struct AnimatorCondition {
    enum class Mode { Trigger, If, IfNot, Equals, NotEqual, Greater, Less };
    std::string parameter;
    Mode mode = Mode::Trigger;
    float threshold = 0;
};

struct AnimatorTransition {
    std::string from;  // "Any" for a transition from every state (never into itself)
    std::string to;
    std::vector<AnimatorCondition> conditions;
    std::optional<float> exitTime;  // normalized time of the source state
};

struct AnimatorState {
    std::string name;
    AnimationClipPtr clip;
    float speed = 1.f;
};

class AnimationGraph {
public:
    std::string name;
    std::map<std::string, AnimatorParameterType> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::string defaultState;

    const AnimatorState* FindState(const std::string& stateName) const;

    // Loads Content/animations/<name>.json with "{side}" set to `variant`. On failure returns null
    // and sets `error` to one line naming the file and the key.
    static std::shared_ptr<const AnimationGraph> Load(const std::string& name,
                                                          const std::string& variant,
                                                          std::string* error = nullptr);
    // Cached by (name, variant); failures are logged once.
    static std::shared_ptr<const AnimationGraph> Get(const std::string& name,
                                                         const std::string& variant);
    static void ClearCache();
    // The start-up check of the machines that play as they are: every file of
    // Content/animations without "{side}" loads (those with it load per side with their units).
    // False at the first fault, with its line in `error`.
    static bool CheckContent(std::string* error);
};

using AnimationGraphPtr = std::shared_ptr<const AnimationGraph>;

}  // namespace cf
