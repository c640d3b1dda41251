// A barrack: trains units (the training itself belongs to the match controller) and, for the
// commander, yields wood (Knight) or meat (Goblin) on its own at every tick: ProductionAmount
// for each of the commander's completed castles, so "+ 0" when there is none.
//
// Cost: a tick counts the castles of the registry once and takes one pop-up from the pool.
#pragma once

#include <cstdint>

#include "Unit/StructureUnit.h"
#include "platform/Recipe.h"

class GameObjectPool;

enum class BarrackType : int32_t {
    Knight = 0,  // produces wood
    Goblin = 1,  // produces meat
};

class BarrackUnit : public StructureUnit {
public:
    BarrackType barrackType = BarrackType::Knight;
    // Pop-up templates; their names are object-pool keys the match controller registers.
    cf::RecipePtr woodImagePrefab;
    cf::RecipePtr meatImagePrefab;
    int ProductionAmount = 0;
    float ProductionFrequency = 0.f;
    float ProductionTimer = 0.f;
    cf::Ref<GameObjectPool> pool;

    static constexpr float kPopUpRise = 2.f;
    static constexpr float kPopUpTime = 0.8f;
    static constexpr int kProductionSound = 31;

    void UpdateBehaviour() override;
    // Also closes the training panel.
    void UnselectedUnit() override;

    // Hands a pop-up back to the pool under its own name.
    void OnPopUpImage(cf::SceneObject* image);

protected:
    void Start() override;

private:
    void Produce();
};
