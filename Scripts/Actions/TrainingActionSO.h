// One kind of trainable unit: the unit template made when training ends, what it costs the
// commander (gold, meat, crystal; never wood), its longest training time in seconds (one
// barrack or none; more barracks shorten it) and the picture of its queue slot. Opponents pay
// nothing. Loaded assets have a training time of at least 0.
#pragma once

#include <memory>

#include "Actions/ActionSO.h"
#include "Actions/TrainingUnitType.h"
#include "Manager/GameManager.h"
#include "platform/Object.h"
#include "platform/Recipe.h"

// Shared from itself so that the panel's hooks never outlive the asset they pay for.
class TrainingActionSO : public ActionSO, public std::enable_shared_from_this<TrainingActionSO> {
public:
    const cf::RecipePtr& UnitPrefab() const { return m_UnitPrefab; }
    int GoldCost() const { return m_GoldCost; }
    int MeatCost() const { return m_MeatCost; }
    int CrystalCost() const { return m_CrystalCost; }
    float TrainingTime() const { return m_TrainingTime; }
    TrainingUnitType UnitType() const { return m_UnitType; }

    // Keeps the match controller in m_GameManger, then hands over to training: the controller's
    // TrainingProcessWithDelay(this) routine opens the confirmation panel at the end of the
    // frame. Nothing without a match controller.
    void ExecuteAction() const override;

private:
    friend class ActionCatalogLoader;
    friend class ActionSOTestAccess;

    cf::RecipePtr m_UnitPrefab;
    int m_GoldCost = 0;
    int m_MeatCost = 0;
    int m_CrystalCost = 0;
    float m_TrainingTime = 0.f;
    TrainingUnitType m_UnitType = TrainingUnitType::Warrior;
    // The one field the running game writes: the asset itself stays shared and read-only.
    mutable cf::Ref<GameManager> m_GameManger;
};

using TrainingActionSOPtr = std::shared_ptr<const TrainingActionSO>;
