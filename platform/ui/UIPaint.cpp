/*
 * Draws sprites into screen rectangles in three ways: nine-sliced, as a bar, or fitted whole. Bar
 * only picks a border scale from the heights and hands over to Sliced, which cuts source and
 * destination into a matching 3x3 grid. Empty destinations are skipped when slicing, and sprites
 * without a size when fitting.
 */
#include "platform/ui/UIPaint.h"

#include <algorithm>
#include <cmath>

#include "platform/Graphics.h"

namespace cf {

void UIPaint::Sliced(const Sprite& sprite, Rect dst, Color tint, float k) {
    if (!sprite.texture || dst.w <= 0 || dst.h <= 0) return;
    DrawOptions opt;
    opt.tint = tint;
    const SpriteBorder& b = sprite.border;
    if (b.IsZero()) {
        Graphics::DrawSprite(sprite, dst, opt);
        return;
    }
    const Rect& src = sprite.rect;  // texture pixels, top-left origin
    float kx = k, ky = k;
    // Each axis shrinks on its own so opposite borders never overlap: borders of 20 texture pixels
    // at scale 4 need 80, so a width of 60 lowers kx to 3.
    if ((b.left + b.right) * kx > dst.w) kx = dst.w / (b.left + b.right);
    if ((b.top + b.bottom) * ky > dst.h) ky = dst.h / (b.top + b.bottom);
    // Columns and rows of the source (x left to right, y top to bottom) and of the destination
    // (x left to right, y bottom to top).
    const float sx[4] = {src.x, src.x + b.left, src.x + src.w - b.right, src.x + src.w};
    const float sy[4] = {src.y, src.y + b.top, src.y + src.h - b.bottom, src.y + src.h};
    // Piece edges on whole pixels, so neighbouring pieces meet without a seam.
    const float dx[4] = {std::round(dst.x), std::round(dst.x + b.left * kx),
                         std::round(dst.x + dst.w - b.right * kx), std::round(dst.x + dst.w)};
    // Runs from the top edge down, matching sy, so dy[row + 1] is the lower edge of a piece and
    // its y origin.
    const float dy[4] = {std::round(dst.y + dst.h), std::round(dst.y + dst.h - b.top * ky),
                         std::round(dst.y + b.bottom * ky), std::round(dst.y)};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            Rect s{sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]};
            Rect d{dx[col], dy[row + 1], dx[col + 1] - dx[col], dy[row] - dy[row + 1]};
            // Drops pieces with no area, such as those of a zero-width border or a middle squeezed
            // out by the corners.
            if (s.w <= 0 || s.h <= 0 || d.w <= 0 || d.h <= 0) continue;
            Graphics::DrawTexture(*sprite.texture, s, d, opt);
        }
}

void UIPaint::Bar(const SpritePtr& sprite, Rect dst, Color tint) {
    if (!sprite) {
        Graphics::FillRect(dst, tint);
        return;
    }
    float k = sprite->rect.h > 0 ? dst.h / sprite->rect.h : 1.f;
    Sliced(*sprite, dst, tint, k);
}

void UIPaint::Fitted(const Sprite& sprite, Rect dst, Color tint) {
    if (sprite.rect.w <= 0 || sprite.rect.h <= 0) return;
    float aspect = sprite.rect.w / sprite.rect.h;
    float w = dst.w, h = dst.h;
    // A destination wider than the picture limits the height, otherwise the width: a 2:1 sprite in
    // 100x100 becomes 100x50, placed 25 up. The tiny minimum avoids dividing by a zero height.
    if (w / std::max(h, 1e-6f) > aspect)
        w = h * aspect;
    else
        h = w / aspect;
    DrawOptions opt;
    opt.tint = tint;
    Graphics::DrawSprite(sprite, {dst.x + (dst.w - w) * 0.5f, dst.y + (dst.h - h) * 0.5f, w, h},
                         opt);
}

}  // namespace cf
