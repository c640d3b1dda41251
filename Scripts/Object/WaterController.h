// A water area: a unit drowns at once when its feet (its position, the point its grid cell is
// read from) come into the area ("In Water" in the log), with no number and no experience for
// anyone. The area needs a trigger collider on its object.
//
// The trigger meets a unit's whole body, which rises about a cell above its feet and reaches a
// little to each side: a unit on the shore just below or beside the water touches the area
// without stepping in. A body that enters with its feet outside is watched instead, once per
// physics step, until its feet come in (a push or a pull carried it into the water) or it no
// longer reaches the area.
//
// Cost: nothing while no body touches the area; then one point test per touching unit per
// physics step.
#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Routine.h"

class Unit;

class WaterController : public cf::Component {
public:
    void OnAreaEnter(cf::Collider* other) override;
    // Whether a unit whose feet stand at `feet` is in this water.
    bool Covers(cf::Vector3 feet) const;

private:
    cf::Routine Watch(cf::Ref<Unit> unit, cf::Ref<cf::Collider> body);
    bool Reaches(const cf::Collider& body) const;
    static void Drown(Unit& unit);

    std::vector<cf::Ref<Unit>> m_Watched;
};
