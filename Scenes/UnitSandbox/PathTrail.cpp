/*
 * Keeps a line in step with the path held by the AI on the same object. OnCreate makes the line on
 * a separate object, AfterUpdate refills its points from the current path, and OnDestroy removes
 * that object.
 */
#include "Scenes/UnitSandbox/PathTrail.h"

#include <vector>

#include "PathFinding/Node.h"
#include "Unit/AI.h"
#include "platform/SceneObject.h"
#include "platform/LineRenderer.h"

using namespace cf;

void PathTrail::OnCreate() {
    // Its own root, so the line is neither mirrored with the unit nor found among its parts.
    SceneObject* g = SceneObject::Create(sceneObject()->name() + " path");
    auto* line = g->AddComponent<LineRenderer>();
    line->sortingLayerName = "Ground";
    line->sortingOrder = 10;
    line->SetWidth(0.07f);
    m_Line = line;
}

void PathTrail::AfterUpdate() {
    LineRenderer* line = m_Line.get();
    if (!line) return;
    line->SetColors(color, color);
    std::vector<Vector3> points;
    AI* ai = GetComponent<AI>();
    if (ai && ai->IsPathVaild()) {
        points.push_back(transform().position());
        // Starts at the node now being walked to, leaving out those already passed.
        for (size_t i = static_cast<size_t>(ai->m_CurrentNodeIndex); i < ai->m_CurrentPath.size();
             ++i)
            points.push_back({ai->m_CurrentPath[i]->CenterX, ai->m_CurrentPath[i]->CenterY, 0});
    }
    // Also set when there is no valid path: the empty list wipes the old line.
    line->SetPositions(points);
}

void PathTrail::OnDestroy() {
    // The line's object is not a child of the unit, so it has to be removed by hand.
    if (m_Line) Destroy(m_Line->sceneObject());
}
