// A polyline of world points with a width and colour that run from start to end, optionally
// closed into a loop. Widths are world units. Positions are world space unless useWorldSpace is
// false (then they are local to the object's transform).
#pragma once

#include <vector>

#include "platform/Math.h"
#include "platform/Renderer.h"

namespace cf {

class LineRenderer : public Renderer {
public:
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor = Color::White();
    Color endColor = Color::White();
    bool loop = false;
    bool useWorldSpace = true;

    int positionCount() const { return static_cast<int>(m_positions.size()); }
    // Growing adds points at the origin; shrinking drops the last ones.
    void SetPositionCount(int count);
    // Out-of-range indexes are ignored (reads answer the origin).
    void SetPosition(int index, Vector3 p);
    Vector3 GetPosition(int index) const;
    void SetPositions(const std::vector<Vector3>& points);
    const std::vector<Vector3>& positions() const { return m_positions; }
    void SetWidth(float w) { startWidth = endWidth = w; }
    void SetColors(Color start, Color end) {
        startColor = start;
        endColor = end;
    }

    void Draw(RenderContext& ctx) override;
    Rect WorldBounds() const override;

    // The world points drawn (positions, transformed when local).
    std::vector<Vector2> WorldPoints() const;

private:
    std::vector<Vector3> m_positions;
};

}  // namespace cf
