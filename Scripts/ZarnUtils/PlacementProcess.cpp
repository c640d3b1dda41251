/*
 * Works out which cells a building would cover and asks the tilemap manager about each. In the
 * commander's form Update first paints the footprint at the outline and then moves the outline, so
 * the paint follows one frame behind; the final test therefore recomputes the cells from the
 * outline. The enemy's form goes straight to CanPlaceBuilding with a position. The last footprint
 * is kept in m_HighlightedArea, which also serves as the list of tiles to erase, so it must be
 * cleared from the layer before it is replaced.
 */
#include "ZarnUtils/PlacementProcess.h"

#include <cmath>

#include "Manager/TilemapManager.h"
#include "ZarnUtils/ZarnUtils.h"
#include "platform/Resources.h"
#include "platform/SceneObject.h"
#include "platform/Tilemap.h"

using namespace cf;

namespace {
constexpr const char* kPlacementTile = "Image/PlacementTile";
constexpr Color kPlaceable{0, 1, 0, 1};
constexpr Color kBlocked{1, 0, 0, 1};
}  // namespace

// The footprint starts as an empty list, not as an absent one: Update paints only when a list is
// present, so without it the first paint would never come.
PlacementProcess::PlacementProcess(BuildingActionSOPtr action, TilemapManager* tilemapManager)
    : m_PlacementOutline(SceneObject::Create("Placement Outline")),
      m_BuildingAction(std::move(action)),
      m_TilemapManager(tilemapManager),
      m_HighlightedArea(std::vector<IntVec3>{}) {
    // Loaded once up front so a missing picture shows at the start, not on every repaint.
    if (Resources::LoadSprite(kPlacementTile)) m_PlacementTile = MakeTile(kPlacementTile);
}

PlacementProcess::PlacementProcess(BuildingActionSOPtr action, TilemapManager* tilemapManager,
                                   bool /*_IsEnemyAI*/)
    : m_BuildingAction(std::move(action)),
      m_TilemapManager(tilemapManager),
      m_HighlightedArea(std::vector<IntVec3>{}) {}

PlacementProcess::~PlacementProcess() {
    // Every way out of a placement takes its outline and paint with it.
    if (m_PlacementOutline) ClearupPlacement();
}

// For size 3 by 2, offset (-1, 0) and point (4, 2) the first cell is (3, 2) and the footprint runs
// to (5, 3). Cell (4, 3) has i = 1 and j = 1 and is stored at 1 + 1 * 3 = 4. A size of zero or
// less gives no cells.
std::vector<IntVec3> PlacementProcess::Footprint(const BuildingActionSO& action, Vector3 o) {
    const IntVec3 size = action.BuildingSize();
    const IntVec3 offset = action.BuildingOffset();
    // Truncation toward zero, not floor: a point left of or below the origin shifts by one.
    const int x0 = static_cast<int>(std::trunc(o.x + static_cast<float>(offset.x)));
    const int y0 = static_cast<int>(std::trunc(o.y + static_cast<float>(offset.y)));
    std::vector<IntVec3> cells;
    if (size.x <= 0 || size.y <= 0) return cells;
    cells.resize(static_cast<size_t>(size.x) * static_cast<size_t>(size.y));
    for (int j = 0; j < size.y; ++j)
        for (int i = 0; i < size.x; ++i)
            cells[static_cast<size_t>(i + j * size.x)] = IntVec3{x0 + i, y0 + j, 0};
    return cells;
}

// Floors, so -0.5 goes to cell -1, where Footprint's truncation would give 0. The two agree for
// the outline, whose snapped coordinates are already whole numbers.
IntVec3 PlacementProcess::SnapToGrid(Vector3 p) {
    return IntVec3{static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)), 0};
}

void PlacementProcess::Update() {
    const Vector3 q = ZarnUtils::GetPlacementPosition();
    // Over the interface nothing is repainted or moved, so the last paint stays as it is.
    if (ZarnUtils::IsPointerOverUIElement()) return;
    // Painted where the outline was before this frame's move.
    if (m_HighlightedArea && m_PlacementOutline)
        HighlightArea(m_PlacementOutline->transform().position());
    // A point at the origin counts as no pointer. The limit applies to the squared length, so it
    // means closer than 0.00001 units.
    if (q.sqrMagnitude() < 1e-10f) return;
    MoveOutline(q);
}

void PlacementProcess::MoveOutline(Vector3 world) {
    const IntVec3 cell = SnapToGrid(world);
    if (m_PlacementOutline)
        m_PlacementOutline->transform().SetPosition(
            Vector3(static_cast<float>(cell.x), static_cast<float>(cell.y), 0.f));
}

void PlacementProcess::HighlightArea(Vector3 o) {
    // Must come before InitiaizeGrid, which overwrites the list of painted cells; the old tiles
    // would otherwise stay on the layer.
    ClearHighlightArea();
    InitiaizeGrid(o);
    Tilemap* layer = m_TilemapManager ? m_TilemapManager->PlacementTilemap.get() : nullptr;
    if (!layer || !m_PlacementTile) return;
    for (const IntVec3& cell : *m_HighlightedArea) {
        layer->SetTile(cell, m_PlacementTile);
        layer->SetTileFlags(cell, TileFlags::None);
        layer->SetColor(cell, m_TilemapManager->CanPlaceBuinding(cell) ? kPlaceable : kBlocked);
    }
}

void PlacementProcess::ClearHighlightArea() {
    if (m_HighlightedArea && m_TilemapManager && m_TilemapManager->PlacementTilemap) {
        // Only when painted: a test placement never put tiles down.
        if (m_PlacementTile)
            for (const IntVec3& cell : *m_HighlightedArea)
                m_TilemapManager->PlacementTilemap->ClearTile(cell);
    }
    // Leaves the footprint absent. After ClearupPlacement this stops Update from painting;
    // HighlightArea fills it again straight away.
    m_HighlightedArea.reset();
}

void PlacementProcess::InitiaizeGrid(Vector3 o) {
    m_HighlightedArea = m_BuildingAction ? Footprint(*m_BuildingAction, o) : std::vector<IntVec3>{};
}

// An absent footprint passes as well. Without a tilemap manager no cell can be asked about, so
// only an empty footprint passes.
bool PlacementProcess::IsPlacementValid() const {
    if (!m_HighlightedArea) return true;
    if (!m_TilemapManager) return m_HighlightedArea->empty();
    for (const IntVec3& cell : *m_HighlightedArea)
        if (!m_TilemapManager->CanPlaceBuinding(cell)) return false;
    return true;
}

void PlacementProcess::ClearupPlacement() {
    if (m_PlacementOutline) Destroy(m_PlacementOutline.get());
    // Emptied so that the destructor does not clean up a second time.
    m_PlacementOutline.reset();
    ClearHighlightArea();
}

bool PlacementProcess::CanPlaceBuilding(Vector3* position) {
    Vector3 unused;
    Vector3& out = position ? *position : unused;
    // Zeroed first, so every false return below leaves (0, 0, 0) with the caller. A null pointer
    // is accepted and the result goes to a local.
    out = Vector3{};
    // Tested where the outline is now, not where the footprint was last painted: a placement
    // confirmed before its first paint would otherwise pass with no cell looked at.
    if (!m_PlacementOutline || !m_TilemapManager || !m_BuildingAction) return false;
    const Vector3 at = m_PlacementOutline->transform().position();
    const std::vector<IntVec3> cells = Footprint(*m_BuildingAction, at);
    // A building without cells is refused here, although IsPlacementValid lets an empty footprint
    // pass.
    if (cells.empty()) return false;
    for (const IntVec3& cell : cells)
        if (!m_TilemapManager->CanPlaceBuinding(cell)) return false;
    out = at;
    return true;
}

bool PlacementProcess::CanPlaceBuilding(Vector3 position) {
    // Always leaves a list, possibly empty, so the loop below may read it unchecked. It stores the
    // cells without painting them.
    InitiaizeGrid(position);
    if (!m_TilemapManager) return false;
    for (const IntVec3& cell : *m_HighlightedArea)
        if (m_TilemapManager->IsPlaceOverUnreachbleArea(cell)) return false;
    return true;
}
