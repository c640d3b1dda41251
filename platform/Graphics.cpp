#include "platform/Graphics.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Input.h"
#include "platform/LineAtlas.h"
#include "platform/TextCache.h"

namespace cf {

namespace {
// Textured quads waiting to be sent, in batches of one texture, each sent as one geometry call
// (blended when any of its quads is; a quad drawn without blending is wholly opaque, and blending
// it changes none of its pixels). A quad joins the latest batch of its texture when it overlaps no
// quad queued after that batch (those are drawn later, so only pictures that do not cover each
// other change places); otherwise it opens a batch of its own. Pixels come out as in the order of
// the calls: wherever two quads overlap, they are drawn in that order. Any other draw sends every
// batch first, in order.
struct QuadBatch {
    SDL_Texture* texture = nullptr;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    std::vector<SDL_FRect> boxes;  // screen bounds of its draws, for the overlap test
    // The edges of all of them together: a quad clear of these is clear of every box, and the
    // boxes need not be looked at one by one.
    float left = 0, top = 0, right = 0, bottom = 0;
    int quads = 0;

    void AddBox(const SDL_FRect& box) {
        const bool first = boxes.empty();
        boxes.push_back(box);
        left = first ? box.x : std::min(left, box.x);
        top = first ? box.y : std::min(top, box.y);
        right = first ? box.x + box.w : std::max(right, box.x + box.w);
        bottom = first ? box.y + box.h : std::max(bottom, box.y + box.h);
    }
    // Overlap (below) with any box could be true. Each box's far edge is at most `right` or
    // `bottom` as the same sum, so adding the margin keeps the order: nothing overlapped is missed.
    bool MayCover(const SDL_FRect& a) const {
        return !boxes.empty() && a.x < right + 1 && left < a.x + a.w + 1 && a.y < bottom + 1 &&
               top < a.y + a.h + 1;
    }
};
// Bounds the overlap test: batches open at once, and quads looked past to join one.
constexpr std::size_t kOpenBatches = 24;
constexpr int kLookPast = 384;

struct Batches {
    std::vector<QuadBatch> open;  // the first `count` are in use, in drawing order
    std::size_t count = 0;
};

struct Pass {
    SDL_Renderer* renderer = nullptr;
    int w = 0, h = 0;
    std::vector<SDL_Rect> clips;  // SDL coordinates (y down)
    // SDL's software renderer turns geometry back into one copy per quad, and its copies
    // sample exactly as they always did, so there every picture stays a copy.
    bool software = false;
    SDL_Surface* pixels = nullptr;  // the software renderer's target, when known (ARGB8888)
};
Pass g_pass;
Batches g_batches;
Graphics::PassCalls g_calls;
// Text lines for window renderers (the software one copies each line itself).
LineAtlas g_lines;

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

void FlushBatch() {
    for (std::size_t i = 0; i < g_batches.count; ++i) {
        QuadBatch& b = g_batches.open[i];
        if (!b.vertices.empty()) {
            ++g_calls.batches;
            g_calls.quads += b.quads;
            // Plain triangles take the renderer's blend mode, textured ones their texture's.
            if (b.texture)
                SDL_SetTextureBlendMode(b.texture, b.blend);
            else
                SDL_SetRenderDrawBlendMode(g_pass.renderer, b.blend);
            SDL_RenderGeometry(g_pass.renderer, b.texture, b.vertices.data(),
                               static_cast<int>(b.vertices.size()), b.indices.data(),
                               static_cast<int>(b.indices.size()));
        }
        b.vertices.clear();
        b.indices.clear();
        b.boxes.clear();
        b.quads = 0;
    }
    g_batches.count = 0;
}

bool Overlap(const SDL_FRect& a, const SDL_FRect& b) {
    // A pixel of margin: quads that only touch may share a pixel column after rounding.
    return a.x < b.x + b.w + 1 && b.x < a.x + a.w + 1 && a.y < b.y + b.h + 1 && b.y < a.y + a.h + 1;
}

// The batch a quad with these bounds joins: the latest one of its texture and blend mode when
// nothing queued after it lies under the quad, else a new one at the end.
QuadBatch& BatchFor(SDL_Texture* t, SDL_BlendMode blend, const SDL_FRect& box) {
    int lookedPast = 0;
    for (std::size_t i = g_batches.count; i-- > 0;) {
        QuadBatch& b = g_batches.open[i];
        // An opaque picture blended looks the same as copied, so the two kinds share batches.
        if (b.texture == t) {
            if (blend == SDL_BLENDMODE_BLEND) b.blend = blend;
            return b;
        }
        lookedPast += static_cast<int>(b.boxes.size());
        if (lookedPast > kLookPast) break;
        bool covered = false;
        if (b.MayCover(box))
            for (const SDL_FRect& other : b.boxes)
                if (Overlap(box, other)) {
                    covered = true;
                    break;
                }
        if (covered) break;
    }
    if (g_batches.count == kOpenBatches) FlushBatch();
    if (g_batches.open.size() == g_batches.count) g_batches.open.emplace_back();
    QuadBatch& b = g_batches.open[g_batches.count++];
    b.texture = t;
    b.blend = blend;
    return b;
}

// One picture as a quad of the batch: tint as the corners' colour, flips as swapped texture
// coordinates, the turn (degrees clockwise on screen, about `centre` in the rect) applied to the
// corners, as SDL's own turned copy does.
// `shown`, when given, is the part of `src` that is not transparent: an unturned quad then
// counts only that part (and a texel round it, for filtering) in the overlap test.
// `box`, when given, is the overlap test's bounds worked out by the caller.
void QueueQuad(SDL_Texture* t, SDL_BlendMode blend, const SDL_Rect& src, const SDL_FRect& d,
               SDL_Color colour, double angle, SDL_FPoint centre, bool flipX, bool flipY,
               const SDL_Rect* shown = nullptr, const SDL_FRect* givenBox = nullptr,
               SDL_FRect* boxOut = nullptr) {
    int tw = 0, th = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
    if (tw <= 0 || th <= 0) return;
    float u0 = static_cast<float>(src.x) / static_cast<float>(tw);
    float u1 = static_cast<float>(src.x + src.w) / static_cast<float>(tw);
    float v0 = static_cast<float>(src.y) / static_cast<float>(th);
    float v1 = static_cast<float>(src.y + src.h) / static_cast<float>(th);
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);
    // Corners relative to the centre: top-left, top-right, bottom-right, bottom-left.
    const float xs[4] = {-centre.x, d.w - centre.x, d.w - centre.x, -centre.x};
    const float ys[4] = {-centre.y, -centre.y, d.h - centre.y, d.h - centre.y};
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    float c = 1, s = 0;
    if (angle != 0) {
        const double rad = angle * (3.14159265358979323846 / 180.0);
        c = static_cast<float>(std::cos(rad));
        s = static_cast<float>(std::sin(rad));
    }
    const float ox = d.x + centre.x, oy = d.y + centre.y;
    SDL_FPoint corners[4];
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int i = 0; i < 4; ++i) {
        corners[i] = SDL_FPoint{ox + c * xs[i] - s * ys[i], oy + s * xs[i] + c * ys[i]};
        x0 = i == 0 ? corners[i].x : std::min(x0, corners[i].x);
        x1 = i == 0 ? corners[i].x : std::max(x1, corners[i].x);
        y0 = i == 0 ? corners[i].y : std::min(y0, corners[i].y);
        y1 = i == 0 ? corners[i].y : std::max(y1, corners[i].y);
    }
    SDL_FRect box{x0, y0, x1 - x0, y1 - y0};
    if (shown && angle == 0 && src.w > 0 && src.h > 0) {
        float a0 = static_cast<float>(shown->x - src.x - 1) / static_cast<float>(src.w);
        float a1 = static_cast<float>(shown->x + shown->w - src.x + 1) / static_cast<float>(src.w);
        float b0 = static_cast<float>(shown->y - src.y - 1) / static_cast<float>(src.h);
        float b1 = static_cast<float>(shown->y + shown->h - src.y + 1) / static_cast<float>(src.h);
        if (flipX) std::tie(a0, a1) = std::pair(1 - a1, 1 - a0);
        if (flipY) std::tie(b0, b1) = std::pair(1 - b1, 1 - b0);
        a0 = std::max(a0, 0.f), a1 = std::min(a1, 1.f);
        b0 = std::max(b0, 0.f), b1 = std::min(b1, 1.f);
        box = shown->w > 0 && shown->h > 0
                  ? SDL_FRect{d.x + a0 * d.w, d.y + b0 * d.h, (a1 - a0) * d.w, (b1 - b0) * d.h}
                  : SDL_FRect{-1e9f, -1e9f, 0, 0};
    }
    if (givenBox) box = *givenBox;
    if (boxOut) {
        *boxOut = box;
        return;
    }
    QuadBatch& batch = BatchFor(t, blend, box);
    const int base = static_cast<int>(batch.vertices.size());
    for (int i = 0; i < 4; ++i)
        batch.vertices.push_back(SDL_Vertex{corners[i], colour, SDL_FPoint{us[i], vs[i]}});
    batch.AddBox(box);
    ++batch.quads;
    // Split as SDL splits its own copies (a strip: top-left, top-right, bottom-left, then
    // bottom-right), so texels at the diagonal interpolate to the same values.
    for (int k : {0, 1, 3, 1, 3, 2}) batch.indices.push_back(base + k);
}

// Narrowing a software copy to the part of its picture that is not transparent, leaving every
// drawn pixel exactly as it was. SDL's scaled copy gives output pixel j of a row the texel
// (inc / 2 + j * inc) >> 16, inc = (texels << 16) / pixels, so a narrower copy keeps the picture
// only when its own steps land on the same texels; the search below checks that step by step.
struct Span {
    int pixelStart = 0, pixels = 0;  // kept output pixels
    int texelStart = 0, texels = 0;  // the narrower copy's texels
    bool narrowed = false;
    bool empty = false;  // no output pixel shows a visible texel
};

int SampleAt(int64_t inc, int j) {
    return static_cast<int>((inc / 2 + j * inc) >> 16);
}

Span FindSpan(int texels, int pixels, int visible0, int visible1) {
    Span out{0, pixels, 0, texels, false, false};
    if (texels == pixels) {  // a plain copy: texel j for pixel j
        int a = std::max(visible0, 0), b = std::min(visible1, texels);
        if (a >= b) return out.empty = true, out;
        return Span{a, b - a, a, b - a, a > 0 || b < texels, false};
    }
    const int64_t inc = (int64_t{texels} << 16) / pixels;
    int j0 = 0, j1 = pixels;
    while (j0 < pixels && SampleAt(inc, j0) < visible0) ++j0;
    while (j1 > j0 && SampleAt(inc, j1 - 1) >= visible1) --j1;
    if (j0 >= j1) return out.empty = true, out;
    if (j0 == 0 && j1 == pixels) return out;
    const int t0 = SampleAt(inc, j0), n = j1 - j0;
    for (int len = SampleAt(inc, j1 - 1) - t0 + 1; t0 + len <= texels; ++len) {
        const int64_t inc2 = (int64_t{len} << 16) / n;
        int k = 0;
        while (k < n && t0 + SampleAt(inc2, k) == SampleAt(inc, j0 + k)) ++k;
        if (k == n) return Span{j0, n, t0, len, true, false};
    }
    return out;
}

// FindSpan, remembered: a frame asks the same few questions thousands of times.
const Span& CachedSpan(int texels, int pixels, int visible0, int visible1) {
    static std::unordered_map<uint64_t, Span> cache;
    const uint64_t key = (uint64_t(uint16_t(texels)) << 48) | (uint64_t(uint16_t(pixels)) << 32) |
                         (uint64_t(uint16_t(visible0)) << 16) | uint64_t(uint16_t(visible1));
    auto it = cache.find(key);
    if (it == cache.end()) {
        if (cache.size() > 65536) cache.clear();  // bounded: sizes change with the zoom
        it = cache.emplace(key, FindSpan(texels, pixels, visible0, visible1)).first;
    }
    return it->second;
}

// Applies the span of one axis; false when nothing visible is drawn along it.
bool Narrow(int& src, int& srcLen, float& dst, float& dstLen, int visible, int visibleLen) {
    const int pixels = static_cast<int>(dstLen);
    if (pixels <= 0 || srcLen <= 0 || srcLen > 0xffff || pixels > 0xffff) return true;
    const Span& span = CachedSpan(srcLen, pixels, visible - src, visible - src + visibleLen);
    if (span.empty) return false;
    if (!span.narrowed) return true;
    src += span.texelStart;
    srcLen = span.texels;
    dst += static_cast<float>(span.pixelStart);
    dstLen = static_cast<float>(span.pixels);
    return true;
}

// SDL's scaled copy (texels picked as above; colour and alpha modulated; when blending, the
// colour multiplied by alpha, then dst = src + (255 - a) * dst / 255 per channel, alpha
// included), done here with the same integer steps so the pixels are the same, but skipping
// texels that end up fully transparent, which leave the target as it was: most of a unit's
// frame. SDL's general path converts and dispatches per pixel and is several times slower.
// The texels a software copy reads: the packed visible part of the picture; texels outside it
// are transparent.
struct TexelSource {
    const uint8_t* rgba;
    int x, y, w, h;  // bounds of the packed part, texture pixels
};

template <bool kBlend, bool kSilhouette>
void ScaledRows(const TexelSource& from, SDL_Surface* to, const int* texelOffsets, int incy,
                int srcY, const SDL_Rect& d, SDL_Color mod) {
    const uint32_t mr = mod.r, mg = mod.g, mb = mod.b, ma = mod.a;
    const bool plainColour = mr == 255 && mg == 255 && mb == 255;
    uint32_t posy = static_cast<uint32_t>(incy / 2);
    for (int row = 0; row < d.h; ++row, posy += static_cast<uint32_t>(incy)) {
        const int y = srcY + static_cast<int>(posy >> 16) - from.y;
        if (y < 0 || y >= from.h) continue;  // a transparent row
        const uint8_t* srow = from.rgba + static_cast<size_t>(y) * from.w * 4;
        auto* drow = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(to->pixels) +
                                                 (d.y + row) * to->pitch) +
                     d.x;
        for (int col = 0; col < d.w; ++col) {
            if (texelOffsets[col] < 0) continue;          // a transparent column
            const uint8_t* p = srow + texelOffsets[col];  // R, G, B, A
            const uint32_t a = ma == 255 ? p[3] : p[3] * ma / 255;
            if (kBlend && a == 0) continue;
            uint32_t r = kSilhouette ? 255 : p[0], g = kSilhouette ? 255 : p[1],
                     b = kSilhouette ? 255 : p[2];
            if (!plainColour) r = r * mr / 255, g = g * mg / 255, b = b * mb / 255;
            // Opaque, or an opaque copy: the pixel is replaced.
            if (!kBlend || a == 255) {
                drow[col] = (a << 24) | (r << 16) | (g << 8) | b;
                continue;
            }
            r = r * a / 255, g = g * a / 255, b = b * a / 255;
            const uint32_t q = drow[col], k = 255 - a;
            const uint32_t da = a + k * (q >> 24) / 255;
            const uint32_t dr = r + k * ((q >> 16) & 0xff) / 255;
            const uint32_t dg = g + k * ((q >> 8) & 0xff) / 255;
            const uint32_t db = b + k * (q & 0xff) / 255;
            drow[col] = (da << 24) | (dr << 16) | (dg << 8) | db;
        }
    }
}

// SDL's scaled copy (texels picked as above; colour and alpha modulated; when blending, the
// colour multiplied by alpha, then dst = src + (255 - a) * dst / 255 per channel, alpha
// included), done here with the same integer steps so the pixels are the same, but skipping
// texels that end up fully transparent, which leave the target as it was: most of a unit's
// frame. SDL's general path converts and dispatches per pixel and is several times slower.
// `region` is the picture's rect in the texture (unmirrored), `s` the copy's source rect (in
// the mirrored texture's coordinates when mirrored).
void ScaledCopy(const Texture& texture, bool silhouette, bool mirrored, bool blend,
                const SDL_Rect& region, const SDL_Rect& s, const SDL_Rect& d, SDL_Color mod) {
    TexelSource from{};
    if (blend) {
        const Texture::Visible& v = texture.VisiblePart({region.x, region.y, region.w, region.h});
        from = {v.rgba.data(), v.bounds.x, v.bounds.y, v.bounds.w, v.bounds.h};
    } else {  // opaque: the sheet itself
        const SDL_Surface* p = texture.pixels();
        from = {static_cast<const uint8_t*>(p->pixels), 0, 0, p->pitch / 4, p->h};
    }
    if (from.w <= 0 || from.h <= 0) return;
    static std::vector<int> offsets;
    offsets.resize(static_cast<size_t>(d.w));
    const int incx = (s.w << 16) / d.w, incy = (s.h << 16) / d.h;
    uint32_t posx = static_cast<uint32_t>(incx / 2);
    for (int col = 0; col < d.w; ++col, posx += static_cast<uint32_t>(incx)) {
        int x = s.x + static_cast<int>(posx >> 16);
        if (mirrored) x = texture.width() - 1 - x;
        x -= from.x;
        offsets[static_cast<size_t>(col)] = x >= 0 && x < from.w ? x * 4 : -1;
    }
    if (blend && silhouette)
        ScaledRows<true, true>(from, g_pass.pixels, offsets.data(), incy, s.y, d, mod);
    else if (blend)
        ScaledRows<true, false>(from, g_pass.pixels, offsets.data(), incy, s.y, d, mod);
    else if (silhouette)
        ScaledRows<false, true>(from, g_pass.pixels, offsets.data(), incy, s.y, d, mod);
    else
        ScaledRows<false, false>(from, g_pass.pixels, offsets.data(), incy, s.y, d, mod);
}

bool Whole(float v) {
    return v == std::floor(v);
}

// Draws region `src` of `texture` over `dst`; `silhouette` picks the white copy.
void Blit(const Texture& texture, bool silhouette, const SDL_Rect& src, Rect dst, Color tint,
          const DrawOptions& opt, bool opaque = false) {
    if (tint.a <= 0) return;
    const SDL_BlendMode blend = opaque && tint.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    const SDL_FRect d = ToSdl(dst);
    const SDL_FPoint centre{opt.pivot.x * dst.w, (1.f - opt.pivot.y) * dst.h};
    if (!g_pass.software) {
        const Texture::PackedPart part =
            texture.Packed(g_pass.renderer, silhouette, {src.x, src.y, src.w, src.h});
        SDL_Texture* t = part.texture ? part.texture : texture.Native(g_pass.renderer, silhouette);
        if (!t) return;
        // Transparent margins cover nothing: pictures whose shown parts are apart can share a
        // batch (a unit's frame is mostly margin).
        SDL_Rect shown = src;
        if (blend == SDL_BLENDMODE_BLEND) {
            const Texture::Region v =
                part.texture ? part.alpha : texture.AlphaBounds({src.x, src.y, src.w, src.h});
            shown = SDL_Rect{v.x, v.y, v.w, v.h};
        }
        if (!part.texture) {
            QueueQuad(t, blend, src, d, ToSdl(tint), -opt.rotation, centre, opt.flipX, opt.flipY,
                      &shown);
            return;
        }
        const Texture::Region p = part.shown;
        if (p.w <= 0 || p.h <= 0 || src.w <= 0 || src.h <= 0) return;  // all of it transparent
        // The packed copy holds only the shown part: draw that part of the rect, as the same
        // share of it (mirrored with the picture), turning about the same point. The batches
        // see the bounds the whole picture would have given.
        SDL_FRect box;
        QueueQuad(t, blend, src, d, ToSdl(tint), -opt.rotation, centre, opt.flipX, opt.flipY,
                  &shown, nullptr, &box);
        float a0 = static_cast<float>(p.x - src.x) / static_cast<float>(src.w);
        float a1 = static_cast<float>(p.x + p.w - src.x) / static_cast<float>(src.w);
        float b0 = static_cast<float>(p.y - src.y) / static_cast<float>(src.h);
        float b1 = static_cast<float>(p.y + p.h - src.y) / static_cast<float>(src.h);
        if (opt.flipX) std::tie(a0, a1) = std::pair(1 - a1, 1 - a0);
        if (opt.flipY) std::tie(b0, b1) = std::pair(1 - b1, 1 - b0);
        const SDL_FRect partRect{d.x + a0 * d.w, d.y + b0 * d.h, (a1 - a0) * d.w, (b1 - b0) * d.h};
        const SDL_FPoint partCentre{centre.x - a0 * d.w, centre.y - b0 * d.h};
        QueueQuad(t, blend, SDL_Rect{part.x, part.y, p.w, p.h}, partRect, ToSdl(tint),
                  -opt.rotation, partCentre, opt.flipX, opt.flipY, nullptr, &box);
        return;
    }
    // Software: a left-right mirror is a plain copy from the mirrored texture.
    const bool fromMirror = opt.flipX;
    SDL_Rect s = src;
    if (fromMirror) s.x = texture.width() - src.x - src.w;
    if (opt.rotation == 0 && !opt.flipY) {
        SDL_FRect n = d;
        // Whole-pixel rects inside the target, no clipping: the cases worked out below, where
        // the pixels come out exactly as SDL's copy makes them.
        if (g_pass.clips.empty() && Whole(n.x) && Whole(n.y) && Whole(n.w) && Whole(n.h) &&
            n.x >= 0 && n.y >= 0 && n.x + n.w <= static_cast<float>(g_pass.w) &&
            n.y + n.h <= static_cast<float>(g_pass.h)) {
            // Transparent margins cost a copy as much as the picture: drop them.
            if (blend == SDL_BLENDMODE_BLEND) {
                Texture::Region v = texture.VisibleBounds({src.x, src.y, src.w, src.h});
                if (v.w == 0) return;
                if (fromMirror) v.x = texture.width() - v.x - v.w;
                if (!Narrow(s.x, s.w, n.x, n.w, v.x, v.w) || !Narrow(s.y, s.h, n.y, n.h, v.y, v.h))
                    return;
            }
            const SDL_Rect r{static_cast<int>(n.x), static_cast<int>(n.y), static_cast<int>(n.w),
                             static_cast<int>(n.h)};
            // Unscaled plain blends stay with SDL, whose own path for them rounds differently.
            const bool scaled = r.w != s.w || r.h != s.h;
            const bool plain = Byte(tint.r) == 255 && Byte(tint.g) == 255 && Byte(tint.b) == 255 &&
                               Byte(tint.a) == 255;
            if (g_pass.pixels && (scaled || blend == SDL_BLENDMODE_NONE || !plain) && r.w > 0 &&
                r.h > 0 && texture.pixels()) {
                // Anything SDL still holds goes first, to keep the order.
                SDL_RenderFlush(g_pass.renderer);
                ScaledCopy(texture, silhouette, fromMirror, blend == SDL_BLENDMODE_BLEND, src, s, r,
                           ToSdl(tint));
                return;
            }
        }
        SDL_Texture* t = texture.Native(g_pass.renderer, silhouette, fromMirror);
        if (!t) return;
        SDL_SetTextureBlendMode(t, blend);
        SDL_SetTextureColorMod(t, Byte(tint.r), Byte(tint.g), Byte(tint.b));
        SDL_SetTextureAlphaMod(t, Byte(tint.a));
        SDL_RenderCopyF(g_pass.renderer, t, &s, &n);
        return;
    }
    SDL_Texture* t = texture.Native(g_pass.renderer, silhouette, fromMirror);
    if (!t) return;
    SDL_SetTextureBlendMode(t, blend);
    SDL_SetTextureColorMod(t, Byte(tint.r), Byte(tint.g), Byte(tint.b));
    SDL_SetTextureAlphaMod(t, Byte(tint.a));
    // The mirrored texture turned about the same centre is the mirrored picture turned.
    SDL_RenderCopyExF(g_pass.renderer, t, &s, &d, -opt.rotation, &centre,
                      opt.flipY ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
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
        float px = m->outlineWidth * std::fabs(dst.w) / src.w;
        Color oc = m->outlineColor;
        oc.a *= tint.a;
        static const float dirs[8][2] = {{1, 0},        {-1, 0},       {0, 1},
                                         {0, -1},       {0.7f, 0.7f},  {-0.7f, 0.7f},
                                         {0.7f, -0.7f}, {-0.7f, -0.7f}};
        for (auto& d : dirs)
            Blit(texture, true, s, Rect{dst.x + d[0] * px, dst.y + d[1] * px, dst.w, dst.h}, oc,
                 opt);
    }
    Blit(texture, false, s, dst, tint, opt, opaque);
}

}  // namespace

void Graphics::BeginPass(SDL_Renderer* renderer, int w, int h, SDL_Surface* pixels) {
    g_pass = Pass{renderer, w, h, {}, false, nullptr};
    g_calls = PassCalls{};
    for (QuadBatch& b : g_batches.open) {
        b.vertices.clear();
        b.indices.clear();
        b.boxes.clear();
    }
    g_batches.count = 0;
    if (!renderer) return;
    SDL_RendererInfo info;
    g_pass.software =
        SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    if (g_pass.software && pixels && pixels->format->format == SDL_PIXELFORMAT_ARGB8888 &&
        pixels->w == w && pixels->h == h)
        g_pass.pixels = pixels;
    SDL_RenderSetClipRect(renderer, nullptr);
}

void Graphics::EndPass() {
    if (g_pass.renderer) {
        FlushBatch();
        SDL_RenderSetClipRect(g_pass.renderer, nullptr);
    }
    g_batches.count = 0;
    g_pass = Pass{};
}

SDL_Renderer* Graphics::passRenderer() {
    return g_pass.renderer;
}
Graphics::PassCalls Graphics::passCalls() {
    return g_calls;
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
    FlushBatch();
    ++g_calls.fills;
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
    count -= count % 3;
    SDL_Texture* t = texture ? texture->Native(g_pass.renderer) : nullptr;
    if (texture && !t) return;
    if (t) {
        SDL_SetTextureColorMod(t, 255, 255, 255);
        SDL_SetTextureAlphaMod(t, 255);
    }
    // Triangles join the batches like quads, bounded by all their corners.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int i = 0; i < count; ++i) {
        const SDL_FPoint p = ToSdl(vertices[i].position);
        x0 = i == 0 ? p.x : std::min(x0, p.x);
        x1 = i == 0 ? p.x : std::max(x1, p.x);
        y0 = i == 0 ? p.y : std::min(y0, p.y);
        y1 = i == 0 ? p.y : std::max(y1, p.y);
    }
    const SDL_FRect box{x0, y0, x1 - x0, y1 - y0};
    QuadBatch& batch = BatchFor(t, SDL_BLENDMODE_BLEND, box);
    const int base = static_cast<int>(batch.vertices.size());
    for (int i = 0; i < count; ++i) {
        const Vertex& v = vertices[i];
        batch.vertices.push_back(
            SDL_Vertex{ToSdl(v.position), ToSdl(v.color), SDL_FPoint{v.uv.x, v.uv.y}});
        batch.indices.push_back(base + i);
    }
    batch.AddBox(box);
    ++g_calls.shapes;
    // The software renderer's pictures are copied at once, not batched: keep the order.
    if (g_pass.software) FlushBatch();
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
    // Kept between calls: short lines copy without allocating (a frame draws thousands).
    static std::vector<std::string> lines;
    lines.clear();
    for (const TextLayout::Line& l : ref.lines) lines.push_back(l.text);

    int a = static_cast<int>(style.anchor);
    int col = a % 3, row = a / 3;  // row 0 upper, 1 middle, 2 lower
    float top = row == 0   ? area.y + area.h
                : row == 1 ? area.y + area.h / 2 + blockH / 2
                           : area.y + blockH;
    DrawOptions opt;
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto& line = lines[i];
        float lineTop = top - lineH * static_cast<float>(i);
        if (line.empty() || lineTop < 0 || lineTop - lineH > static_cast<float>(g_pass.h)) continue;
        TexturePtr tex = cache.Line(line, style.size);
        if (!tex) continue;
        float w = static_cast<float>(tex->width()), h = static_cast<float>(tex->height());
        float x = col == 0 ? area.x : col == 1 ? area.x + (area.w - w) / 2 : area.x + area.w - w;
        // Whole pixels keep glyphs sharp.
        Rect dst{std::round(x), std::round(lineTop - h), w, h};
        LineAtlas::Place place;
        if (!g_pass.software && g_lines.Find(g_pass.renderer, tex, &place, FlushBatch)) {
            // Lines from one page join the batch like the quads of one sheet.
            QueueQuad(place.page, SDL_BLENDMODE_BLEND, SDL_Rect{place.x, place.y, place.w, place.h},
                      ToSdl(dst), ToSdl(style.color), 0, SDL_FPoint{0, 0}, false, false);
            continue;
        }
        SDL_Rect src{0, 0, tex->width(), tex->height()};
        Blit(*tex, false, src, dst, style.color, opt);
        // The line's texture may leave the cache (and die) before the next draw.
        FlushBatch();
    }
}

void Graphics::PushClip(Rect r) {
    if (!g_pass.renderer) return;
    FlushBatch();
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
    FlushBatch();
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
