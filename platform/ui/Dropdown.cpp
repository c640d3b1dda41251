/*
 * Runs a drop-down's selection, its popup list and the painting of both. A click reaches Show,
 * which opens the list and registers with the EventSystem; from then on that system hit-tests the
 * list and calls PickItem, ScrollList or Hide. The list's geometry is recomputed on demand, so
 * hit-testing and drawing agree. Screen y grows upwards here: the first row sits at the top of the
 * list, at the highest y.
 */
#include "platform/ui/Dropdown.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/SceneObject.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UIPaint.h"
#include "platform/ui/UISkin.h"

namespace cf {

namespace {
// Points down, as y grows upwards: two corners on the upper edge, one below. The height is 0.55 of
// the width, so 20 wide gives 11 high, centred in the area.
void DrawArrow(Rect area, Color c) {
    float w = area.w, h = w * 0.55f;
    float cx = area.x + area.w * 0.5f, cy = area.y + area.h * 0.5f;
    Vertex v[3];
    v[0].position = {cx - w * 0.5f, cy + h * 0.5f};
    v[1].position = {cx + w * 0.5f, cy + h * 0.5f};
    v[2].position = {cx, cy - h * 0.5f};
    for (auto& x : v) x.color = c;
    Graphics::DrawTriangles(v, 3);
}
}  // namespace

Dropdown* Dropdown::Create(LayoutRect* parent, const std::string& name,
                           const std::vector<std::string>& options) {
    return AddTo(*LayoutRect::Create(name, parent)->sceneObject(), options);
}

Dropdown* Dropdown::AddTo(SceneObject& obj, const std::vector<std::string>& options) {
    WiringScope wiring;
    auto* rt = LayoutRect::Of(&obj);
    rt->sizeDelta = {360, 70};
    auto* d = rt->sceneObject()->AddComponent<Dropdown>();
    d->sprite = UISkin::Frame("dropdown");
    d->itemSprite = UISkin::Frame("dropdown_item");
    d->listSprite = UISkin::Frame("panel");
    if (!d->sprite) d->color = UISkin::Field;
    if (!d->listSprite) d->listColor = UISkin::Field;
    d->textColor = UISkin::DarkText;
    d->highlightColor = UISkin::FieldHighlight;
    d->AddOptions(options);
    return d;
}

void Dropdown::ClearOptions() {
    m_options.clear();
    m_value = 0;
    m_scroll = 0;
    RefreshLabel();
}

void Dropdown::AddOptions(const std::vector<std::string>& options) {
    m_options.insert(m_options.end(), options.begin(), options.end());
    RefreshLabel();
}

void Dropdown::AddOption(const std::string& option) {
    AddOptions({option});
}

void Dropdown::SetOptionText(int index, const std::string& text) {
    if (index >= 0 && index < static_cast<int>(m_options.size()))
        m_options[static_cast<size_t>(index)] = text;
}

// Returns true only when the selection changed. With three options, 7 clamps to 2. Choosing the
// current index raises nothing but still refreshes the caption, whose text may have been edited in
// place.
bool Dropdown::Set(int index, bool notify) {
    if (m_options.empty()) return false;
    index = std::clamp(index, 0, static_cast<int>(m_options.size()) - 1);
    if (index == m_value) {
        RefreshLabel();
        return false;
    }
    m_value = index;
    RefreshLabel();
    if (notify) onValueChanged.Invoke(m_value);
    return true;
}

void Dropdown::SetValue(int index) {
    Set(index, true);
}
void Dropdown::SetValueQuietly(int index) {
    Set(index, false);
}

void Dropdown::RefreshLabel() {
    if (m_value >= 0 && m_value < static_cast<int>(m_options.size()))
        m_caption = m_options[static_cast<size_t>(m_value)];
    else
        m_caption.clear();
}

int Dropdown::VisibleCount() const {
    return std::min(static_cast<int>(m_options.size()), std::max(1, maxVisibleItems));
}

float Dropdown::ItemPixels() const {
    auto f = rectTransform()->ComputeFrame();
    return itemHeight > 0 ? itemHeight * f.scale.y : f.rect.h;
}

void Dropdown::Show() {
    if (m_expanded || !IsVisible() || m_options.empty()) return;
    m_expanded = true;
    int maxScroll = static_cast<int>(m_options.size()) - VisibleCount();
    // Scrolls just far enough to show the selection in the last row: 10 options, 6 rows and value
    // 7 give 2, showing 2 to 7. Value 3 gives -2, clamped to 0.
    m_scroll = std::clamp(m_value - VisibleCount() + 1, 0, std::max(0, maxScroll));
    EventSystem::Get()->SetOpenDropdown(this);
}

// The EventSystem keeps its reference to this drop-down; openDropdown filters it out by the
// cleared flag.
void Dropdown::Hide() {
    m_expanded = false;
}

Rect Dropdown::ListRect() const {
    Rect r = screenRect();
    float h = ItemPixels() * static_cast<float>(VisibleCount());
    Rect list{r.x, r.y - h, r.w, h};
    float screenH = static_cast<float>(Screen::height());
    // With r.y 100, r.h 70 and h 420, the list would start at -320; 100 + 70 + 420 fits a 1080
    // screen, so it starts at 170 instead.
    if (list.y < 0 && r.y + r.h + h <= screenH) list.y = r.y + r.h;  // no room below: open upwards
    if (list.y < 0) list.y = 0;
    return list;
}

bool Dropdown::ListContains(Vector2 p) const {
    return m_expanded && ListRect().Contains(p);
}

int Dropdown::ItemAt(Vector2 p) const {
    if (!ListContains(p)) return -1;
    Rect list = ListRect();
    float ih = ItemPixels();
    if (ih <= 0) return -1;
    // Rows count down from the top edge. A list at y 100, 420 high with 70-pixel rows, has its top
    // at 520, so p.y 380 falls in row 2.
    int row = static_cast<int>(std::floor((list.y + list.h - p.y) / ih));
    // The exact bottom edge divides to one row too many (420 / 70 = 6), which the clamp pulls back
    // to 5.
    row = std::clamp(row, 0, VisibleCount() - 1);
    int index = m_scroll + row;
    return index < static_cast<int>(m_options.size()) ? index : -1;
}

// Closes before selecting, so a handler of onValueChanged finds the list closed and can open it
// again.
void Dropdown::PickItem(int index) {
    Hide();
    SetValue(index);
}

void Dropdown::ScrollList(float steps) {
    int maxScroll = std::max(0, static_cast<int>(m_options.size()) - VisibleCount());
    int delta = steps > 0 ? -1 : (steps < 0 ? 1 : 0);
    // Fractional steps still move at least one row: 0.3 moves one, 2.6 moves three. Zero steps
    // move nothing because delta is already 0.
    delta *= std::max(1, static_cast<int>(std::lround(std::fabs(steps))));
    m_scroll = std::clamp(m_scroll + delta, 0, maxScroll);
}

// Only opens. A press while the list is open is taken by EventSystem::Begin without a press
// target, so pressing the drop-down again closes it and no click follows to reopen it.
void Dropdown::OnPointerClick(const PointerEvent& e) {
    (void)e;
    if (interactable && IsVisible()) Show();
}

void Dropdown::OnDraw(const Rect& rect, Vector2 scale) {
    float dim = interactable ? 1.f : 0.6f;
    Color tint{color.r * dim, color.g * dim, color.b * dim, color.a};
    UIPaint::Bar(sprite, rect, tint);
    float pad = 18.f * scale.x;
    float arrowW = std::min(rect.h * 0.36f, 26.f * scale.x);
    // The arrow width is the scaled right border minus one pad: 60 of a 70-high sprite drawn 70
    // high, with pad 18, leaves 42, and the text then ends one pad before the border.
    if (sprite && sprite->rect.h > 0) {
        // The frame carries its own arrow in its right border.
        arrowW = sprite->border.right * rect.h / sprite->rect.h - pad;
    } else {
        Graphics::DrawRect(rect, UISkin::Edge, std::max(1.f, 2.f * scale.y));
        DrawArrow({rect.x + rect.w - pad - arrowW, rect.y, arrowW, rect.h}, textColor);
    }
    TextStyle style;
    style.size = std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize) * scale.y)));
    style.color = textColor;
    style.anchor = TextAlign::MiddleLeft;
    Rect text{rect.x + pad, rect.y, rect.w - pad * 3 - arrowW, rect.h};
    Graphics::PushClip(text);
    Graphics::DrawText(m_caption, text, style);
    Graphics::PopClip();
}

void Dropdown::DrawList() {
    if (!m_expanded) return;
    auto f = rectTransform()->ComputeFrame();
    Vector2 scale = f.scale;
    Rect list = ListRect();
    float ih = ItemPixels();
    float pad = 18.f * scale.x;
    if (listSprite)
        UIPaint::Sliced(*listSprite, list, listColor, 2.f * scale.y);
    else
        Graphics::FillRect(list, listColor);
    Graphics::PushClip(list);
    bool mouse = Input::fingerCount() == 0;
    int hover = mouse ? ItemAt(Vector2(Input::pointerPosition())) : -1;
    TextStyle style;
    style.size = std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize) * scale.y)));
    style.color = textColor;
    style.anchor = TextAlign::MiddleLeft;
    for (int row = 0; row < VisibleCount(); ++row) {
        int index = m_scroll + row;
        if (index >= static_cast<int>(m_options.size())) break;
        Rect item{list.x, list.y + list.h - ih * static_cast<float>(row + 1), list.w, ih};
        if (itemSprite) UIPaint::Bar(itemSprite, item, Color::White());
        if (index == m_value) Graphics::FillRect(item, highlightColor);
        if (index == hover && index != m_value) Graphics::FillRect(item, {1, 1, 1, 0.35f});
        if (index == m_value)
            Graphics::FillRect({item.x, item.y, std::max(3.f, 6.f * scale.x), item.h},
                               UISkin::Check);
        Graphics::DrawText(m_options[static_cast<size_t>(index)],
                           {item.x + pad, item.y, item.w - pad * 2, item.h}, style);
        if (row > 0 && !itemSprite)
            Graphics::FillRect({item.x + pad * 0.5f, item.y + item.h - 1, item.w - pad, 1},
                               {0, 0, 0, 0.15f});
    }
    if (static_cast<int>(m_options.size()) > VisibleCount()) {
        float n = static_cast<float>(m_options.size());
        float barH = list.h * static_cast<float>(VisibleCount()) / n;
        // Bar length and offset are shares of all options. With 10 options, 6 visible and 420
        // pixels the bar is 252 long; scroll 4, the maximum, puts it at the bottom.
        float barY = list.y + list.h - barH - list.h * static_cast<float>(m_scroll) / n;
        Graphics::FillRect({list.x + list.w - 6.f * scale.x, barY, 4.f * scale.x, barH},
                           {0, 0, 0, 0.35f});
    }
    Graphics::PopClip();
    Graphics::DrawRect(list, UISkin::Edge, std::max(1.f, 2.f * scale.y));
}

}  // namespace cf
