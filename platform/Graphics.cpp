#include "platform/Graphics.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
int g_passLineReuses = 0;  // the atlas's count when the pass began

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
// included), done here with the same integer steps so the pixels are the same. One formula
// without branches covers SDL's special cases: a texel that ends up transparent leaves the pixel
// as it was (255 * d / 255 = d), an opaque one replaces it. Blends visit only the columns between
// a row's first and last texel that shows: most of a unit's frame is margin. SDL's general path
// converts and dispatches per pixel and is several times slower.
// The texels a software copy reads: the packed visible part of the picture, in the target's
// word order; texels outside it are transparent.
struct TexelSource {
    const uint32_t* argb;
    const uint16_t* spanStart;
    const uint16_t* spanEnd;
    int x, y, w, h;  // bounds of the packed part, texture pixels
};

// Which texel column each output column of a copy shows, and the output columns that show a
// run of texel columns.
struct CopyColumns {
    std::vector<int> texel;   // per output column: texel column in the packed part (may be outside)
    std::vector<int> before;  // before[u]: output columns whose texel column is below u, u = 0..w
    int count = 0;
    bool mirrored = false;  // texel columns fall from left to right
    bool unscaled = false;  // one texel per output column
    // Output columns [first, second) show texel columns [u0, u1).
    std::pair<int, int> Showing(int u0, int u1) const {
        if (mirrored)
            return {count - before[static_cast<size_t>(u1)],
                    count - before[static_cast<size_t>(u0)]};
        return {before[static_cast<size_t>(u0)], before[static_cast<size_t>(u1)]};
    }
};

// x / 255, exact for x < 65535 (every product of two bytes).
inline uint32_t Div255(uint32_t x) {
    return (x + 1 + (x >> 8)) >> 8;
}

// One pixel: channels B, G, R, A at bits 0, 8, 16, 24 of the words; `mod` in the same order.
template <bool kBlend>
inline uint32_t CopyPixel(uint32_t texel, uint32_t dst, const uint32_t* mod) {
    uint32_t c[4];
    for (int i = 0; i < 4; ++i) c[i] = Div255(((texel >> (8 * i)) & 0xff) * mod[i]);
    if (!kBlend) return c[0] | c[1] << 8 | c[2] << 16 | c[3] << 24;
    const uint32_t a = c[3], k = 255 - a;
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        const uint32_t s = i == 3 ? a : Div255(c[i] * a);
        out |= (s + Div255(k * ((dst >> (8 * i)) & 0xff))) << (8 * i);
    }
    return out;
}

#if defined(__SSE2__)
// The same for four pixels at once, two to a register in 16-bit lanes.
struct CopyLanes {
    __m128i mod = _mm_setzero_si128();         // B G R A B G R A
    __m128i colourMask = _mm_setzero_si128();  // all ones in the colour lanes
    __m128i alphaOne = _mm_setzero_si128();    // 255 in the alpha lanes
};

inline __m128i Div255(__m128i x) {
    const __m128i one = _mm_set1_epi16(1);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
}

template <bool kBlend, bool kModulate>
inline __m128i CopyHalf(__m128i s, __m128i d, const CopyLanes& l) {
    if (kModulate) s = Div255(_mm_mullo_epi16(s, l.mod));
    if (!kBlend) return s;
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xff), 0xff);
    // Colour times alpha; the alpha lane times 255 / 255 stays.
    s = Div255(_mm_mullo_epi16(s, _mm_or_si128(_mm_and_si128(a, l.colourMask), l.alphaOne)));
    const __m128i k = _mm_sub_epi16(_mm_set1_epi16(255), a);
    return _mm_add_epi16(s, Div255(_mm_mullo_epi16(k, d)));
}

template <bool kBlend, bool kModulate>
inline __m128i CopyPixels(__m128i texels, __m128i dst, const CopyLanes& l) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = CopyHalf<kBlend, kModulate>(_mm_unpacklo_epi8(texels, zero),
                                                   _mm_unpacklo_epi8(dst, zero), l);
    const __m128i hi = CopyHalf<kBlend, kModulate>(_mm_unpackhi_epi8(texels, zero),
                                                   _mm_unpackhi_epi8(dst, zero), l);
    return _mm_packus_epi16(lo, hi);
}
#endif

// SDL's own copy of an unscaled, untinted picture blends another way: colour
// d + ((s - d) * a >> 8), which is (d * (256 - a) + s * a) >> 8, alpha a + (da * (255 - a) >> 8);
// a transparent texel leaves the pixel as it was and an opaque one replaces it.
inline uint32_t PlainPixel(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24;
    if (a == 0) return d;
    if (a == 255) return s;
    uint32_t out = (a + (((d >> 24) * (255 - a)) >> 8)) << 24;
    for (int i = 0; i < 3; ++i) {
        const uint32_t sc = (s >> (8 * i)) & 0xff, dc = (d >> (8 * i)) & 0xff;
        out |= ((dc * (256 - a) + sc * a) >> 8) << (8 * i);
    }
    return out;
}

#if defined(__SSE2__)
// Every sum stays below 65536, so 16-bit lanes hold it.
inline __m128i PlainHalf(__m128i s, __m128i d, const CopyLanes& l) {
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xff), 0xff);
    const __m128i colour =
        _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(_mm_set1_epi16(256), a)),
                                     _mm_mullo_epi16(s, a)),
                       8);
    const __m128i alpha = _mm_add_epi16(
        a, _mm_srli_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(_mm_set1_epi16(255), a)), 8));
    __m128i out =
        _mm_or_si128(_mm_and_si128(colour, l.colourMask), _mm_andnot_si128(l.colourMask, alpha));
    const __m128i none = _mm_cmpeq_epi16(a, _mm_setzero_si128());
    const __m128i full = _mm_cmpeq_epi16(a, _mm_set1_epi16(255));
    out = _mm_or_si128(_mm_andnot_si128(none, out), _mm_and_si128(none, d));
    return _mm_or_si128(_mm_andnot_si128(full, out), _mm_and_si128(full, s));
}

inline __m128i PlainPixels(__m128i texels, __m128i dst, const CopyLanes& l) {
    const __m128i zero = _mm_setzero_si128();
    return _mm_packus_epi16(
        PlainHalf(_mm_unpacklo_epi8(texels, zero), _mm_unpacklo_epi8(dst, zero), l),
        PlainHalf(_mm_unpackhi_epi8(texels, zero), _mm_unpackhi_epi8(dst, zero), l));
}
#endif

template <bool kBlend, bool kSilhouette, bool kModulate, bool kPlain = false>
void ScaledRows(const TexelSource& from, SDL_Surface* to, const CopyColumns& cols, int incy,
                int srcY, const SDL_Rect& d, SDL_Color colour) {
    const uint32_t mod[4] = {colour.b, colour.g, colour.r, colour.a};
    const uint32_t white = kSilhouette ? 0x00ffffffu : 0;
#if defined(__SSE2__)
    CopyLanes lanes;
    lanes.mod = _mm_setr_epi16(colour.b, colour.g, colour.r, colour.a, colour.b, colour.g, colour.r,
                               colour.a);
    lanes.colourMask = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
    lanes.alphaOne = _mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255);
    const __m128i whites = _mm_set1_epi32(static_cast<int>(white));
    const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(0xff000000u));
#endif
    const int* texel = cols.texel.data();
    uint32_t posy = static_cast<uint32_t>(incy / 2);
    for (int row = 0; row < d.h; ++row, posy += static_cast<uint32_t>(incy)) {
        const int y = srcY + static_cast<int>(posy >> 16) - from.y;
        if (y < 0 || y >= from.h) continue;  // a transparent row
        // An opaque copy writes every texel of the part (which is its whole region); a blend
        // only those between the first and last that show.
        const int u0 = kBlend ? from.spanStart[y] : 0, u1 = kBlend ? from.spanEnd[y] : from.w;
        if (u0 >= u1) continue;
        const auto [c0, c1] = cols.Showing(u0, u1);
        const uint32_t* srow = from.argb + static_cast<size_t>(y) * from.w;
        auto* drow = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(to->pixels) +
                                                 (d.y + row) * to->pitch) +
                     d.x;
        int c = c0;
#if defined(__SSE2__)
        for (; c + 4 <= c1; c += 4) {
            __m128i t;
            if (cols.unscaled && !cols.mirrored) {
                t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(srow + texel[c]));
            } else if (cols.unscaled) {  // four texels from right to left
                t = _mm_shuffle_epi32(
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(srow + texel[c] - 3)), 0x1b);
            } else {
                t = _mm_setr_epi32(
                    static_cast<int>(srow[texel[c]]), static_cast<int>(srow[texel[c + 1]]),
                    static_cast<int>(srow[texel[c + 2]]), static_cast<int>(srow[texel[c + 3]]));
            }
            if (kSilhouette) t = _mm_or_si128(t, whites);
            __m128i* out = reinterpret_cast<__m128i*>(drow + c);
            if (!kBlend && !kModulate) {
                _mm_storeu_si128(out, t);
                continue;
            }
            if (kBlend) {
                // Four transparent texels leave the pixels, four opaque ones replace them
                // (unless tinted): the usual case in a unit's picture, worth a test.
                const __m128i alpha = _mm_and_si128(t, alphaBits);
                if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_setzero_si128())) == 0xffff)
                    continue;
                if (!kModulate && _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphaBits)) == 0xffff) {
                    _mm_storeu_si128(out, t);
                    continue;
                }
            }
            const __m128i q = kBlend ? _mm_loadu_si128(out) : _mm_setzero_si128();
            _mm_storeu_si128(out, kPlain ? PlainPixels(t, q, lanes)
                                         : CopyPixels<kBlend, kModulate>(t, q, lanes));
        }
        // A blend's last one to three columns, as four with transparent texels after them
        // (which leave their pixels as they were) while the target's row holds four.
        if (kBlend && c < c1 && d.x + c + 4 <= to->w) {
            uint32_t last[4] = {0, 0, 0, 0};
            for (int i = 0; c + i < c1; ++i) last[i] = srow[texel[c + i]] | white;
            __m128i* out = reinterpret_cast<__m128i*>(drow + c);
            const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(last));
            const __m128i q = _mm_loadu_si128(out);
            _mm_storeu_si128(out, kPlain ? PlainPixels(t, q, lanes)
                                         : CopyPixels<kBlend, kModulate>(t, q, lanes));
            c = c1;
        }
#endif
        for (; c < c1; ++c)
            drow[c] = kPlain ? PlainPixel(srow[texel[c]] | white, drow[c])
                             : CopyPixel<kBlend>(srow[texel[c]] | white, drow[c], mod);
    }
}

// `v` is the visible part of `region`, the picture's rect in the texture (unmirrored); `s` the
// copy's source rect (in the mirrored texture's coordinates when mirrored). False, having drawn
// nothing, when the picture is not one these copies do: an opaque copy of a region with
// transparent texels at its edges (SDL copies those whole).
bool ScaledCopy(const Texture& texture, const Texture::Visible& v, bool silhouette, bool mirrored,
                bool blend, const SDL_Rect& region, const SDL_Rect& s, const SDL_Rect& d,
                SDL_Color mod) {
    // Unscaled untinted blends round as SDL's path for them does.
    const bool plain = blend && s.w == d.w && s.h == d.h && mod.r == 255 && mod.g == 255 &&
                       mod.b == 255 && mod.a == 255;
    const Texture::Region& b = v.bounds;
    if (!blend && (b.x != region.x || b.y != region.y || b.w != region.w || b.h != region.h))
        return false;
    if (b.w <= 0 || b.h <= 0) return true;  // all of it transparent
    const TexelSource from{v.argb.data(), v.spanStart.data(), v.spanEnd.data(), b.x, b.y, b.w, b.h};
    static CopyColumns cols;
    cols.count = d.w;
    cols.mirrored = mirrored;
    cols.texel.resize(static_cast<size_t>(d.w));
    cols.before.assign(static_cast<size_t>(b.w) + 1, 0);
    const int incx = (s.w << 16) / d.w, incy = (s.h << 16) / d.h;
    cols.unscaled = incx == 0x10000;
    uint32_t posx = static_cast<uint32_t>(incx / 2);
    int below = 0;  // columns left of the part (right of it when mirrored)
    for (int col = 0; col < d.w; ++col, posx += static_cast<uint32_t>(incx)) {
        int x = s.x + static_cast<int>(posx >> 16);
        if (mirrored) x = texture.width() - 1 - x;
        x -= b.x;
        cols.texel[static_cast<size_t>(col)] = x;
        if (x < 0)
            ++below;
        else if (x < b.w)
            ++cols.before[static_cast<size_t>(x) + 1];
    }
    cols.before[0] = below;
    for (int u = 0; u < b.w; ++u)
        cols.before[static_cast<size_t>(u) + 1] += cols.before[static_cast<size_t>(u)];
    const bool modulate = mod.r != 255 || mod.g != 255 || mod.b != 255 || mod.a != 255;
    SDL_Surface* to = g_pass.pixels;
    const int y0 = s.y;
    auto rows = [&](auto blendTag, auto silhouetteTag, auto modulateTag) {
        ScaledRows<decltype(blendTag)::value, decltype(silhouetteTag)::value,
                   decltype(modulateTag)::value>(from, to, cols, incy, y0, d, mod);
    };
    using T = std::true_type;
    using F = std::false_type;
    if (plain) {
        if (silhouette)
            ScaledRows<true, true, false, true>(from, to, cols, incy, y0, d, mod);
        else
            ScaledRows<true, false, false, true>(from, to, cols, incy, y0, d, mod);
    } else if (blend) {
        if (silhouette)
            modulate ? rows(T{}, T{}, T{}) : rows(T{}, T{}, F{});
        else
            modulate ? rows(T{}, F{}, T{}) : rows(T{}, F{}, F{});
    } else {
        if (silhouette)
            modulate ? rows(F{}, T{}, T{}) : rows(F{}, T{}, F{});
        else
            modulate ? rows(F{}, F{}, T{}) : rows(F{}, F{}, F{});
    }
    return true;
}

bool Whole(float v) {
    return v == std::floor(v);
}

// The pass's texture of the picture, set to blend and tint as asked; null when it has none.
SDL_Texture* Tinted(const Texture& texture, bool silhouette, bool fromMirror, SDL_BlendMode blend,
                    Color tint) {
    SDL_Texture* t = texture.Native(g_pass.renderer, silhouette, fromMirror);
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, blend);
    SDL_SetTextureColorMod(t, Byte(tint.r), Byte(tint.g), Byte(tint.b));
    SDL_SetTextureAlphaMod(t, Byte(tint.a));
    return t;
}

// The software pass's draw of one picture (Blit's arguments).
void SoftwareDraw(const Texture& texture, bool silhouette, const SDL_Rect& src, Rect dst,
                  Color tint, const DrawOptions& opt, bool opaque) {
    const SDL_BlendMode blend = opaque && tint.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    const SDL_FRect d = ToSdl(dst);
    const SDL_FPoint centre{opt.pivot.x * dst.w, (1.f - opt.pivot.y) * dst.h};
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
            const Texture::Visible* visible = nullptr;
            if (blend == SDL_BLENDMODE_BLEND) {
                visible = &texture.VisiblePart({src.x, src.y, src.w, src.h});
                Texture::Region v = visible->bounds;
                if (v.w == 0) return;
                if (fromMirror) v.x = texture.width() - v.x - v.w;
                if (!Narrow(s.x, s.w, n.x, n.w, v.x, v.w) || !Narrow(s.y, s.h, n.y, n.h, v.y, v.h))
                    return;
            }
            const SDL_Rect r{static_cast<int>(n.x), static_cast<int>(n.y), static_cast<int>(n.w),
                             static_cast<int>(n.h)};
            if (g_pass.pixels && r.w > 0 && r.h > 0 && texture.pixels()) {
                // Anything SDL still holds goes first, to keep the order.
                SDL_RenderFlush(g_pass.renderer);
                if (!visible) visible = &texture.VisiblePart({src.x, src.y, src.w, src.h});
                if (ScaledCopy(texture, *visible, silhouette, fromMirror,
                               blend == SDL_BLENDMODE_BLEND, src, s, r, ToSdl(tint))) {
                    ++g_calls.copies;
                    return;
                }
            }
        }
        if (SDL_Texture* t = Tinted(texture, silhouette, fromMirror, blend, tint))
            SDL_RenderCopyF(g_pass.renderer, t, &s, &n);
        return;
    }
    SDL_Texture* t = Tinted(texture, silhouette, fromMirror, blend, tint);
    if (!t) return;
    // The mirrored texture turned about the same centre is the mirrored picture turned.
    SDL_RenderCopyExF(g_pass.renderer, t, &s, &d, -opt.rotation, &centre,
                      opt.flipY ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
}

// Steady draws: the pass's leading run of pictures drawn inside Graphics::SteadyDraws (a map's
// tile layers), and the target as it stood after the last run drawn twice alike. A run is known
// only one call at a time, so while its calls match the kept run they are held back, undrawn;
// the first that differs has them drawn late, in order, and so does a run that ends short. One
// that matches to its end gets the kept pixels instead.
struct SteadyCall {
    uint64_t pixels = 0;  // the texture's pixelsSerial
    bool silhouette = false, opaque = false, flipX = false, flipY = false;
    SDL_Rect src{};
    Rect dst{};
    Color tint{};
    float rotation = 0;
    Vector2 pivot{};
    bool operator==(const SteadyCall& o) const {
        // Floats by their bits: a change of sign or a NaN counts as a change.
        auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
        return pixels == o.pixels && silhouette == o.silhouette && opaque == o.opaque &&
               flipX == o.flipX && flipY == o.flipY && src.x == o.src.x && src.y == o.src.y &&
               src.w == o.src.w && src.h == o.src.h && same(dst, o.dst) && same(tint, o.tint) &&
               same(rotation, o.rotation) && same(pivot, o.pivot);
    }
};

// What the run drew into: a surface of this size, cleared to `colour`, through a renderer set
// up this way (which renderer does not matter: the pixels are the same).
struct SteadyTarget {
    int w = 0, h = 0, pitch = 0;
    uint32_t colour = 0;
    float scaleX = 1, scaleY = 1;
    int viewport[4] = {0, 0, 0, 0};
    int logicalW = 0, logicalH = 0;
    bool operator==(const SteadyTarget&) const = default;
};

struct SteadyRun {
    int depth = 0;         // SteadyDraws scopes open
    bool leading = false;  // the pass has drawn nothing but steady pictures so far
    bool holding = false;  // the run matches the kept one so far, and nothing of it is drawn
    std::vector<SteadyCall> calls;                      // this pass's run
    std::vector<std::shared_ptr<const Texture>> inRun;  // their textures, to draw them late
    SteadyTarget target;
    std::vector<SteadyCall> kept;
    SteadyTarget keptTarget;
    std::vector<uint32_t> keptPixels;  // rows of keptTarget.w; empty: seen once, not kept yet
};
SteadyRun g_steady;

// The colour of every pixel of the target, when they all have the same (a cleared target).
std::optional<uint32_t> UniformColour(const SDL_Surface* s) {
    if (s->w <= 0 || s->h <= 0) return std::nullopt;
    const uint32_t first = *static_cast<const uint32_t*>(s->pixels);
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                            static_cast<size_t>(y) * s->pitch);
        uint32_t differs = 0;
        for (int x = 0; x < s->w; ++x) differs |= row[x] ^ first;
        if (differs != 0) return std::nullopt;
    }
    return first;
}

void DrawHeldRun() {
    g_steady.holding = false;
    for (size_t i = 0; i < g_steady.calls.size(); ++i) {
        const SteadyCall& c = g_steady.calls[i];
        DrawOptions opt;
        opt.rotation = c.rotation;
        opt.pivot = c.pivot;
        opt.flipX = c.flipX;
        opt.flipY = c.flipY;
        SoftwareDraw(*g_steady.inRun[i], c.silhouette, c.src, c.dst, c.tint, opt, c.opaque);
    }
}

// The first steady draw of a pass: nothing is drawn yet, so the target is as the pass found it.
void StartSteadyRun() {
    SDL_RenderFlush(g_pass.renderer);
    const SDL_Surface* s = g_pass.pixels;
    const std::optional<uint32_t> colour = UniformColour(s);
    if (!colour) {
        g_steady.leading = false;
        return;
    }
    SteadyTarget& t = g_steady.target;
    t = SteadyTarget{s->w, s->h, s->pitch, *colour};
    SDL_RenderGetScale(g_pass.renderer, &t.scaleX, &t.scaleY);
    SDL_Rect v{};
    SDL_RenderGetViewport(g_pass.renderer, &v);
    t.viewport[0] = v.x, t.viewport[1] = v.y, t.viewport[2] = v.w, t.viewport[3] = v.h;
    SDL_RenderGetLogicalSize(g_pass.renderer, &t.logicalW, &t.logicalH);
    g_steady.holding = !g_steady.keptPixels.empty() && g_steady.target == g_steady.keptTarget;
}

// The run is over (another kind of draw, a clip, or the end of the pass).
void EndSteadyRun() {
    SteadyRun& r = g_steady;
    if (!r.leading) return;
    r.leading = false;
    if (r.calls.empty()) return;
    SDL_Surface* s = g_pass.pixels;
    const auto row = [s](int y) {
        return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) +
                                           static_cast<size_t>(y) * s->pitch);
    };
    if (r.holding && r.calls.size() == r.kept.size()) {
        SDL_RenderFlush(g_pass.renderer);
        for (int y = 0; y < s->h; ++y)
            std::memcpy(row(y), r.keptPixels.data() + static_cast<size_t>(y) * s->w,
                        static_cast<size_t>(s->w) * 4);
        ++g_calls.steadyKept;
    } else {
        if (r.holding) DrawHeldRun();
        SDL_RenderFlush(g_pass.renderer);
        if (r.calls == r.kept && r.target == r.keptTarget) {
            // The second pass alike: keep what it drew.
            r.keptPixels.resize(static_cast<size_t>(s->w) * s->h);
            for (int y = 0; y < s->h; ++y)
                std::memcpy(r.keptPixels.data() + static_cast<size_t>(y) * s->w, row(y),
                            static_cast<size_t>(s->w) * 4);
        } else {
            std::swap(r.kept, r.calls);
            r.keptTarget = r.target;
            r.keptPixels.clear();
        }
    }
    r.calls.clear();
    r.inRun.clear();
    r.holding = false;
}

// Whether the steady run takes this draw (held back, or drawn with the held ones); false when
// the caller draws it.
bool SteadyRunTakes(const Texture& texture, bool silhouette, const SDL_Rect& src, Rect dst,
                    Color tint, const DrawOptions& opt, bool opaque) {
    if (!g_steady.leading) return false;
    std::shared_ptr<const Texture> held =
        g_steady.depth > 0 ? texture.weak_from_this().lock() : nullptr;
    if (!held) {
        EndSteadyRun();
        return false;
    }
    if (g_steady.calls.empty()) StartSteadyRun();
    if (!g_steady.leading) return false;
    g_steady.calls.push_back(SteadyCall{texture.pixelsSerial(), silhouette, opaque, opt.flipX,
                                        opt.flipY, src, dst, tint, opt.rotation, opt.pivot});
    g_steady.inRun.push_back(std::move(held));
    if (!g_steady.holding) return false;
    const size_t i = g_steady.calls.size() - 1;
    if (i < g_steady.kept.size() && g_steady.kept[i] == g_steady.calls[i]) return true;
    DrawHeldRun();
    return true;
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
    if (SteadyRunTakes(texture, silhouette, src, dst, tint, opt, opaque)) return;
    SoftwareDraw(texture, silhouette, src, dst, tint, opt, opaque);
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
    g_passLineReuses = g_lines.reuses();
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
    g_steady.leading = g_pass.pixels != nullptr;
    g_steady.holding = false;
    g_steady.calls.clear();
    g_steady.inRun.clear();
    SDL_RenderSetClipRect(renderer, nullptr);
}

void Graphics::EndPass() {
    if (g_pass.renderer) {
        EndSteadyRun();
        FlushBatch();
        SDL_RenderSetClipRect(g_pass.renderer, nullptr);
    }
    g_calls.linePagesEmptied = g_lines.reuses() - g_passLineReuses;
    g_batches.count = 0;
    g_pass = Pass{};
}

Graphics::SteadyDraws::SteadyDraws() {
    ++g_steady.depth;
}
Graphics::SteadyDraws::~SteadyDraws() {
    --g_steady.depth;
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
    EndSteadyRun();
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
    EndSteadyRun();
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
    EndSteadyRun();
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
    EndSteadyRun();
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
