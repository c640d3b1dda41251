/*
 * Turns a building action into an unfinished site: clones the template, makes sure the clone
 * carries a structure, and only then sets the foundation picture and attaches the order.
 */
#include "ZarnUtils/BuildingProcess.h"

#include "Unit/StructureUnit.h"
#include "platform/SceneObject.h"
#include "platform/SpriteRenderer.h"

using namespace cf;

StructureUnit* BuildingProcess::Place(const BuildingActionSOPtr& action, Vector3 position) {
    if (!action || !action->StructurePrefab()) return nullptr;
    SceneObject* copy = action->StructurePrefab()->Clone(position);
    auto* structure = copy ? copy->GetComponent<StructureUnit>() : nullptr;
    if (!structure) {
        // A copy without a structure could hold no order, so it is removed again.
        if (copy) Destroy(copy);
        return nullptr;
    }
    if (auto* r = copy->FindInChildren<SpriteRenderer>(true))
        r->sprite = action->FoundationSprite();
    // A site is not finished, whatever its template says.
    structure->IsCompleted = false;
    structure->ProcessValue = 0.f;
    structure->AssignBuildingProcess(std::make_shared<BuildingProcess>(action));
    return structure;
}
