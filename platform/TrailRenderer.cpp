/*
 * Keeps a list of timed positions and draws it as a tapering line. AfterUpdate drops expired
 * points and records new ones, and Draw and WorldBounds read what it left. Ages follow the game
 * clock, so the trail stops fading while the time scale is 0.
 */
#include "platform/TrailRenderer.h"

#include <algorithm>

#include "platform/SceneObject.h"
#include "platform/RenderContext.h"
#include "platform/Time.h"

namespace cf {

void TrailRenderer::AfterUpdate() {
    const double now = Time::time();
    // Points are in order of birth, so the first one young enough ends the expired run. This comes
    // before the emitting check so that a stopped trail still fades out.
    auto old = std::find_if(m_points.begin(), m_points.end(),
                            [&](const Point& p) { return now - p.born < time; });
    m_points.erase(m_points.begin(), old);
    if (!emitting) return;
    Vector2 here = transform().position();
    if (m_points.empty() || Vector2::Distance(m_points.back().position, here) >= minVertexDistance)
        m_points.push_back({here, now});
}

Rect TrailRenderer::WorldBounds() const {
    Vector2 p = transform().position();
    float x0 = p.x, x1 = p.x, y0 = p.y, y1 = p.y;
    for (auto& q : m_points) {
        x0 = std::min(x0, q.position.x), x1 = std::max(x1, q.position.x);
        y0 = std::min(y0, q.position.y), y1 = std::max(y1, q.position.y);
    }
    float pad = std::max(startWidth, endWidth) / 2;
    return {x0 - pad, y0 - pad, x1 - x0 + 2 * pad, y1 - y0 + 2 * pad};
}

void TrailRenderer::Draw(RenderContext& ctx) {
    if (m_points.empty() || time <= 0) return;
    const double now = Time::time();
    std::vector<Vector2> pts;
    std::vector<float> widths;
    std::vector<Color> colors;
    auto add = [&](Vector2 p, double born) {
        // With time = 0.5, a point 0.25 s old has age 0.5, and the default widths 0.1 and 0 then
        // give 0.05.
        float age = std::clamp(static_cast<float>((now - born) / time), 0.f, 1.f);
        pts.push_back(p);
        widths.push_back(startWidth + (endWidth - startWidth) * age);
        colors.push_back(Color::Lerp(startColor, endColor, age));
    };
    for (auto& p : m_points) add(p.position, p.born);
    // The head follows the object between recorded points.
    Vector2 head = transform().position();
    if (emitting && Vector2::Distance(head, m_points.back().position) > 1e-4f) add(head, now);
    ctx.DrawPolyline(pts.data(), widths.data(), colors.data(), static_cast<int>(pts.size()), false,
                     EffectiveMaterial().color);
}

}  // namespace cf
