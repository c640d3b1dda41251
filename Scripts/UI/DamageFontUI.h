// A floating number over a unit that was hit, burned or healed: a pooled world text that pops
// up, rises and fades in three seconds, then goes back to the pool. Newer numbers draw over
// older ones through one shared sorting counter, so nothing searches for the topmost.
//
// A melee makes hundreds of numbers a second, and each stays out three seconds though the
// out-back curve has faded it to nothing (alpha under 1/10000) after 1.1 s. A new number takes
// the oldest one already faded that far, so the copies out are about what shows in 1.1 s,
// not in 3 s, and a burst of hits takes few fresh ones from the pool.
#pragma once

#include <deque>
#include <memory>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace cf {
class Tween;
class WorldText;
}  // namespace cf

class DamageFontUI : public cf::Component {
public:
    // The drawing order the next number gets; shared by all numbers, runs 0..1000 and wraps.
    static int SortingOrder;
    // Game seconds after its pop-up from which a number shows nothing.
    static constexpr float kInvisibleAfter = 1.1f;

    // The oldest number out that already shows nothing, for the caller to set anew; none when
    // every number out is still visible (take one from the pool then).
    static cf::SceneObject* FadedNumber();
    // Numbers popped up and not handed back yet.
    static size_t OutCount();

    cf::WorldText* DamageFont() const;

    // Shows `value` at `fontSize` in `color`, scattered up to `xOffset` sideways and one to two
    // units above `startPos`, and starts the pop-up.
    void SetFontValue(int value, int fontSize, cf::Vector2 startPos, cf::Color color,
                      float xOffset);

protected:
    void OnDestroy() override;

private:
    void PopupFont();
    void ReturnToPool();
    void StopShowing();

    // Showing numbers, oldest pop-up first.
    static std::deque<cf::Ref<DamageFontUI>> s_showing;
    std::weak_ptr<cf::Tween> m_popup;
    bool m_showing = false;
    float m_shownAt = 0;
};
