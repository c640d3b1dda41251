// Sandbox aid: draws the rest of a walker's found path, from its feet through the centres of
// the cells still ahead, so a still picture shows where each unit is going.
#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace cf {
class LineRenderer;
}

class PathTrail : public cf::Component {
public:
    cf::Color color{1, 1, 1, 0.8f};

protected:
    void OnCreate() override;
    void AfterUpdate() override;
    void OnDestroy() override;

private:
    cf::Ref<cf::LineRenderer> m_Line;
};
