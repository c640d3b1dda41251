/*
 * Pays passive gold on a timer and keeps the building area around castles up to date.
 * UpdateBehaviour decides when a payment is due and ProduceGold carries it out, while Start and
 * Death paint and wipe the square through PlaceTile. The tile layer is shared by the castles and
 * does not record who painted a cell, so wiping one square can damage a neighbour's and has to be
 * followed by a repaint.
 */
#include "Unit/CastleUnit.h"

#include "Manager/AudioManager.h"
#include "Manager/EventCenter.h"
#include "Manager/ResourcePopUp.h"
#include "Manager/TilemapManager.h"
#include "PathFinding/Node.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/Tween.h"
#include "platform/WorldText.h"

using namespace cf;

void CastleUnit::Start() {
    StructureUnit::Start();
    CheckTimer = Time::time();
    // Painting asks only for the tag and a living castle, so the area appears at Start without
    // waiting for IsCompleted.
    if (tag() == "BlueUnit" && !IsDead) PlaceTile(transform(), placementTile);
    ProductionTimer = Time::time();
}

void CastleUnit::UpdateBehaviour() {
    StructureUnit::UpdateBehaviour();
    // The timer is restarted only when a payment is made. A castle that was unfinished for longer
    // than ProductionFrequency therefore pays on its first update after completion.
    if (Time::time() - ProductionTimer < ProductionFrequency) return;
    if (tag() != "BlueUnit" || !IsCompleted || IsDead) return;
    ProductionTimer = Time::time();
    ProduceGold();
}

void CastleUnit::ProduceGold() {
    // With a base of 10, an addition of 5 and a count of 2, the tick yields 10 + 2 * 5 = 20.
    const int amount = BaseProductionAmount + FindCastleCount() * AddProductionAmount;
    const Vector3 start = transform().position() + Vector3(0, 1, 0);
    SceneObject* popup = Clone(goldImagePrefab, start);
    EventCenter::Instance().EventTrigger("GoldProduction", amount);
    BounceEffect();
    if (popup) {
        if (auto* label = popup->FindInChildren<WorldText>())
            label->text = ResourcePopUp::Text(amount);
        // The callback runs when the rise ends, and the pop-up may be gone by then. The Ref tests
        // empty in that case, where a raw pointer would dangle.
        Ref<SceneObject> ref(popup);
        MoveTo(popup->transform(), start + Vector3(0, kPopUpRise, 0), kPopUpTime)
            ->WithEase(Ease::Linear)
            ->WhenDone([ref] {
                if (ref) Destroy(ref.get());
            });
    }
    GameManager* gm = Manager();
    // The total is raised before the event fires, so listeners that read GoldAmount see the new
    // value.
    gm->GoldAmount += amount;
    gm->onResourcesChanged.Invoke();
    AudioManager::Get()->PlaySFX(kProductionSound);
}

// ---- The building area ------------------------------------------------------------------------

void CastleUnit::PlaceTile(const Transform& castle, const TilePtr& tile) {
    TilemapManager* tm = TilemapManager::Get();
    if (!tm || !tm->BuildingAreaTilemap) return;
    Node* node = tm->FindNode(castle.position());
    if (!node) return;
    Tilemap& area = *tm->BuildingAreaTilemap;
    // For a castle on cell (20, 5) this covers x from 12 to 28 and y from -3 to 13, both ends
    // included.
    for (int i = -kAreaReach; i <= kAreaReach; ++i)
        for (int j = -kAreaReach; j <= kAreaReach; ++j)
            area.SetTile({node->ButtomX + i, node->ButtomY + j, 0}, tile);
}

void CastleUnit::SetTile(const Transform& castle) {
    PlaceTile(castle, placementTile);
}

void CastleUnit::ClearTile() {
    // The wipe must come before the repaint. Done afterwards, it would cut holes into the squares
    // that overlap this one.
    PlaceTile(transform(), nullptr);
    // Each survivor paints its own tile: an opponent castle, which has none, must not wipe the
    // commander's area with an empty one.
    for (const Ref<Unit>& u : Manager()->RegisteredUnits) {
        auto* castle = dynamic_cast<CastleUnit*>(u.get());
        if (!castle || castle == this || castle->IsDead || castle->tag() != "BlueUnit") continue;
        castle->SetTile(castle->transform());
    }
}

void CastleUnit::Death() {
    StructureUnit::Death();
    ClearTile();
}
