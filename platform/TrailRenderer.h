// A fading ribbon behind a moving object. Each frame (after animation) it records the object's
// position when it has moved at least minVertexDistance; points older than `time` seconds of game
// time drop off. Width and colour run from startWidth/startColor at the object to
// endWidth/endColor at the oldest point. Enabling the renderer (an object taken from a pool)
// clears old points, so a reused object never draws a streak from where it was before.
#pragma once

#include <vector>

#include "platform/Math.h"
#include "platform/Renderer.h"

namespace cf {

class TrailRenderer : public Renderer {
public:
    float time = 0.5f;  // seconds a point lives
    float startWidth = 0.1f;
    float endWidth = 0.f;
    Color startColor = Color::White();
    Color endColor{1, 1, 1, 0};
    float minVertexDistance = 0.05f;
    bool emitting = true;

    void Clear() { m_points.clear(); }
    int positionCount() const { return static_cast<int>(m_points.size()); }

    void Draw(RenderContext& ctx) override;
    Rect WorldBounds() const override;

protected:
    void OnEnable() override { Clear(); }
    void AfterUpdate() override;

private:
    struct Point {
        Vector2 position;
        double born;
    };
    std::vector<Point> m_points;  // oldest first
};

}  // namespace cf
