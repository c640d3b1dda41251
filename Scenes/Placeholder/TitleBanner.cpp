/*
 * Draws back to front: band, gold line, title shadow, title, hint, with sizes scaled by the target
 * height.
 */
#include "Scenes/Placeholder/TitleBanner.h"

#include "platform/Graphics.h"
#include "platform/RenderContext.h"

using namespace cf;

void TitleBanner::Draw(RenderContext& ctx) {
    const float w = static_cast<float>(ctx.targetWidth());
    const float h = static_cast<float>(ctx.targetHeight());
    // A target 540 pixels high gives 0.5, so the title is 36 pixels.
    const float k = h / 1080.f;
    const int titlePx = static_cast<int>(72 * k);
    const int hintPx = static_cast<int>(30 * k);
    const float band = 170 * k;
    // Y runs upward, so h - band is the band's lower edge.
    Graphics::FillRect({0, h - band, w, band}, {0.05f, 0.06f, 0.1f, 0.62f});
    Graphics::FillRect({0, h - band - 3 * k, w, 3 * k}, {0.85f, 0.68f, 0.3f, 0.9f});
    // A soft shadow under the title keeps it readable over bright grass.
    TextStyle shadow{titlePx, {0, 0, 0, 0.6f}, TextAlign::UpperCenter, false};
    // The rect is 3 * k shorter, which drops the top-aligned shadow below the title.
    Graphics::DrawText(title, {3 * k, h - band, w, band - 16 * k - 3 * k}, shadow);
    TextStyle ts{titlePx, {1.f, 0.88f, 0.55f, 1}, TextAlign::UpperCenter, false};
    Graphics::DrawText(title, {0, h - band, w, band - 16 * k}, ts);
    TextStyle hs{hintPx, {0.92f, 0.94f, 1.f, 0.95f}, TextAlign::LowerCenter, false};
    Graphics::DrawText(hint, {0, h - band + 18 * k, w, band}, hs);
}
