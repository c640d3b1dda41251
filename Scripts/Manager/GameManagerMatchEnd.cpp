// The end of a match: which sides are beaten after a structure fell, the outcome panel, the
// clean-up of what is in flight, and the way back to the set-up scene.
#include <algorithm>
#include <vector>

#include "Manager/EventCenter.h"
#include "Manager/GameManager.h"
#include "Object/ArrowController.h"
#include "Object/GrenadeController.h"
#include "UI/DamageFontUI.h"
#include "Unit/Unit.h"
#include "Unit/UnitKind.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/SceneLoader.h"
#include "platform/SceneObject.h"

using namespace cf;

namespace {

constexpr const char* kSetUpScene = "选择关卡";
constexpr float kReturnDelay = 2.f;

bool Living(const Ref<Unit>& unit) {
    return unit && !unit->IsDead;
}

bool HasLivingStructure(const std::vector<Ref<Unit>>& units, const char* side) {
    return std::any_of(units.begin(), units.end(), [side](const Ref<Unit>& u) {
        return Living(u) && UnitKind::IsStructure(u.get()) && u->HasTag(side);
    });
}

// Taken as a list first, since each death leaves the registry; a unit registered twice is
// listed, and dies, once.
void KillSide(const std::vector<Ref<Unit>>& units, const char* side) {
    std::vector<Ref<Unit>> doomed;
    for (const Ref<Unit>& u : units)
        if (Living(u) && u->HasTag(side) &&
            std::find(doomed.begin(), doomed.end(), u) == doomed.end())
            doomed.push_back(u);
    // A death may take others with it: each is asked again when its turn comes.
    for (const Ref<Unit>& u : doomed)
        if (Living(u)) u->Death();
}

void Show(const Ref<SceneObject>& panel) {
    if (panel) panel->SetActive(true);
}

template <class T>
void DestroyActive() {
    for (T* t : Engine::Get().FindAllOfType<T>()) Destroy(t->sceneObject());
}

}  // namespace

void GameManager::CheckGameFinishedCondition() {
    // After the outcome the match is over: nothing decides it a second time, whatever dies
    // while the panel shows.
    if (m_MatchEnded) return;
    const bool blueAlive = HasLivingStructure(RegisteredUnits, "BlueUnit");
    const bool redAlive = HasLivingStructure(RegisteredUnits, "RedUnit");
    const bool yellowAlive = HasLivingStructure(RegisteredUnits, "YellowUnit");
    const bool purpleAlive = HasLivingStructure(RegisteredUnits, "PurpleUnit");

    if (!blueAlive) {
        m_MatchEnded = true;
        Debug::Log("Game Ended");
        SwitchBGM();
        Show(FaliureUI);
        KillSide(RegisteredUnits, "BlueUnit");
    }
    if (!redAlive) KillSide(RegisteredUnits, "RedUnit");
    if (!yellowAlive) KillSide(RegisteredUnits, "YellowUnit");
    if (!purpleAlive) KillSide(RegisteredUnits, "PurpleUnit");
    if (!blueAlive) {
        // Beaten in the same check as every opponent: one outcome, the defeat.
        StartRoutine(GameOver());
        return;
    }
    if (redAlive || yellowAlive || purpleAlive) return;

    m_MatchEnded = true;
    SwitchBGM();
    Show(WiningUI);
    StartRoutine(GameOver());
}

Routine GameManager::GameOver() {
    ClearGameData();
    co_await WaitSeconds(kReturnDelay);
    SceneLoader::LoadScene(kSetUpScene);
}

void GameManager::ClearGameData() {
    DestroyActive<DamageFontUI>();
    DestroyActive<ArrowController>();
    DestroyActive<GrenadeController>();
    EventCenter::Instance().Clear();
}
