// A gold mine: a building workers walk into and come out of, one at a time, each with a load of
// gold (150 to 300) or, 11 times in 100, crystal (10 to 20). A worker inside is hidden, off the
// registry and off the selection; it joins the registry again when it comes out. Mines carry
// the neutral tag "GoldMine": no side owns, targets or counts them.
//
// Cost: one comparison per frame between checks; a trip is one timed routine.
#pragma once

#include <deque>
#include <string>

#include "Unit/StructureUnit.h"
#include "platform/Object.h"
#include "platform/Recipe.h"
#include "platform/Sprite.h"

class WorkerUnit;

class GoldMinerUnit : public StructureUnit {
public:
    // Shown while a worker is inside, and otherwise.
    cf::SpritePtr ProductionImage;
    cf::SpritePtr OriginalImage;
    // Base seconds a worker stays inside.
    float ProductionFrequency = 0.f;
    std::deque<cf::Ref<WorkerUnit>> WorkersInMiner;
    bool IsTakeMining = false;

    bool HasVaildWorker() const { return !WorkersInMiner.empty(); }
    // Seconds of the next trip with `inside` workers: 2 s less per worker, never under half.
    float TripSeconds(int inside) const;

    // The worker arrived with the task Mining: it goes in and waits for its trip.
    void EnterMiner(WorkerUnit* worker);
    void UpdateBehaviour() override;
    // A fallen mine lets its workers out beside the ruin, empty-handed and idle.
    void Death() override;

    static constexpr const char* kTag = "GoldMine";

    // The map's mine from Content/objects/gold_mine.json (pictures, footprint, trip time,
    // health), standing on the bottom centre of its footprint and complete from the start. On a
    // fault: null, and `error` is one line naming the file and the key.
    static cf::RecipePtr LoadTemplate(std::string* error);
    // The same from the text of such a file.
    static cf::RecipePtr TemplateFromText(const std::string& text, std::string* error);

private:
    cf::Routine TakeMiningProcess();
    void LevelMiner(WorkerUnit* worker);
};
