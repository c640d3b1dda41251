// A drop-down: a list of option texts, `value` the selected index, shown as a caption with an
// arrow. A click opens the list over the rest of the canvas (below the drop-down, or above it when
// there is no room); a press on an item picks it on release and closes the list; a press
// anywhere else only closes it (see EventSystem). The list shows up to maxVisibleItems rows and
// scrolls with the wheel.
//
// Value rules: SetValue clamps to 0 .. options - 1 and raises onValueChanged(value) only when
// the selection changes; with no options it does nothing. ClearOptions empties the list and
// resets the value to 0 without raising anything. The caption shows the option of the value as
// of the last change (RefreshLabel updates it after options were edited in place).
#pragma once

#include <string>
#include <vector>

#include "platform/SceneObject.h"
#include "platform/Math.h"
#include "platform/Sprite.h"
#include "platform/ui/UIElement.h"
#include "platform/ui/UIEvent.h"

namespace cf {

class Dropdown : public UIElement {
public:
    UIEvent<int> onValueChanged;
    bool interactable = true;
    int fontSize = 32;
    int maxVisibleItems = 6;
    float itemHeight = 0;  // canvas units; 0: as tall as the drop-down
    SpritePtr sprite, listSprite, itemSprite;
    Color color{1, 1, 1, 1}, listColor{1, 1, 1, 1}, highlightColor = {0.72f, 0.83f, 0.98f, 0.75f};
    Color textColor{0.13f, 0.11f, 0.09f, 1};

    // A new drop-down under `parent` (360x70 canvas units) holding `options`.
    static Dropdown* Create(LayoutRect* parent, const std::string& name,
                            const std::vector<std::string>& options = {});
    // The same on an existing object (object templates build their root this way).
    static Dropdown* AddTo(SceneObject& obj, const std::vector<std::string>& options = {});

    const std::vector<std::string>& options() const { return m_options; }
    void ClearOptions();
    void AddOptions(const std::vector<std::string>& options);
    void AddOption(const std::string& option);
    // Replaces one option's text in place (call RefreshLabel to show it in the caption).
    void SetOptionText(int index, const std::string& text);

    int value() const { return m_value; }
    void SetValue(int index);
    void SetValueQuietly(int index);
    void RefreshLabel();
    const std::string& captionText() const { return m_caption; }

    // Opening makes this the one open drop-down (another open one closes).
    void Show();
    void Hide();
    bool IsExpanded() const { return m_expanded; }

    // The open list, in screen pixels.
    Rect ListRect() const;
    bool ListContains(Vector2 screenPoint) const;
    // Index of the option under the point in the open list, or -1.
    int ItemAt(Vector2 screenPoint) const;
    // Closes the list, then selects `index` (raising onValueChanged when it changes).
    void PickItem(int index);
    // Scrolls the open list by wheel steps (positive: towards the first option).
    void ScrollList(float steps);
    int firstShownItem() const { return m_scroll; }
    // Render pass: the open list, drawn after the rest of the canvas.
    void DrawList();

    bool HandlesPress() const override { return true; }
    void OnPointerClick(const PointerEvent& e) override;
    void OnDraw(const Rect& rect, Vector2 scale) override;

protected:
    void OnDisable() override { m_expanded = false; }

private:
    int VisibleCount() const;
    float ItemPixels() const;
    bool Set(int index, bool notify);

    std::vector<std::string> m_options;
    int m_value = 0;
    std::string m_caption;
    bool m_expanded = false;
    int m_scroll = 0;
};

}  // namespace cf
