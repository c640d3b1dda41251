// A tree: worn down by the axe of the worker bound to it, it falls, frees its cells and sends
// its wood (150 to 300) to that worker. Trees carry the tag "Tree" and never join the registry.
//
// Cost: nothing per frame; a felled tree recomputes the walkability of the whole map once.
#pragma once

#include "Unit/IResouceUnit.h"
#include "Unit/Unit.h"
#include "platform/Object.h"
#include "platform/Recipe.h"

class WorkerUnit;
namespace cf {
class Animator;
}

class TreeUnit : public Unit, public IResouceUnit {
public:
    // One flying wood piece.
    cf::RecipePtr woodPrefab;
    // The worker bound to the tree; never cleared, a newer command may replace it.
    cf::Ref<WorkerUnit> worker;

    cf::Animator* anim() const;

    bool HasAssignedWorker() const override;
    void AssignWorker(WorkerUnit* w) override;

    // One axe blow: the bound worker hits for 10, and the tree shakes.
    void Shake();
    void Death() override;

    // Wood per piece; a tree drops 3 to 6 pieces.
    static constexpr int kWoodPerPiece = 50;
    static constexpr int kBlow = 10;

private:
    cf::Routine WorkerCollectWood();
};
