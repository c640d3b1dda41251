#include "Object/Pointer.h"

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

#include "platform/Animator.h"
#include "platform/AnimatorController.h"
#include "platform/Files.h"
#include "platform/GameObject.h"
#include "platform/SpriteRenderer.h"
#include "platform/Time.h"

using namespace cf;
using nlohmann::json;

void Pointer::Start() {
    m_Scale = transform().localScale();
}

void Pointer::Update() {
    Timer += Time::deltaTime();
    float f = ScaleCurve.Evaluate(Timer);
    transform().SetLocalScale({m_Scale.x * f, m_Scale.y * f, m_Scale.z * f});
    if (Timer > ExistWindow) Destroy(gameObject());
}

// ---- Template -----------------------------------------------------------------------------

namespace {
constexpr const char* kFile = "Content/objects/pointer.json";

struct Fault : std::runtime_error {
    std::string key;
    Fault(std::string k, const std::string& what) : std::runtime_error(what), key(std::move(k)) {}
};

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
    if (!v.is_number()) throw Fault(key, "expected a number");
    return v.get<float>();
}

std::string Name(const json& j, const std::string& key) {
    auto it = j.find(key);
    if (it == j.end()) throw Fault(key, "missing");
    if (!it->is_string() || it->get<std::string>().empty())
        throw Fault(key, "expected a non-empty string");
    return it->get<std::string>();
}

const json& Require(const json& j, const std::string& key) {
    auto it = j.find(key);
    if (it == j.end()) throw Fault(key, "missing");
    return *it;
}

MarkerSettings Read(const json& j) {
    if (!j.is_object()) throw Fault("(file)", "expected a JSON object");
    static const std::vector<std::string> known = {
        "name", "animator", "sortingLayer", "sortingOrder", "scale", "ExistWindow", "ScaleCurve"};
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::find(known.begin(), known.end(), it.key()) == known.end())
            throw Fault(it.key(), "unknown key");

    MarkerSettings s;
    s.name = Name(j, "name");
    s.animator = Name(j, "animator");
    s.sortingLayer = Name(j, "sortingLayer");
    const json& order = Require(j, "sortingOrder");
    if (!order.is_number_integer()) throw Fault("sortingOrder", "expected a whole number");
    s.sortingOrder = order.get<int>();

    const json& scale = Require(j, "scale");
    if (!scale.is_array() || scale.size() != 2) throw Fault("scale", "expected [x, y]");
    s.scale = {Number(scale[0], "scale"), Number(scale[1], "scale")};
    if (s.scale.x <= 0 || s.scale.y <= 0) throw Fault("scale", "must be above 0");

    s.existWindow = Number(Require(j, "ExistWindow"), "ExistWindow");
    if (s.existWindow <= 0) throw Fault("ExistWindow", "must be above 0");

    const json& curve = Require(j, "ScaleCurve");
    if (!curve.is_array() || curve.empty())
        throw Fault("ScaleCurve", "expected a list of [time, factor] keys");
    float last = -1.f;
    for (const json& key : curve) {
        if (!key.is_array() || key.size() != 2)
            throw Fault("ScaleCurve", "expected a list of [time, factor] keys");
        float t = Number(key[0], "ScaleCurve");
        float v = Number(key[1], "ScaleCurve");
        if (t < 0 || t <= last) throw Fault("ScaleCurve", "key times must rise from 0 or later");
        last = t;
        s.curve.AddKey(t, v);
    }
    return s;
}
}  // namespace

PrefabPtr Pointer::LoadTemplate(std::string* error) {
    try {
        std::string path = FileSystem::Combine(Application::contentPath(), "objects/pointer.json");
        auto text = FileSystem::ReadAllText(path);
        if (!text) throw Fault("(file)", "cannot be read");
        json j = json::parse(*text, nullptr, false);
        if (j.is_discarded()) throw Fault("(file)", "is not valid JSON");
        MarkerSettings s = Read(j);
        std::string animError;
        AnimatorControllerPtr controller = AnimatorController::Load(s.animator, "", &animError);
        if (!controller) throw Fault("animator", animError);

        return std::make_shared<Prefab>(s.name, [s, controller](GameObject& g) {
            g.transform().SetLocalScale({s.scale.x, s.scale.y, 1.f});
            auto* renderer = g.AddComponent<SpriteRenderer>();
            renderer->sortingLayerName = s.sortingLayer;
            renderer->sortingOrder = s.sortingOrder;
            if (const AnimatorState* st = controller->FindState(controller->defaultState);
                st && st->clip && !st->clip->frames.empty())
                renderer->sprite = st->clip->frames.front();
            g.AddComponent<Animator>()->SetController(controller);
            auto* marker = g.AddComponent<Pointer>();
            marker->ExistWindow = s.existWindow;
            marker->ScaleCurve = s.curve;
        });
    } catch (const Fault& f) {
        if (error) *error = std::string(kFile) + ": " + f.key + ": " + f.what();
    }
    return nullptr;
}
