#include "Scenes/CombatDemo/CombatDemoScene.h"

#include <algorithm>
#include <string>

#include "Manager/AudioManager.h"
#include "Manager/GameManager.h"
#include "Manager/TilemapManager.h"
#include "Object/EffectCatalog.h"
#include "Object/Pointer.h"
#include "Scenes/DemoField.h"
#include "Unit/HumanoidUnit.h"
#include "Unit/Unit.h"
#include "Unit/UnitCatalog.h"
#include "platform/Camera.h"
#include "platform/Debug.h"
#include "platform/SceneObject.h"
#include "platform/Grid.h"
#include "platform/Input.h"
#include "platform/Math.h"
#include "platform/Routine.h"
#include "platform/Tile.h"
#include "platform/Tilemap.h"
#include "platform/TilemapRenderer.h"
#include "platform/Time.h"

using namespace cf;

namespace {
constexpr int kWidth = 26;
constexpr int kHeight = 15;

bool InPond(int x, int y) {
    // An oval in the upper middle, clear of both armies' paths.
    float dx = (static_cast<float>(x) + 0.5f - 13.f) / 2.6f;
    float dy = (static_cast<float>(y) + 0.5f - 12.5f) / 1.6f;
    return dx * dx + dy * dy <= 1.f;
}

void BuildField() {
    Scenes::DemoField field = Scenes::BuildDemoField(kWidth, kHeight, InPond);
    EffectCatalog::MakeWaterAreas(*field.water);
}

// Plays the commander for the demo: turns on rectangle mode as the function bar would, drags
// a rectangle over the blue side and taps the nearest red unit every 2.1 s, through the same
// pointer events a player makes, so order rays and click markers show beside the fight.
class DemoCommander : public Component {
protected:
    void Start() override { StartRoutine(Play()); }

private:
    static Vector2 Screen(Vector2 world) {
        Vector3 s = Camera::main()->WorldToScreenPoint({world.x, world.y, 0});
        return {s.x, s.y};
    }
    // The box around the living units of a side, in world units.
    static bool SideBox(const std::string& tag, Vector2& lo, Vector2& hi) {
        bool any = false;
        for (auto& u : GameManager::Get()->RegisteredUnits) {
            if (!u || u->IsDead || !u->HasTag(tag)) continue;
            Vector3 p = u->transform().position();
            if (!any) lo = hi = {p.x, p.y};
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
            any = true;
        }
        return any;
    }
    Routine Play() {
        for (float at = 0.5f;; at += 2.1f) {
            co_await WaitUntil([at] { return Time::time() >= at; });
            Vector2 lo, hi;
            if (!SideBox("BlueUnit", lo, hi)) co_return;
            GameManager::Get()->IsDrawing = true;
            co_await NextFrame();
            Vector2 from = Screen(lo - Vector2{0.8f, 0.8f}), to = Screen(hi + Vector2{0.8f, 1.2f});
            Input::InjectMouseButton(0, true, from);
            for (int i = 1; i <= 30; ++i) {
                co_await NextFrame();
                Input::InjectMouseMove(from + (to - from) * (static_cast<float>(i) / 30.f));
            }
            Input::InjectMouseButton(0, false, to);
            co_await WaitSeconds(0.1f);
            // The red unit nearest the blue side's middle that no blue unit stands against, so
            // the tap lands on it and not on a blue neighbour.
            Vector2 mid = (lo + hi) * 0.5f, target;
            float best = 1e9f;
            const auto& units = GameManager::Get()->RegisteredUnits;
            for (auto& u : units) {
                if (!u || u->IsDead || !u->HasTag("RedUnit")) continue;
                Vector3 p = u->transform().position();
                bool crowded = false;
                for (auto& b : units)
                    if (b && b->HasTag("BlueUnit") &&
                        Vector3::Distance(b->transform().position(), p) < 1.2f)
                        crowded = true;
                float d = Vector2::Distance({p.x, p.y}, mid);
                if (!crowded && d < best) best = d, target = {p.x, p.y + 0.45f};
            }
            if (best > 1e8f) co_return;
            Input::InjectMouseButton(0, true, Screen(target));
            co_await NextFrame();
            Input::InjectMouseButton(0, false, Screen(target));
        }
    }
};

void Place(const std::string& type, const std::string& side, Vector2 at) {
    SceneObject* g = Clone(UnitCatalog::Template(type, side), {at.x, at.y, 0});
    // The art faces right; the red side turns to look across at the blue one.
    if (g && side == "Red")
        if (auto* walker = g->GetComponent<HumanoidUnit>()) walker->Flip();
}
}  // namespace

void BuildCombatDemoScene() {
    UnitCatalog::LoadFromContent();
    std::string error;
    if (!EffectCatalog::Load(&error)) Debug::LogError(error);
    AudioManager::CreateFromContent();

    auto* cam = SceneObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({kWidth / 2.f, 7.2f, -10.f});
    cam->AddComponent<Camera>()->orthographicSize = 6.2f;

    auto* gmObj = SceneObject::Create(GameManager::kClassName);
    gmObj->SetTag(GameManager::kClassName);
    auto* gm = gmObj->AddComponent<GameManager>();
    gm->damageFont = UnitCatalog::DamageFontTemplate();
    EffectCatalog::AssignTemplates(*gm);
    gm->Pointer = Pointer::LoadTemplate(&error);
    if (!gm->Pointer) Debug::LogError(error);
    gmObj->AddComponent<DemoCommander>();

    BuildField();

    // Fronts four cells apart, the ranged ones behind within reach of the other front: every
    // unit finds an enemy inside its engagement radius and nobody has to be ordered.
    Place("warrior", "Blue", {10.f, 8.5f});
    Place("warrior", "Blue", {10.f, 4.5f});
    Place("lancer", "Blue", {10.5f, 6.5f});
    Place("demolisher", "Blue", {8.5f, 6.f});
    Place("monk", "Blue", {8.5f, 8.f});
    Place("archer", "Blue", {8.f, 9.5f});
    Place("power_archer", "Blue", {7.5f, 4.f});

    Place("torch", "Red", {14.f, 8.5f});
    Place("goblin", "Red", {14.f, 4.5f});
    Place("power_warrior", "Red", {13.5f, 6.5f});
    Place("barrel", "Red", {12.f, 3.5f});
    Place("barrel", "Red", {15.5f, 7.5f});
    Place("shaman", "Red", {16.f, 6.f});
    Place("archer", "Red", {16.5f, 9.5f});
}
