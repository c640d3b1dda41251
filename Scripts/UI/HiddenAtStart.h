// Base of the HUD parts that are hidden until a caller shows them (the action bar and the cost
// panels): the object hides itself when the component first runs, unless a caller already
// showed or hid it by then. A placement opened in the HUD's first frame, before it ever ran,
// keeps what it was given instead of losing it to the start-up hiding.
#pragma once

#include "platform/Component.h"

class HiddenAtStart : public cf::Component {
protected:
    // Shows or hides this object; the choice stands over the start-up hiding.
    void SetShown(bool shown);
    void Start() override;

private:
    bool m_ShownOrHiddenByCaller = false;
};
