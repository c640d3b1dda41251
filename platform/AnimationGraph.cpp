/*
 * Turns a JSON description of an animation state machine into a shared, read-only graph and keeps
 * finished graphs in a process-wide cache. Load builds inside a callback handed to ContentReader,
 * in an order the later parts depend on: atlas, parameters, events, states with their clips, then
 * transitions, whose conditions look up the parameters. Bad data ends the build through Fail, and
 * the caller gets null instead of a partial graph. Get puts the cache in front of Load, while
 * CheckContent calls Load directly and leaves the cache as it was.
 */
#include "platform/AnimationGraph.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/ContentReader.h"
#include "platform/Debug.h"
#include "platform/Files.h"
#include "platform/Resources.h"

namespace cf {

namespace {
using nlohmann::json;

// Each pass searches again from the start of the string, so `variant` must not contain the marker
// itself or the loop would not end. With variant "blue", "{side}_idle" becomes "blue_idle".
std::string Substitute(std::string s, const std::string& variant) {
    const std::string key = "{side}";
    for (size_t pos; (pos = s.find(key)) != std::string::npos;) s.replace(pos, key.size(), variant);
    return s;
}

using content::Fail;

// The declared type of the parameter, not the shape of the JSON, picks the mode, so `params` must
// hold the whole parameter table before a condition is read. Elements beyond those a type needs
// are ignored: ["Death", 1] on a trigger parses like ["Death"].
AnimatorCondition ParseCondition(const json& c, const std::string& key,
                                 const std::map<std::string, AnimatorParameterType>& params) {
    if (!c.is_array() || c.empty() || !c[0].is_string())
        Fail(key, "a condition is [parameter, ...]");
    AnimatorCondition cond;
    cond.parameter = c[0].get<std::string>();
    auto p = params.find(cond.parameter);
    // Fail has to leave the function here, since the switch below reads through the iterator.
    if (p == params.end()) Fail(key, "unknown parameter \"" + cond.parameter + "\"");
    switch (p->second) {
        case AnimatorParameterType::Trigger:
            cond.mode = AnimatorCondition::Mode::Trigger;
            break;
        case AnimatorParameterType::Bool: {
            // The value has to be the string "true" or "false"; a bare JSON true is rejected.
            if (c.size() < 2 || !c[1].is_string())
                Fail(key, "bool condition needs \"true\"/\"false\"");
            std::string v = c[1].get<std::string>();
            if (v != "true" && v != "false") Fail(key, "bool condition needs \"true\"/\"false\"");
            cond.mode = v == "true" ? AnimatorCondition::Mode::If : AnimatorCondition::Mode::IfNot;
            break;
        }
        case AnimatorParameterType::Int:
        case AnimatorParameterType::Float: {
            if (c.size() < 3 || !c[1].is_string() || !c[2].is_number())
                Fail(key, "number condition is [name, op, value]");
            std::string op = c[1].get<std::string>();
            if (op == "==")
                cond.mode = AnimatorCondition::Mode::Equals;
            else if (op == "!=")
                cond.mode = AnimatorCondition::Mode::NotEqual;
            else if (op == ">")
                cond.mode = AnimatorCondition::Mode::Greater;
            else if (op == "<")
                cond.mode = AnimatorCondition::Mode::Less;
            else
                Fail(key, "unknown operator \"" + op + "\"");
            // Int parameters get a float threshold as well, because Animator keeps parameter
            // values as floats and compares them with it directly.
            cond.threshold = c[2].get<float>();
            break;
        }
    }
    return cond;
}

// Holds failed loads too, as null pointers, so finding an entry does not mean there is a graph.
std::map<std::pair<std::string, std::string>, AnimationGraphPtr> g_cache;
}  // namespace

// Scans in file order, so the first of two states with the same name wins. The pointer goes into
// `states` and is good only while the graph lives and that vector is unchanged; Animator relies on
// this by holding the graph for as long as it keeps such pointers.
const AnimatorState* AnimationGraph::FindState(const std::string& stateName) const {
    for (auto& s : states)
        if (s.name == stateName) return &s;
    return nullptr;
}

AnimationGraphPtr AnimationGraph::Load(const std::string& name, const std::string& variant,
                                               std::string* error) {
    AnimationGraphPtr made;
    auto read = [&](const json& j) {
        if (!j.is_object()) Fail("(file)", "not a JSON object");
        auto ctrl = std::make_shared<AnimationGraph>();
        ctrl->name = name;
        if (!j.contains("atlas") || !j["atlas"].is_string()) Fail("atlas", "missing");
        // The atlas is needed just for the build: clips copy the shared frame pointers, so the
        // graph does not refer back to it.
        AtlasPtr atlas = Resources::LoadAtlas(j["atlas"].get<std::string>());
        if (!atlas) Fail("atlas", "atlas \"" + j["atlas"].get<std::string>() + "\" not loadable");

        if (j.contains("parameters")) {
            if (!j["parameters"].is_object()) Fail("parameters", "must be an object");
            for (auto& [k, v] : j["parameters"].items()) {
                std::string t = v.is_string() ? v.get<std::string>() : "";
                if (t == "bool")
                    ctrl->parameters[k] = AnimatorParameterType::Bool;
                else if (t == "int")
                    ctrl->parameters[k] = AnimatorParameterType::Int;
                else if (t == "float")
                    ctrl->parameters[k] = AnimatorParameterType::Float;
                else if (t == "trigger")
                    ctrl->parameters[k] = AnimatorParameterType::Trigger;
                else
                    Fail("parameters." + k, "type must be bool, int, float or trigger");
            }
        }

        // Collected before the states because a clip takes its events when it is built. The frame
        // range can't be checked yet, as the clip's length is not known here; events of a clip
        // that no state uses are therefore never range-checked.
        std::map<std::string, std::vector<std::pair<int, std::string>>> events;
        if (j.contains("events")) {
            if (!j["events"].is_object()) Fail("events", "must be an object");
            for (auto& [clipName, list] : j["events"].items()) {
                if (!list.is_array()) Fail("events." + clipName, "must be a list");
                for (auto& e : list) {
                    // The range is tested on the double before get<int>() narrows the number, so
                    // an oversized frame is reported instead of wrapping to some other frame.
                    if (!e.is_array() || e.size() != 2 || !e[0].is_number_integer() ||
                        !content::WholeIn(e[0].get<double>(), INT_MIN, INT_MAX) ||
                        !e[1].is_string())
                        Fail("events." + clipName, "an event is [frame, \"Name\"]");
                    // Keyed by the name after substitution, to match the names used for clips
                    // below. Two keys that become the same name add to one list.
                    events[Substitute(clipName, variant)].emplace_back(e[0].get<int>(),
                                                                       e[1].get<std::string>());
                }
            }
        }

        if (!j.contains("states") || !j["states"].is_array() || j["states"].empty())
            Fail("states", "missing or empty");
        std::map<std::string, AnimationClipPtr> clips;
        for (size_t i = 0; i < j["states"].size(); ++i) {
            const json& s = j["states"][i];
            std::string key = "states[" + std::to_string(i) + "]";
            if (!s.is_object() || !s.contains("name") || !s["name"].is_string())
                Fail(key + ".name", "missing");
            if (!s.contains("clip") || !s["clip"].is_string()) Fail(key + ".clip", "missing");
            AnimatorState st;
            st.name = s["name"].get<std::string>();
            st.speed = s.value("speed", 1.f);
            std::string clipName = Substitute(s["clip"].get<std::string>(), variant);
            // A clip is built at the first state that names it, and later states share the object.
            // Its loop flag is thus settled by that first state, whose "loop" overrides the atlas.
            auto& clip = clips[clipName];
            if (!clip) {
                const AtlasClip* ac = atlas->GetClip(clipName);
                if (!ac) Fail(key + ".clip", "clip \"" + clipName + "\" not in atlas");
                auto c = std::make_shared<AnimationClip>();
                c->name = clipName;
                c->frames = ac->frames;
                c->fps = ac->fps;
                c->loop = ac->loop;
                if (s.contains("loop")) c->loop = s["loop"].get<bool>();
                for (auto& [frame, ev] : events[clipName]) {
                    if (frame < 0 || frame >= static_cast<int>(c->frames.size()))
                        Fail("events." + clipName,
                             "frame " + std::to_string(frame) + " out of range");
                    c->events.emplace_back(frame, ev);
                }
                // Stable, so events on one frame keep their file order: [5, "B"], [3, "A"], [3,
                // "C"] become A, C, B.
                std::stable_sort(c->events.begin(), c->events.end(),
                                 [](auto& a, auto& b) { return a.first < b.first; });
                clip = c;
            }
            st.clip = clip;
            ctrl->states.push_back(st);
        }
        // Without "default" the first state is used; front() is valid because an empty list was
        // refused above.
        ctrl->defaultState = j.value("default", ctrl->states.front().name);
        if (!ctrl->FindState(ctrl->defaultState)) Fail("default", "no such state");

        if (j.contains("transitions")) {
            if (!j["transitions"].is_array()) Fail("transitions", "must be a list");
            for (size_t i = 0; i < j["transitions"].size(); ++i) {
                const json& t = j["transitions"][i];
                std::string key = "transitions[" + std::to_string(i) + "]";
                if (!t.is_object()) Fail(key, "must be an object");
                AnimatorTransition tr;
                tr.from = t.value("from", std::string());
                tr.to = t.value("to", std::string());
                // "Any" is a keyword here and is not looked up as a state. A missing "from" reads
                // as an empty name and is normally refused by this lookup.
                if (tr.from != "Any" && !ctrl->FindState(tr.from))
                    Fail(key + ".from", "no state \"" + tr.from + "\"");
                if (!ctrl->FindState(tr.to)) Fail(key + ".to", "no state \"" + tr.to + "\"");
                if (t.contains("conditions")) {
                    if (!t["conditions"].is_array()) Fail(key + ".conditions", "must be a list");
                    for (auto& c : t["conditions"])
                        tr.conditions.push_back(
                            ParseCondition(c, key + ".conditions", ctrl->parameters));
                }
                if (t.contains("exitTime")) {
                    if (!t["exitTime"].is_number()) Fail(key + ".exitTime", "must be a number");
                    tr.exitTime = t["exitTime"].get<float>();
                }
                // Such a transition would hold at once whenever its source state is current. The
                // test is for a missing exit time, not for zero: "exitTime": 0 is accepted.
                if (tr.conditions.empty() && !tr.exitTime)
                    Fail(key, "needs conditions or an exit time");
                ctrl->transitions.push_back(tr);
            }
        }
        // Published as the last step, so a build that fails earlier leaves `made` null.
        made = ctrl;
    };
    if (!ContentReader::InContent("animations/" + name + ".json").Read(read, error)) return nullptr;
    return made;
}

// A failure is cached like a success: the next call returns null without reading the file or
// logging again, until ClearCache runs.
AnimationGraphPtr AnimationGraph::Get(const std::string& name, const std::string& variant) {
    auto key = std::make_pair(name, variant);
    auto it = g_cache.find(key);
    if (it != g_cache.end()) return it->second;
    std::string error;
    auto ctrl = Load(name, variant, &error);
    if (!ctrl) Debug::LogError(error);
    g_cache[key] = ctrl;
    return ctrl;
}

// Graphs still held by animators live on through their shared pointers; a later Get loads a new
// object, so old and new may exist side by side.
void AnimationGraph::ClearCache() {
    g_cache.clear();
}

bool AnimationGraph::CheckContent(std::string* error) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    // With the error code passed in, a folder that can't be opened yields no entries, and the
    // check then returns true. Subfolders are not searched.
    for (const auto& e :
         fs::directory_iterator(fs::path(Application::contentPath()) / "animations", ec))
        if (e.path().extension() == ".json") files.push_back(e.path());
    // Directory order is unspecified, so sorting makes the first reported fault the same on each
    // run.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        auto text = FileSystem::ReadAllText(file.string());
        // A file that can't be read is not skipped; it goes on to Load, which has the means to
        // report it.
        if (text && text->find("{side}") != std::string::npos) continue;
        if (!Load(file.stem().string(), "", error)) return false;
    }
    return true;
}

}  // namespace cf
