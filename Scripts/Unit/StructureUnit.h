// A building: castle, barrack, gold mine or any other. It starts as a site (a construction
// order attached) or complete (placed by the map or the match start); the workers registered
// at a site raise its progress at every periodic check until it reaches 1. A complete building
// shows the finished picture and switches on the unit standing on it. A dying building becomes
// a ruin, frees its workers, asks whether the match has ended and vanishes three seconds later.
//
// Progress is single precision on purpose: 0.01 per worker and check is not exact, so one
// worker needs 101 checks, two 51, four 25, ten 10.
//
// Cost: one comparison per frame between checks; the bounce is one value tween; the ruin's
// walkability refresh recomputes the whole map once.
#pragma once

#include <vector>

#include "Unit/Unit.h"
#include "ZarnUtils/BuildingProcess.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Sprite.h"

class HumanoidUnit;
namespace cf {
class Animator;
class ParticleEffect;
}  // namespace cf

class StructureUnit : public Unit {
public:
    // Dust shown while at least one worker builds.
    cf::Ref<cf::ParticleEffect> BuildingEffect;
    // The child object switched on at completion (a unit marked with TowerUnit standing on the
    // building) and destroyed with the building; may be none.
    cf::Ref<cf::SceneObject> TowerUnit;
    cf::Ref<cf::ParticleEffect> DeathEffect;
    // The ruin's picture.
    cf::SpritePtr DeathIcon;

protected:
    // Set while the building is a site; none once complete.
    BuildingProcessPtr m_BuildingProcess;

public:
    bool IsCompleted = false;
    // Workers that arrived at the site and work on it (WorkerUnit, seen as a SiteWorker).
    std::vector<cf::Ref<HumanoidUnit>> RegisterdWorkers;
    float ProcessValue = 0.f;

    // The animation state machine on the building's children; may be absent.
    cf::Animator* anim() const;
    bool IsUnderConstruction() const { return m_BuildingProcess != nullptr; }
    bool HasAssignedWorker() const { return !RegisterdWorkers.empty(); }
    int WorkerCount() const { return static_cast<int>(RegisterdWorkers.size()); }
    const BuildingProcessPtr& BuildingOrder() const { return m_BuildingProcess; }

    void UpdateBehaviour() override;
    void Death() override;
    // A short squash of the building (deliveries, production ticks, a mine's door). A bounce
    // started during another ends where the first began: at the resting scale and position.
    virtual void BounceEffect();

    void AssignBuildingProcess(BuildingProcessPtr process);
    // The first worker starts the dust; a worker already registered is not added twice.
    void AssignWorker(HumanoidUnit* worker);
    // The last one to leave stops the dust.
    void UnassignWorker(HumanoidUnit* worker);
    // Empties the list; the dust is left as it is.
    void RemoveWorker();
    bool IsRegistered(const HumanoidUnit* worker) const;

    // The commander's living, completed castles, whichever building asks.
    int FindCastleCount() const;

    // Seconds from the death to the collider's removal, and of the fade after it.
    static constexpr float kRuinStand = 2.f;
    static constexpr float kRuinFade = 1.f;
    static constexpr float kBounceDepth = 0.9f;
    static constexpr float kBounceHalf = 0.1f;
    // Sound effects: the ruin, and a commander's building finished.
    static constexpr int kRuinSound = 36;
    static constexpr int kCompletedSound = 37;

protected:
    void Start() override;
    void OnDestroy() override;

    // The construction step: progress, then completion of a living site.
    void RaiseProgress();
    // Only a living site completes, and only once.
    void CompleteConstruction();

private:
    // The ruin: sound, stand, collider gone, walkability refreshed, fade, object destroyed.
    void StartAfterDeath();
    void FreeWorkers(bool clearTarget);

    // Where a bounce returns to: taken when no bounce runs.
    cf::Vector3 m_RestingScale{1, 1, 1};
    cf::Vector3 m_RestingPosition;
    bool m_Bouncing = false;
};
