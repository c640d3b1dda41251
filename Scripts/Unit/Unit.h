// Base of everything that can be selected, attacked or killed in a match: soldiers, workers,
// sheep (through HumanoidUnit), buildings and trees. It holds what they share: registration with
// the match controller, selection visuals, the health bar, the common death flow and the three
// notifications an attacker raises about its blows.
//
// The virtual operations keep one order down the whole tree (the start and frame steps are the
// component's Start and Update): UpdateBehaviour, SelectedUnit, UnselectedUnit, Death,
// PlayDeathSound, PlaySelectedSound; HumanoidUnit appends its own after these.
//
// Cost: the frame step only forwards to UpdateBehaviour; sr/stats/fx search the object's
// components on each call.
#pragma once

#include <memory>
#include <vector>

#include "Manager/GameManager.h"
#include "Manager/UnitMarker.h"
#include "platform/Component.h"
#include "platform/Material.h"
#include "platform/Object.h"

class ActionSO;
class UnitStats;
class VFX;
namespace cf {
class SceneObject;
class SpriteRenderer;
}  // namespace cf

class Unit : public cf::Component, public UnitMarker {
public:
    // Shown on the action bar while this unit is the active selection.
    std::vector<std::shared_ptr<const ActionSO>> Actions;
    cf::Ref<GameManager> m_GameManager;
    // Seconds between the periodic checks subclasses run in UpdateBehaviour.
    float CheckFrequency = 0.f;
    float CheckTimer = 0.f;
    bool IsDead = false;
    cf::Ref<cf::SceneObject> HealthBar;
    // The sprite's material when the unit started; put back on deselection.
    cf::MaterialPtr originMaterial;
    // The type's sound effects (indexes into the sound list, set by its template); -1: silent.
    int SelectedSound = -1;
    int DeathSound = -1;
    // Raised when a walking unit turns to face the other way.
    Notification onFlipped;
    // Raised on the attacker when a hit it dealt killed the target.
    Notification onKilledTarget;
    // Raised on the attacker when a hit it dealt left the target alive.
    Notification onTakedDamage;

    // The first sprite renderer on the object or its children.
    cf::SpriteRenderer* sr() const;
    UnitStats* stats() const;
    // May be absent.
    VFX* fx() const;

    virtual void UpdateBehaviour() {}
    virtual void SelectedUnit();
    virtual void UnselectedUnit();
    // Marks the unit dead and takes it off the registry and the selection; never destroys it.
    virtual void Death();
    // Play the type's DeathSound and SelectedSound.
    virtual void PlayDeathSound();
    virtual void PlaySelectedSound();

    void ShowHealthBar();
    void HideHealthBar();
    // Destroys the unit's object (at the end of this frame).
    void DestroyUnit();

    // The resource path of the selection outline.
    static constexpr const char* kOutlineMaterial = "Image/OutlineMaterial";

protected:
    void OnEnable() override;
    void Start() override;
    void Update() override;

    // The match controller, cached at start; looked up when something needs it earlier.
    GameManager* Manager();
};
