// A construction order: which building action a site was placed for. The site's structure keeps
// the order (StructureUnit::m_BuildingProcess) until it is complete, and takes its finished
// picture from the order's action.
//
// Cost: one shared pointer per site; placing clones the action's template once.
#pragma once

#include <memory>

#include "Actions/BuildingActionSO.h"
#include "platform/Math.h"

class StructureUnit;

class BuildingProcess {
public:
    explicit BuildingProcess(BuildingActionSOPtr action) : m_BuildingAction(std::move(action)) {}

    const BuildingActionSOPtr& BuildingAction() const { return m_BuildingAction; }

    // Puts a site on the map: a copy of the action's structure template at `position`, showing
    // the foundation picture, with a new order attached. Returns the copy's structure; null
    // (nothing placed) when the action has no template or the template makes no structure.
    static StructureUnit* Place(const BuildingActionSOPtr& action, cf::Vector3 position);

private:
    BuildingActionSOPtr m_BuildingAction;
};

using BuildingProcessPtr = std::shared_ptr<const BuildingProcess>;
