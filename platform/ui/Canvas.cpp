/*
 * Sizes a canvas to the screen and walks its object tree, once to draw and once to find what lies
 * under a point. Both walks compute each child's frame from its parent's and go in the same order,
 * so reversing the raycast's hits puts the topmost first. A nested canvas is left out of its
 * parent's walk, because it registers itself and is listed and sorted on its own.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/Engine.h"
#include "platform/SceneObject.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UIElement.h"

namespace cf {

namespace {

// An empty `a` means no clip yet, which differs from a clip of zero size. Spans 0..100 and
// 120..150 do not meet: x0 is 120, x1 is 100, and the width is held at 0 instead of -20.
std::optional<Rect> Intersect(const std::optional<Rect>& a, const Rect& b) {
    if (!a) return b;
    float x0 = std::max(a->x, b.x), y0 = std::max(a->y, b.y);
    float x1 = std::min(a->x + a->w, b.x + b.w), y1 = std::min(a->y + a->h, b.y + b.h);
    return Rect{x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// An object without a LayoutRect hands its parent's frame on unchanged, so plain grouping objects
// do not disturb layout.
LayoutRect::Frame ChildFrame(SceneObject* g, const LayoutRect::Frame& parent) {
    if (auto* rt = g->GetComponent<LayoutRect>()) return rt->ComputeFrameIn(parent);
    return parent;
}

// Paints a node's own elements, then its children, then the elements' over-children pass. The clip
// is pushed after the first pass, so it cuts the children and the last pass but not the node's own
// background. An invisible element neither draws nor clips, yet its children are still visited.
void DrawNode(SceneObject* g, const LayoutRect::Frame& f, std::vector<Dropdown*>& overlays) {
    std::vector<UIElement*> elements;
    bool clips = false;
    for (auto& c : g->components())
        if (auto* e = dynamic_cast<UIElement*>(c.get()); e && e->IsVisible()) {
            elements.push_back(e);
            clips = clips || e->ClipsChildren();
        }
    for (auto* e : elements) {
        e->OnDraw(f.rect, f.scale);
        if (auto* d = dynamic_cast<Dropdown*>(e); d && d->IsExpanded()) overlays.push_back(d);
    }
    if (clips) Graphics::PushClip(f.rect);
    for (SceneObject* child : g->children()) {
        if (!child->activeFlag() || child->GetComponent<Canvas>()) continue;
        DrawNode(child, ChildFrame(child, f), overlays);
    }
    for (auto* e : elements) e->OnDrawOverChildren(f.rect, f.scale);
    if (clips) Graphics::PopClip();
}

// Collects hits back to front. A node's own elements are tested against the clip inherited from
// above; the node's own clip applies only to its children, as in drawing.
void RaycastNode(SceneObject* g, const LayoutRect::Frame& f, const std::optional<Rect>& clip,
                 Vector2 p, std::vector<UIElement*>& hits) {
    bool inClip = !clip || clip->Contains(p);
    bool clips = false;
    for (auto& c : g->components())
        if (auto* e = dynamic_cast<UIElement*>(c.get()); e && e->IsVisible()) {
            if (inClip && e->raycastTarget && e->HitTest(f.rect, p)) hits.push_back(e);
            clips = clips || e->ClipsChildren();
        }
    std::optional<Rect> childClip = clips ? Intersect(clip, f.rect) : clip;
    // Nothing under a clip that misses the point can be hit.
    if (childClip && !childClip->Contains(p)) return;
    for (SceneObject* child : g->children()) {
        if (!child->activeFlag() || child->GetComponent<Canvas>()) continue;
        RaycastNode(child, ChildFrame(child, f), childClip, p, hits);
    }
}

}  // namespace

Canvas* Canvas::Create(const std::string& name) {
    WiringScope wiring;
    auto* rt = LayoutRect::Create(name, static_cast<Transform*>(nullptr));
    auto* canvas = rt->sceneObject()->AddComponent<Canvas>();
    return canvas;
}

float Canvas::ScaleFor(int w, int h, Vector2 reference, float match) {
    if (w <= 0 || h <= 0 || reference.x <= 0 || reference.y <= 0) return 1.f;
    float lw = std::log2(static_cast<float>(w) / reference.x);
    float lh = std::log2(static_cast<float>(h) / reference.y);
    float m = MathUtil::Clamp01(match);
    // Blending logarithms treats doubling and halving as equal and opposite. At twice the
    // reference width, half its height and match 0.5, the logs 1 and -1 average to 0 and the scale
    // is 1, where a plain average would give 1.25.
    return std::exp2(lw + (lh - lw) * m);
}

float Canvas::scaleFactor() const {
    return ScaleFor(Screen::width(), Screen::height(), referenceResolution, matchWidthOrHeight);
}

Vector2 Canvas::size() const {
    float s = scaleFactor();
    return {static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
}

// The root rectangle is in screen pixels, with the scale carried beside it, whereas size() gives
// canvas units: 1920 pixels at scale 2 are 960 units.
LayoutRect::Frame Canvas::frame() const {
    float s = scaleFactor();
    return {{0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())},
            {s, s}};
}

// Every canvas that ever woke; destroyed ones read as gone and are dropped on the next query.
// Kept here rather than found by type so a raycast does not walk every component of the scene.
static std::vector<Ref<Canvas>>& Registry() {
    static std::vector<Ref<Canvas>> canvases;
    return canvases;
}

void Canvas::OnCreate() {
    LayoutRect::Of(sceneObject());
    EventSystem::Get();
    Registry().emplace_back(this);
}

std::vector<Canvas*> Canvas::AllInDrawOrder() {
    auto& reg = Registry();
    // Must run before the loop below, which dereferences every entry. Inactive canvases stay
    // registered and are merely left out of the result.
    std::erase_if(reg, [](const Ref<Canvas>& r) { return !r; });
    std::vector<Canvas*> all;
    for (auto& r : reg)
        if (r->isActiveAndEnabled()) all.push_back(r.get());
    std::stable_sort(all.begin(), all.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingLayerIndex() != b->sortingLayerIndex())
            return a->sortingLayerIndex() < b->sortingLayerIndex();
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        // The instance ID settles ties, so equal canvases keep the same order from frame to frame.
        return a->GetInstanceID() < b->GetInstanceID();
    });
    return all;
}

void Canvas::Raycast(Vector2 point, std::vector<UIElement*>& out) const {
    std::vector<UIElement*> hits;
    RaycastNode(sceneObject(), frame(), std::nullopt, point, hits);
    // Appends without clearing `out`, so a caller gathering from several canvases must go from the
    // topmost canvas down to keep the list front to back.
    out.insert(out.end(), hits.rbegin(), hits.rend());
}

void Canvas::Draw(RenderContext& ctx) {
    (void)ctx;
    std::vector<Dropdown*> overlays;
    DrawNode(sceneObject(), frame(), overlays);
    // Open lists wait until the whole tree is drawn and its clips are popped, so later siblings
    // cannot cover them and a clipping ancestor cannot cut them.
    for (auto* d : overlays) d->DrawList();
}

}  // namespace cf
