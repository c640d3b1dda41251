// A title and a hint line across the top of the screen, on a dark band. Scales with the window
// height from a 1080-pixel reference. A stand-in until the real HUD and menus exist.
#pragma once

#include <string>

#include "platform/Renderer.h"

class TitleBanner : public cf::Renderer {
public:
    TitleBanner() { sortingLayerName = "UI"; }

    std::string title;
    std::string hint;

    bool ScreenSpace() const override { return true; }
    void Draw(cf::RenderContext& ctx) override;
};
