// The click marker dropped where the player ordered units to go or to attack: it grows and
// shrinks along ScaleCurve over its age and removes itself after ExistWindow seconds. Many are
// made per order (one per ordered unit), so it does nothing but scale.
//
// The template comes from Content/objects/pointer.json:
//   { "name": "Pointer", "animator": "click_marker", "sortingLayer": "Effects", "sortingOrder": 60,
//     "scale": [sx, sy], "ExistWindow": seconds, "ScaleCurve": [[time, factor], ...] }
#pragma once

#include <string>

#include "platform/AnimationCurve.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Recipe.h"

class Pointer : public cf::Component {
public:
    // Seconds the marker lives.
    float ExistWindow = 0.f;
    // Scale factor over the marker's age.
    cf::AnimationCurve ScaleCurve;
    float Timer = 0.f;
    // The scale the marker started with; the curve multiplies it.
    cf::Vector3 m_Scale;

    // Reads Content/objects/pointer.json. On a fault: null, and `error` is one line
    // "Content/objects/pointer.json: <key>: <what is wrong>".
    static cf::RecipePtr LoadTemplate(std::string* error);

protected:
    void Start() override;
    void Update() override;
};
