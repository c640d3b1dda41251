/*
 * Scales a marker by a curve over its age, destroys it when its time is up, and builds the recipe
 * such markers come from. LoadTemplate checks the JSON through Read, loads the animation graph it
 * names and captures both in the recipe's setup function. That function sets the object's scale,
 * which Start then keeps as the base that Update multiplies.
 */
#include "Object/Pointer.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/Animator.h"
#include "platform/AnimationGraph.h"
#include "platform/ContentReader.h"
#include "platform/SceneObject.h"
#include "platform/SpriteRenderer.h"
#include "platform/Time.h"

using namespace cf;
using nlohmann::json;

void Pointer::Start() {
    // Taken once, because Update overwrites the local scale and multiplying the current one would
    // compound the factors. A base of 2 under a steady factor of 0.5 stays at 1 instead of halving
    // each frame.
    m_Scale = transform().localScale();
}

void Pointer::Update() {
    Timer += Time::deltaTime();
    float f = ScaleCurve.Evaluate(Timer);
    transform().SetLocalScale({m_Scale.x * f, m_Scale.y * f, m_Scale.z * f});
    if (Timer > ExistWindow) Destroy(sceneObject());
}

// ---- Template -----------------------------------------------------------------------------

namespace {
using content::Fail;
using content::Require;

struct MarkerSettings {
    std::string name;
    std::string animator;
    std::string sortingLayer;
    int sortingOrder = 0;
    Vector2 scale{1, 1};
    float existWindow = 0.f;
    AnimationCurve curve;
};

float Number(const json& v, const std::string& key) {
    return content::ReadNumber(v, key, "expected a number");
}

std::string Name(const json& j, const std::string& key) {
    const json& v = Require(j, key, key);
    if (!v.is_string() || v.get<std::string>().empty()) Fail(key, "expected a non-empty string");
    return v.get<std::string>();
}

MarkerSettings Read(const json& j) {
    if (!j.is_object()) Fail("(file)", "expected a JSON object");
    static const std::vector<std::string> known = {
        "name", "animator", "sortingLayer", "sortingOrder", "scale", "ExistWindow", "ScaleCurve"};
    // Runs before the required keys are looked up, so a misspelt "scal" is reported as unknown
    // rather than as a missing "scale".
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::find(known.begin(), known.end(), it.key()) == known.end())
            Fail(it.key(), "unknown key");

    MarkerSettings s;
    s.name = Name(j, "name");
    s.animator = Name(j, "animator");
    s.sortingLayer = Name(j, "sortingLayer");
    const json& order = Require(j, "sortingOrder", "sortingOrder");
    // The range is checked on a double before narrowing to int: 3000000000 is an integer in JSON
    // but lies above INT_MAX, so it is refused.
    if (!order.is_number_integer() || !content::WholeIn(order.get<double>(), INT_MIN, INT_MAX))
        Fail("sortingOrder", "expected a whole number");
    s.sortingOrder = order.get<int>();

    const json& scale = Require(j, "scale", "scale");
    if (!scale.is_array() || scale.size() != 2) Fail("scale", "expected [x, y]");
    s.scale = {Number(scale[0], "scale"), Number(scale[1], "scale")};
    if (s.scale.x <= 0 || s.scale.y <= 0) Fail("scale", "must be above 0");

    s.existWindow = Number(Require(j, "ExistWindow", "ExistWindow"), "ExistWindow");
    if (s.existWindow <= 0) Fail("ExistWindow", "must be above 0");

    const json& curve = Require(j, "ScaleCurve", "ScaleCurve");
    if (!curve.is_array() || curve.empty())
        Fail("ScaleCurve", "expected a list of [time, factor] keys");
    // Below every allowed time, so a first key at 0 passes. Times 0, 0.2, 0.2 fail at the third
    // key, since equal times do not rise.
    float last = -1.f;
    for (const json& key : curve) {
        if (!key.is_array() || key.size() != 2)
            Fail("ScaleCurve", "expected a list of [time, factor] keys");
        float t = Number(key[0], "ScaleCurve");
        float v = Number(key[1], "ScaleCurve");
        if (t < 0 || t <= last) Fail("ScaleCurve", "key times must rise from 0 or later");
        last = t;
        s.curve.AddKey(t, v);
    }
    return s;
}
}  // namespace

RecipePtr Pointer::LoadTemplate(std::string* error) {
    MarkerSettings s;
    AnimationGraphPtr controller;
    // Loading the graph in here lets a bad animator be reported through the same Fail path as a
    // bad key.
    auto read = [&](const json& j) {
        s = Read(j);
        std::string animError;
        controller = AnimationGraph::Load(s.animator, "", &animError);
        if (!controller) Fail("animator", animError);
    };
    if (!ContentReader::InContent("objects/pointer.json", {"(file)", "cannot be read",
                                                           "cannot be read", "is not valid JSON"})
             .Read(read, error))
        return nullptr;

    // Captured by value because both are locals and the recipe outlives this call.
    return std::make_shared<Recipe>(s.name, [s, controller](SceneObject& g) {
        g.transform().SetLocalScale({s.scale.x, s.scale.y, 1.f});
        auto* renderer = g.AddComponent<SpriteRenderer>();
        renderer->sortingLayerName = s.sortingLayer;
        renderer->sortingOrder = s.sortingOrder;
        // With no default state, clip or frame, the sprite is simply left unset here.
        if (const AnimatorState* st = controller->FindState(controller->defaultState);
            st && st->clip && !st->clip->frames.empty())
            renderer->sprite = st->clip->frames.front();
        g.AddComponent<Animator>()->SetController(controller);
        auto* marker = g.AddComponent<Pointer>();
        // Must be set before the first Update: with ExistWindow still 0 the marker would be
        // destroyed as soon as Timer rises above 0.
        marker->ExistWindow = s.existWindow;
        marker->ScaleCurve = s.curve;
    });
}
