/*
 * Stores the points of a line and turns them into a polyline when drawn. WorldPoints is the shared
 * step: Draw and WorldBounds both go through it, so the box and the picture agree on where the
 * points are. Nothing is cached, so a moved transform or a changed point shows at the next call.
 */
#include "platform/LineRenderer.h"

#include <algorithm>

#include "platform/SceneObject.h"
#include "platform/RenderContext.h"

namespace cf {

void LineRenderer::SetPositionCount(int count) {
    m_positions.resize(std::max(count, 0));
}

void LineRenderer::SetPosition(int index, Vector3 p) {
    if (index >= 0 && index < positionCount()) m_positions[index] = p;
}

Vector3 LineRenderer::GetPosition(int index) const {
    return index >= 0 && index < positionCount() ? m_positions[index] : Vector3{};
}

void LineRenderer::SetPositions(const std::vector<Vector3>& points) {
    m_positions = points;
}

std::vector<Vector2> LineRenderer::WorldPoints() const {
    std::vector<Vector2> out;
    out.reserve(m_positions.size());
    for (const Vector3& p : m_positions)
        out.push_back(useWorldSpace ? Vector2(p) : Vector2(transform().TransformPoint(p)));
    return out;
}

Rect LineRenderer::WorldBounds() const {
    auto pts = WorldPoints();
    if (pts.empty()) return {0, 0, 0, 0};
    float x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0;
    for (auto& p : pts) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    // Half the wider end covers the stroke on both sides: points (0, 0) and (4, 2) with width 1
    // give {-0.5, -0.5, 5, 3}.
    float pad = std::max(startWidth, endWidth) / 2;
    return {x0 - pad, y0 - pad, x1 - x0 + 2 * pad, y1 - y0 + 2 * pad};
}

void LineRenderer::Draw(RenderContext& ctx) {
    auto pts = WorldPoints();
    const int n = static_cast<int>(pts.size());
    if (n < 2) return;
    // Width and colour run along the length, as a fraction of the whole path.
    std::vector<float> along(n, 0.f);
    // Running length up to each point: (0, 0), (3, 0), (3, 1) give 0, 3, 4, so the middle point
    // has t = 0.75. A loop's closing edge is not counted.
    for (int i = 1; i < n; ++i) along[i] = along[i - 1] + Vector2::Distance(pts[i - 1], pts[i]);
    float total = along[n - 1] > 0 ? along[n - 1] : 1.f;
    std::vector<float> widths(n);
    std::vector<Color> colors(n);
    for (int i = 0; i < n; ++i) {
        // When all points coincide there is no length to divide by, so the index spreads t evenly
        // from 0 to 1.
        float t = along[n - 1] > 0 ? along[i] / total : static_cast<float>(i) / (n - 1);
        widths[i] = startWidth + (endWidth - startWidth) * t;
        colors[i] = Color::Lerp(startColor, endColor, t);
    }
    ctx.DrawPolyline(pts.data(), widths.data(), colors.data(), n, loop && n > 2,
                     EffectiveMaterial().color);
}

}  // namespace cf
