#include "platform/Graphics.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Input.h"
#include "platform/TextCache.h"

namespace cf {

namespace {
struct Pass {
    SDL_Renderer* renderer = nullptr;
    int w = 0, h = 0;
    std::vector<SDL_Rect> clips;  // SDL coordinates (y down)
};
Pass g_pass;

Uint8 Byte(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}

SDL_Color ToSdl(Color c) {
    return SDL_Color{Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
}

Color Mul(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Screen rect (bottom-left origin) to SDL's top-left origin.
SDL_FRect ToSdl(Rect r) {
    return SDL_FRect{r.x, static_cast<float>(g_pass.h) - r.y - r.h, r.w, r.h};
}

SDL_FPoint ToSdl(Vector2 p) {
    return SDL_FPoint{p.x, static_cast<float>(g_pass.h) - p.y};
}

bool OffTarget(Rect r, float rotation) {
    if (rotation != 0) {
        // A turned rect reaches at most half its diagonal from its centre.
        float d = std::sqrt(r.w * r.w + r.h * r.h);
        r = {r.x + r.w / 2 - d, r.y + r.h / 2 - d, 2 * d, 2 * d};
    }
    return r.x + r.w < 0 || r.y + r.h < 0 || r.x > static_cast<float>(g_pass.w) ||
           r.y > static_cast<float>(g_pass.h);
}

void Blit(SDL_Texture* t, const SDL_Rect& src, Rect dst, Color tint, const DrawOptions& opt,
          bool opaque = false) {
    if (!t || tint.a <= 0) return;
    SDL_SetTextureBlendMode(t, opaque && tint.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(t, Byte(tint.r), Byte(tint.g), Byte(tint.b));
    SDL_SetTextureAlphaMod(t, Byte(tint.a));
    SDL_FRect d = ToSdl(dst);
    int flip = (opt.flipX ? SDL_FLIP_HORIZONTAL : 0) | (opt.flipY ? SDL_FLIP_VERTICAL : 0);
    if (opt.rotation == 0 && flip == 0) {
        SDL_RenderCopyF(g_pass.renderer, t, &src, &d);
        return;
    }
    SDL_FPoint centre{opt.pivot.x * dst.w, (1.f - opt.pivot.y) * dst.h};
    SDL_RenderCopyExF(g_pass.renderer, t, &src, &d, -opt.rotation, &centre,
                      static_cast<SDL_RendererFlip>(flip));
}

SDL_Rect SrcRect(Rect src) {
    return SDL_Rect{static_cast<int>(std::lround(src.x)), static_cast<int>(std::lround(src.y)),
                    static_cast<int>(std::lround(src.w)), static_cast<int>(std::lround(src.h))};
}
void DrawRegion(const Texture& texture, Rect src, Rect dst, const DrawOptions& opt, bool opaque) {
    if (!g_pass.renderer || dst.w == 0 || dst.h == 0 || OffTarget(dst, opt.rotation)) return;
    const Material* m = opt.material;
    Color tint = m ? Mul(opt.tint, m->color) : opt.tint;
    SDL_Rect s = SrcRect(src);
    if (m && m->IsOutline() && m->outlineWidth > 0 && src.w > 0) {
        SDL_Texture* sil = texture.Native(g_pass.renderer, true);
        float px = m->outlineWidth * std::fabs(dst.w) / src.w;
        Color oc = m->outlineColor;
        oc.a *= tint.a;
        static const float dirs[8][2] = {{1, 0},        {-1, 0},       {0, 1},
                                         {0, -1},       {0.7f, 0.7f},  {-0.7f, 0.7f},
                                         {0.7f, -0.7f}, {-0.7f, -0.7f}};
        for (auto& d : dirs)
            Blit(sil, s, Rect{dst.x + d[0] * px, dst.y + d[1] * px, dst.w, dst.h}, oc, opt);
    }
    Blit(texture.Native(g_pass.renderer), s, dst, tint, opt, opaque);
}

}  // namespace

void Graphics::BeginPass(SDL_Renderer* renderer, int w, int h) {
    g_pass = Pass{renderer, w, h, {}};
    if (renderer) SDL_RenderSetClipRect(renderer, nullptr);
}

void Graphics::EndPass() {
    if (g_pass.renderer) SDL_RenderSetClipRect(g_pass.renderer, nullptr);
    g_pass = Pass{};
}

SDL_Renderer* Graphics::passRenderer() {
    return g_pass.renderer;
}
bool Graphics::IsDrawing() {
    return g_pass.renderer != nullptr;
}
int Graphics::targetWidth() {
    return g_pass.renderer ? g_pass.w : Screen::width();
}
int Graphics::targetHeight() {
    return g_pass.renderer ? g_pass.h : Screen::height();
}

void Graphics::DrawTexture(const Texture& texture, Rect src, Rect dst, const DrawOptions& opt) {
    DrawRegion(texture, src, dst, opt, false);
}

void Graphics::DrawSprite(const Sprite& sprite, Rect dst, const DrawOptions& opt) {
    if (!g_pass.renderer || !sprite.texture) return;
    DrawRegion(*sprite.texture, sprite.rect, dst, opt, sprite.opaque);
}

void Graphics::DrawSpriteSliced(const Sprite& sprite, Rect dst, const DrawOptions& opt) {
    if (!g_pass.renderer || !sprite.texture) return;
    const SpriteBorder& b = sprite.border;
    if (b.IsZero() || opt.rotation != 0) {
        DrawSprite(sprite, dst, opt);
        return;
    }
    // Borders shrink together when the rect is smaller than both of them.
    float k = opt.sliceScale;
    if (b.left + b.right > 0) k = std::min(k, dst.w / ((b.left + b.right) * 1.0001f));
    if (b.bottom + b.top > 0) k = std::min(k, dst.h / ((b.bottom + b.top) * 1.0001f));
    const Rect r = sprite.rect;
    // Source columns/rows (texture, y down) and destination columns/rows (screen, y up).
    float sx[4] = {r.x, r.x + b.left, r.x + r.w - b.right, r.x + r.w};
    float sy[4] = {r.y, r.y + b.top, r.y + r.h - b.bottom, r.y + r.h};
    float dx[4] = {dst.x, dst.x + b.left * k, dst.x + dst.w - b.right * k, dst.x + dst.w};
    float dy[4] = {dst.y + dst.h, dst.y + dst.h - b.top * k, dst.y + b.bottom * k, dst.y};
    DrawOptions o = opt;
    o.flipX = o.flipY = false;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            Rect src{sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]};
            Rect d{dx[col], dy[row + 1], dx[col + 1] - dx[col], dy[row] - dy[row + 1]};
            if (src.w <= 0 || src.h <= 0 || d.w <= 0 || d.h <= 0) continue;
            DrawRegion(*sprite.texture, src, d, o, sprite.opaque);
        }
}

void Graphics::FillRect(Rect r, Color c) {
    if (!g_pass.renderer || c.a <= 0 || OffTarget(r, 0)) return;
    SDL_Color s = ToSdl(c);
    SDL_SetRenderDrawBlendMode(g_pass.renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(g_pass.renderer, s.r, s.g, s.b, s.a);
    SDL_FRect f = ToSdl(r);
    SDL_RenderFillRectF(g_pass.renderer, &f);
}

void Graphics::DrawRect(Rect r, Color c, float t) {
    if (!g_pass.renderer) return;
    t = std::min({t, r.w / 2, r.h / 2});
    if (t <= 0) return;
    FillRect({r.x, r.y, r.w, t}, c);
    FillRect({r.x, r.y + r.h - t, r.w, t}, c);
    FillRect({r.x, r.y + t, t, r.h - 2 * t}, c);
    FillRect({r.x + r.w - t, r.y + t, t, r.h - 2 * t}, c);
}

void Graphics::DrawLine(Vector2 a, Vector2 b, Color c, float width) {
    if (!g_pass.renderer || c.a <= 0) return;
    Vector2 d = b - a;
    float len = d.magnitude();
    if (len < 1e-4f) return;
    Vector2 n = Vector2{-d.y, d.x} * (width * 0.5f / len);
    Vertex v[6] = {{a + n, c, {}}, {a - n, c, {}}, {b - n, c, {}},
                   {a + n, c, {}}, {b - n, c, {}}, {b + n, c, {}}};
    DrawTriangles(v, 6, nullptr);
}

void Graphics::DrawTriangles(const Vertex* vertices, int count, const Texture* texture) {
    if (!g_pass.renderer || !vertices || count < 3) return;
    static std::vector<SDL_Vertex> buf;
    buf.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const Vertex& v = vertices[i];
        buf[i] = SDL_Vertex{ToSdl(v.position), ToSdl(v.color), SDL_FPoint{v.uv.x, v.uv.y}};
    }
    SDL_Texture* t = texture ? texture->Native(g_pass.renderer) : nullptr;
    if (t) {
        SDL_SetTextureColorMod(t, 255, 255, 255);
        SDL_SetTextureAlphaMod(t, 255);
    }
    SDL_SetRenderDrawBlendMode(g_pass.renderer, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(g_pass.renderer, t, buf.data(), count - count % 3, nullptr, 0);
}

Vector2 Graphics::MeasureText(const std::string& utf8, int size, float wrapWidth) {
    return TextCache::Get().Measure(utf8, size, wrapWidth);
}

void Graphics::DrawText(const std::string& utf8, Rect area, const TextStyle& style) {
    if (!g_pass.renderer || utf8.empty() || style.color.a <= 0 || style.size <= 0) return;
    TextCache& cache = TextCache::Get();
    // Copy what we need: fetching line textures may evict the layout entry.
    const TextLayout& ref = cache.Layout(utf8, style.size, style.wrap ? area.w : 0);
    const float lineH = ref.lineHeight;
    const float blockH = ref.height();
    std::vector<TextLayout::Line> lines = ref.lines;

    int a = static_cast<int>(style.anchor);
    int col = a % 3, row = a / 3;  // row 0 upper, 1 middle, 2 lower
    float top = row == 0   ? area.y + area.h
                : row == 1 ? area.y + area.h / 2 + blockH / 2
                           : area.y + blockH;
    DrawOptions opt;
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto& line = lines[i];
        float lineTop = top - lineH * static_cast<float>(i);
        if (line.text.empty() || lineTop < 0 || lineTop - lineH > static_cast<float>(g_pass.h))
            continue;
        TexturePtr tex = cache.Line(line.text, style.size);
        if (!tex) continue;
        float w = static_cast<float>(tex->width()), h = static_cast<float>(tex->height());
        float x = col == 0 ? area.x : col == 1 ? area.x + (area.w - w) / 2 : area.x + area.w - w;
        // Whole pixels keep glyphs sharp.
        Rect dst{std::round(x), std::round(lineTop - h), w, h};
        SDL_Rect src{0, 0, tex->width(), tex->height()};
        Blit(tex->Native(g_pass.renderer), src, dst, style.color, opt);
    }
}

void Graphics::PushClip(Rect r) {
    if (!g_pass.renderer) return;
    SDL_FRect f = ToSdl(r);
    SDL_Rect c{static_cast<int>(std::floor(f.x)), static_cast<int>(std::floor(f.y)),
               static_cast<int>(std::ceil(f.x + f.w) - std::floor(f.x)),
               static_cast<int>(std::ceil(f.y + f.h) - std::floor(f.y))};
    if (!g_pass.clips.empty()) {
        SDL_Rect out;
        if (!SDL_IntersectRect(&c, &g_pass.clips.back(), &out)) out = SDL_Rect{0, 0, 0, 0};
        c = out;
    }
    g_pass.clips.push_back(c);
    // An empty SDL clip rect means "no clipping"; a 0x0 clip must hide everything instead.
    if (c.w <= 0 || c.h <= 0) c = SDL_Rect{-2, -2, 1, 1};
    SDL_RenderSetClipRect(g_pass.renderer, &c);
}

void Graphics::PopClip() {
    if (!g_pass.renderer || g_pass.clips.empty()) return;
    g_pass.clips.pop_back();
    if (g_pass.clips.empty()) {
        SDL_RenderSetClipRect(g_pass.renderer, nullptr);
    } else {
        SDL_Rect c = g_pass.clips.back();
        if (c.w <= 0 || c.h <= 0) c = SDL_Rect{-2, -2, 1, 1};
        SDL_RenderSetClipRect(g_pass.renderer, &c);
    }
}

}  // namespace cf
