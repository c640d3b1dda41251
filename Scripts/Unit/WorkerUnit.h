// The worker: the one unit that gathers and builds. It walks to a tree, a sheep or a gold mine,
// works there until the resource yields a load, carries the load to the nearest finished castle
// of its side, hands it to the counters and goes back to the nearest free resource of the same
// kind by itself. Sent to a building site it registers there and builds. It never fights.
//
// The task changes only through UpdateWorkerTask; the table there sets the gathering flags, the
// animation and the task icon. Two pictures float above the worker: the task icon (TaskUI, shown
// while selected) and the carried load (ResourceUI, shown while carrying).
//
// A sheep may wander off while its worker walks to it; the walk then ends where the sheep was,
// out of reach, and raises no arrival. The worker then sets off again towards where the sheep is
// now, one path at a time, as any unit follows a target that moved. Once it swings it stays put:
// every swing reaches the sheep wherever it ran.
//
// Cost: one distance and one animation bool per frame; FindMainCastle and FindClosestResource
// scan the castles, trees or sheep of the scene once per delivery. Following a sheep is one path
// search per cell the sheep wanders to while the worker stands out of reach.
#pragma once

#include "Unit/HumanoidUnit.h"
#include "Unit/SiteWorker.h"
#include "Unit/WorkerTask.h"
#include "platform/Object.h"
#include "platform/Sprite.h"

class CastleUnit;
class GoldMinerUnit;
class Node;
class StructureUnit;
namespace cf {
class SceneObject;
class SpriteRenderer;
}  // namespace cf

class WorkerUnit : public HumanoidUnit, public SiteWorker {
public:
    WorkerTask currentTask = WorkerTask::None;
    cf::Ref<cf::SceneObject> TaskUI;
    cf::SpritePtr DefaultIcon;
    cf::SpritePtr BuildIcon;
    cf::SpritePtr ChopIcon;
    cf::SpritePtr KillIcon;
    cf::SpritePtr MiningIcon;
    cf::SpritePtr TransportIcon;
    cf::Ref<cf::SceneObject> ResourceUI;
    cf::SpritePtr WoodIcon;
    int woodCount = 0;
    cf::SpritePtr MeatIcon;
    int meatCount = 0;
    cf::SpritePtr GoldIcon;
    int goldCount = 0;
    cf::SpritePtr CrystalIcon;
    int crystalCount = 0;
    // The mine the worker returns to after each gold delivery.
    cf::Ref<GoldMinerUnit> lastEnteredMiner;
    bool IsTransportGold = false;
    bool IsTransportMeat = false;
    bool IsTransportWood = false;
    // The last trip out of a mine gave crystal instead of gold.
    bool IsDiggedCrystal = false;

    // The only way the task changes; a value outside the enumeration changes nothing.
    void UpdateWorkerTask(WorkerTask task);
    void AssignTarget(Unit* unit) override;
    // Also unregisters from a structure it was registered at; a carrying worker keeps its task.
    void UnassignTarget() override;
    // Takes a load and walks to the nearest finished castle (stays put, carrying, without one).
    // The caller sets the task to Trasporting next.
    void TransportResource(int wood, int meat, int gold, int crystal);
    void ResetAnimation();
    // Animation events of the chop and build clips.
    void UsingAxe();
    void PlayBuildingSound();
    void StartBuildingProcess(StructureUnit* structure);
    // The site finished or fell: idle; a finished one is forgotten too.
    void LeaveSite(bool clearTarget) override;
    void RecordLastEnteredGoldMiner(GoldMinerUnit* mine);

    void SelectedUnit() override;
    void UnselectedUnit() override;
    void Death() override;
    void PlayDeathSound() override;
    void PlaySelectedSound() override;
    void ArriveDestination() override;

    // The picture a task shows on TaskUI; null for a value outside the enumeration.
    cf::SpritePtr IconOf(WorkerTask task) const;
    // The picture shown on ResourceUI now (null while hidden or never set).
    cf::SpritePtr ShownLoad() const;
    cf::SpritePtr ShownTaskIcon() const;

    // Height of the task icon and the load above the worker's feet. The load is held over the
    // head; the worker's health bar (its content's overlay) sits above the load, so a selected
    // carrier still shows what it carries, and the task icon above the bar.
    static constexpr float kTaskIconY = 2.f;
    static constexpr float kLoadY = 0.90625f;

protected:
    void OnCreate() override;
    void Start() override;
    void Update() override;

private:
    void FinishTransportResources();
    CastleUnit* FindMainCastle();
    template <class T>
    void FindClosestResource();
    void ShowResourceIcon();
    void HideResourceUI();
    cf::Routine EnterGoldMinerWithDelay();
    // `task` is the job the follow-up belongs to (Chopping for a tree, Killing for a sheep).
    cf::Routine FindTargetWithDelay(cf::Ref<Unit> unit, WorkerTask task);
    // Sets off again after a sheep that wandered off during the walk (see the top of the file).
    void FollowWanderedSheep();

    // Set on arrival at a tree or a sheep, with the "Chop" pose, and cleared with it.
    bool m_Swinging = false;
    // The sheep's cell when the worker last set off towards it: a sheep it cannot reach from
    // where the walk ended is sought again only once it has wandered to another cell. Grid nodes
    // outlive every walker of their scene; the pointer is only compared.
    const Node* m_SheepCellSought = nullptr;
};
