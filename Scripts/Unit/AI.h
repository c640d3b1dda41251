// Walks its unit along a path of grid cells found by the tile-map manager's search, one cell
// centre after another, and reports arrival when the walk towards a live target ends within
// reach. Repeated orders to the same cell keep the path already being walked. An order that
// finds no step to take while the live target is already within reach arrives without walking:
// a worker beside a site whose own cells are blocked gets no path there, yet it is there.
//
// Cost: a path search only when an order's cell differs from the last cell of the current path;
// each frame one move towards the current cell centre.
#pragma once

#include <vector>

#include "Unit/FindPathType.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"

class HumanoidUnit;
class Node;
class TilemapManager;

class AI : public cf::Component {
public:
    // World units per second.
    float moveSpeed = 0.f;
    // The point being walked to (the centre of the current path cell).
    cf::Vector3 m_TargetPosition;
    cf::Ref<TilemapManager> m_TilemapManager;
    // Grid nodes live as long as the grid, which outlives every walker of its scene.
    std::vector<Node*> m_CurrentPath;
    int m_CurrentNodeIndex = 0;
    FindPathType currentType = FindPathType::A_Star;

    HumanoidUnit* unit() const;

    // Starts walking to `destination`, or keeps the current walk when it ends in the same cell.
    void RegisterDestination(cf::Vector3 destination);
    void ClearPath();
    bool IsPathVaild() const;
    void SwitchFindWayType(FindPathType type) { currentType = type; }

    // Arrival within this distance of a cell centre moves on to the next cell.
    static constexpr float kArriveDistance = 0.1f;

    // Whether an order without a path has left an arrival to raise at the next frame step.
    bool IsArrivalPending() const { return m_ArriveWithoutPath; }

protected:
    void OnCreate() override;
    void Start() override;
    void Update() override;

private:
    TilemapManager* Tilemap();
    // Walkers go from cell centre to cell centre, and a diagonal step between two centres only
    // touches the corner between the cells beside it, which may be water. A walk that starts
    // off its cell's centre with a diagonal step would cut through one of those cells: when that
    // one is water, the walk goes by its own cell's centre first.
    void KeepFirstStepDry(TilemapManager& tilemap, std::vector<Node*>& path) const;
    // Raises arrival, as a finished walk does, for an order that had nothing to walk.
    void ArriveWithoutPath(HumanoidUnit& walker);

    // Raised at the next frame step rather than inside the order: callers set the unit's task
    // after the order (target first, then task), and arrival must see that task.
    bool m_ArriveWithoutPath = false;
    // Set while such an arrival runs. A listener that orders the unit on from the same spot
    // (a target just out of attack reach) gets no second one, or it would arrive every frame.
    bool m_RaisingPathlessArrival = false;
};
