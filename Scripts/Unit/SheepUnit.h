// A sheep: it wanders every 5 to 15 s, runs a little at every blow of the worker bound to it
// (its Target), and when it dies sends its meat (100 to 200) to that worker. Sheep carry the tag
// "Sheep", never join the registry and never block cells.
//
// Cost: one time comparison per frame; a wander is one walkability query per cell of a 7 x 7
// square and one path search.
#pragma once

#include "Unit/HumanoidUnit.h"
#include "Unit/IResouceUnit.h"
#include "platform/Recipe.h"

class SheepUnit : public HumanoidUnit, public IResouceUnit {
public:
    // One flying meat piece.
    cf::RecipePtr meatPrefab;
    // Seconds until the next wander: 5 at first, then redrawn from 5 to 15 after each.
    float MoveFrequency = 5.f;
    float lastTimeMoved = 0.f;

    bool HasAssignedWorker() const override;
    void AssignWorker(WorkerUnit* w) override;

    // One blow of the bound worker; the sheep then runs.
    void Escape();
    // Walks to a random walkable cell within three cells (possibly its own); stays without one.
    void RandomMovement();

    void UpdateBehaviour() override;
    void Death() override;
    void PlayDeathSound() override;

    static constexpr int kMeatPerPiece = 50;
    static constexpr int kBlow = 10;

protected:
    void Start() override;

private:
    cf::Routine WorkerCollectMeat();
};
