#include "Unit/AI.h"

#include <optional>

#include "Manager/TilemapManager.h"
#include "PathFinding/Node.h"
#include "Unit/HumanoidUnit.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"

using namespace cf;

namespace {
Vector3 MoveTowards(Vector3 from, Vector3 to, float maxStep) {
    Vector3 d = to - from;
    float distance = d.magnitude();
    if (distance <= maxStep || distance == 0.f) return to;
    return from + d / distance * maxStep;
}

Vector3 CentreOf(const Node* node) {
    return {node->CenterX, node->CenterY, 0.f};
}

// A diagonal first step from a point off the centre of `own` runs through one of the two cells
// beside the corner it heads for, not through the corner itself. That cell, or none.
std::optional<IntVec3> CellCutOnTheWay(Vector3 from, const Node& own, const Node& next) {
    const float stepX = next.CenterX - own.CenterX, stepY = next.CenterY - own.CenterY;
    if (next.ButtomX == own.ButtomX || next.ButtomY == own.ButtomY) return std::nullopt;
    // How far the point stands towards the next cell, along each axis, in steps.
    const float u = (from.x - own.CenterX) / stepX, v = (from.y - own.CenterY) / stepY;
    if (u > v) return IntVec3{next.ButtomX, own.ButtomY, 0};
    if (v > u) return IntVec3{own.ButtomX, next.ButtomY, 0};
    return std::nullopt;
}
}  // namespace

HumanoidUnit* AI::unit() const {
    return GetComponent<HumanoidUnit>();
}

TilemapManager* AI::Tilemap() {
    if (!m_TilemapManager) m_TilemapManager = TilemapManager::Get();
    return m_TilemapManager.get();
}

void AI::OnCreate() {
    m_TilemapManager = TilemapManager::Get();
    m_CurrentPath.clear();
}

void AI::Start() {
    m_TargetPosition = transform().position();
}

bool AI::IsPathVaild() const {
    return !m_CurrentPath.empty() && m_CurrentNodeIndex >= 0 &&
           m_CurrentNodeIndex < static_cast<int>(m_CurrentPath.size());
}

void AI::ClearPath() {
    m_TargetPosition = transform().position();
    m_CurrentPath = {};
    m_CurrentNodeIndex = 0;
    m_ArriveWithoutPath = false;
}

void AI::RegisterDestination(Vector3 destination) {
    m_TargetPosition = destination;
    TilemapManager* tilemap = Tilemap();
    if (!tilemap) return;
    // A destination outside the grid has no cell, which never equals a path cell.
    if (!m_CurrentPath.empty()) {
        Node* cell = tilemap->FindNode(destination);
        if (cell && cell == m_CurrentPath.back()) return;
    }
    ClearPath();
    std::vector<Node*> path = tilemap->FindPath(transform().position(), destination);
    if (!path.empty()) {
        KeepFirstStepDry(*tilemap, path);
        m_CurrentPath = std::move(path);
        m_CurrentNodeIndex = 0;
        return;
    }
    // No step brings it nearer: when its target is within reach already, it has arrived.
    HumanoidUnit* walker = unit();
    if (walker && !walker->IsDead && !m_RaisingPathlessArrival && walker->HasRegisteredTarget() &&
        walker->CanReachTarget())
        m_ArriveWithoutPath = true;
}

void AI::ArriveWithoutPath(HumanoidUnit& walker) {
    m_ArriveWithoutPath = false;
    // The target may have died or moved off since the order.
    if (!walker.HasRegisteredTarget() || !walker.CanReachTarget()) return;
    m_RaisingPathlessArrival = true;
    walker.onArrivedDestination.Invoke();
    m_RaisingPathlessArrival = false;
}

void AI::KeepFirstStepDry(TilemapManager& tilemap, std::vector<Node*>& path) const {
    const Vector3 from = transform().position();
    Node* own = tilemap.FindNode(from);
    if (!own || !own->IsWalkable || path.front() == own) return;
    const std::optional<IntVec3> cut = CellCutOnTheWay(from, *own, *path.front());
    if (cut && tilemap.IsUnderWaterTile(*cut)) path.insert(path.begin(), own);
}

void AI::Update() {
    HumanoidUnit* walker = unit();
    if (!walker || walker->IsDead) return;
    if (m_ArriveWithoutPath) {
        ArriveWithoutPath(*walker);
        return;
    }
    if (!IsPathVaild()) return;
    Vector3 target = CentreOf(m_CurrentPath[m_CurrentNodeIndex]);
    m_TargetPosition = target;
    Vector3 position = MoveTowards(transform().position(), target, moveSpeed * Time::deltaTime());
    transform().SetPosition(position);
    if (Vector3::Distance(position, target) >= kArriveDistance) return;

    ++m_CurrentNodeIndex;
    if (m_CurrentNodeIndex < static_cast<int>(m_CurrentPath.size())) {
        walker->FlipController(Vector2(CentreOf(m_CurrentPath[m_CurrentNodeIndex])));
        return;
    }
    // The path is cleared before arrival is raised: a listener that walks on after a target
    // that moved must keep the path it asks for.
    bool arrived = walker->HasRegisteredTarget() && walker->CanReachTarget();
    ClearPath();
    if (arrived) walker->onArrivedDestination.Invoke();
}
