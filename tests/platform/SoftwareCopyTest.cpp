// Software frames take shortcuts (narrowing copies to a picture's visible part, copies of our own
// into the target's pixels); the pixels must be SDL's to the bit. Under a clip the shortcuts are
// off and SDL copies every picture whole, so the same pictures drawn with and without a clip
// that covers the whole target must give the same frame.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <vector>

#include "platform/Graphics.h"
#include "platform/RenderContext.h"
#include "platform/Renderer.h"
#include "support/RenderFixture.h"

using namespace cf;

namespace {

// A picture with a transparent margin, see-through and opaque pixels in a mixed pattern.
SpritePtr Speckled(int w, int h, int margin) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h, 0);
    uint32_t seed = 12345;
    for (int y = margin; y < h - margin; ++y)
        for (int x = margin + (y % 3); x < w - margin; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const uint32_t alpha = (seed >> 8) % 4 == 0   ? 0
                                   : (seed >> 8) % 4 == 1 ? 255
                                                          : seed >> 24;
            px[static_cast<size_t>(y) * w + x] = (seed & 0xffffff00u) | alpha;
        }
    return Sprite::Create(Texture::FromPixels(w, h, px.data()), 64.f);
}

SpritePtr OpaqueNoise(int w, int h) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    uint32_t seed = 777;
    for (auto& p : px) {
        seed = seed * 1664525u + 1013904223u;
        p = seed | 0xffu;
    }
    return Sprite::Create(Texture::FromPixels(w, h, px.data()), 64.f);
}

struct Picture {
    SpritePtr sprite;
    Vector2 at;   // world
    float scale;  // world size = sprite size * scale
    Color tint;
    bool mirrored;
    const Material* material = nullptr;
};

// Draws its pictures in order, optionally inside a clip over the whole target.
class Pictures : public Renderer {
public:
    std::vector<Picture> list;
    bool clipped = false;
    bool ScreenSpace() const override { return false; }
    Rect WorldBounds() const override { return {-1e6f, -1e6f, 2e6f, 2e6f}; }
    void Draw(RenderContext& ctx) override {
        if (clipped)
            Graphics::PushClip({0, 0, static_cast<float>(ctx.targetWidth()),
                                static_cast<float>(ctx.targetHeight())});
        for (const Picture& p : list) {
            Vector2 s = p.sprite->worldSize() * p.scale;
            Vector2 bl = p.at - s * 0.5f, br = bl + Vector2{s.x, 0}, tl = bl + Vector2{0, s.y};
            if (p.mirrored) std::swap(bl, br), tl = bl + Vector2{0, s.y};
            DrawOptions opt;
            opt.tint = p.tint;
            opt.material = p.material;
            ctx.DrawSpriteQuad(*p.sprite, bl, br, tl, opt);
        }
        if (clipped) Graphics::PopClip();
    }
};

class CopyTest : public RenderTest {
public:
    Frame DrawFrame(int w, int h) { return Draw(w, h); }
};

class SoftwareCopyTest : public CopyTest,
                         public ::testing::WithParamInterface<float /*camera size*/> {};

TEST_P(SoftwareCopyTest, ShortcutsKeepSdlsPixels) {
    camera->orthographicSize = GetParam();
    auto* pictures = SceneObject::Create("Pictures")->AddComponent<Pictures>();
    SpritePtr ground = OpaqueNoise(64, 64), unit = Speckled(96, 80, 17),
              small = Speckled(24, 30, 3);
    for (int i = 0; i < 6; ++i)
        pictures->list.push_back(
            {ground, {-4.f + 1.3f * static_cast<float>(i), -1.f}, 1.f, Color::White(), false});
    const Color tints[] = {
        Color::White(), {1, 0.5f, 0.25f, 1}, {1, 1, 1, 0.4f}, {0.3f, 1, 0.8f, 0.7f}};
    const float scales[] = {1.f, 0.67f, 1.5f, 0.81f, 2.f, 0.5f};
    for (int i = 0; i < 24; ++i) {
        const SpritePtr& s = i % 3 == 2 ? small : unit;
        pictures->list.push_back(
            {s,
             {-3.5f + 0.37f * static_cast<float>(i), -1.5f + 0.11f * static_cast<float>(i % 7)},
             scales[i % 6],
             tints[i % 4],
             i % 5 == 1});
    }
    Frame fast = Draw(320, 180);
    pictures->clipped = true;
    Frame sdl = Draw(320, 180);
    ASSERT_TRUE(fast.s && sdl.s);
    int differing = 0, firstX = -1, firstY = -1, shown = 0;
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 320; ++x) {
            if (fast.At(x, y) != sdl.At(x, y) && differing++ == 0) firstX = x, firstY = y;
            if (Frame::Rgb(fast.At(x, y)) != 0) ++shown;
        }
    EXPECT_EQ(differing, 0) << "first at (" << firstX << ", " << firstY << ")";
    // The frame really shows the pictures (not an empty target on both sides).
    EXPECT_GT(shown, 320 * 180 / 10);
}

// Pixels where the frame with shortcuts differs from SDL's own (under a clip), and pixels that
// show something, for the pictures given.
struct Comparison {
    int differing = 0, shown = 0;
    int firstX = -1, firstY = -1;
    int ownCopies = 0;  // pictures the frame with shortcuts copied itself
};
Comparison CompareWithSdl(CopyTest& test, Pictures* pictures, int w = 320, int h = 180) {
    pictures->clipped = false;
    Frame fast = test.DrawFrame(w, h);
    const int ownCopies = Graphics::passCalls().copies;
    pictures->clipped = true;
    Frame sdl = test.DrawFrame(w, h);
    Comparison c;
    c.ownCopies = ownCopies;
    if (!fast.s || !sdl.s) return c.differing = -1, c;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (fast.At(x, y) != sdl.At(x, y) && c.differing++ == 0) c.firstX = x, c.firstY = y;
            if (Frame::Rgb(fast.At(x, y)) != 0) ++c.shown;
        }
    return c;
}

// The other kinds of copy: opaque pictures tinted in colour, silhouettes (outlines), faded
// pictures of widths that are not a multiple of four, see-through lines like text, mirrored, at
// every zoom, over a ground that is itself tinted.
TEST_P(SoftwareCopyTest, EveryKindOfCopyKeepsSdlsPixels) {
    camera->orthographicSize = GetParam();
    auto* pictures = SceneObject::Create("Pictures")->AddComponent<Pictures>();
    SpritePtr ground = OpaqueNoise(64, 64), odd = Speckled(37, 29, 2), line = Speckled(61, 13, 0),
              thin = Speckled(3, 40, 0);
    MaterialPtr outline = Material::FromShader("Sprites/Outline");
    outline->outlineColor = {1, 0.2f, 0.1f, 0.8f};
    const Color tints[] = {{0.9f, 0.6f, 0.3f, 1},
                           Color::White(),
                           {1, 1, 1, 0.55f},
                           {0.2f, 0.7f, 1, 0.3f},
                           {0.5f, 0.5f, 0.5f, 0.01f}};
    for (int i = 0; i < 6; ++i)
        pictures->list.push_back(
            {ground, {-4.f + 1.3f * static_cast<float>(i), -1.f}, 1.f, tints[i % 2], i % 3 == 2});
    const SpritePtr shapes[] = {odd, line, thin};
    const float scales[] = {1.f, 1.f, 0.75f, 1.25f, 3.f};
    for (int i = 0; i < 30; ++i)
        pictures->list.push_back(
            {shapes[i % 3],
             {-2.2f + 0.15f * static_cast<float>(i), -0.9f + 0.3f * static_cast<float>(i % 5)},
             scales[i % 5],
             tints[i % 5],
             i % 4 == 1,
             i % 7 == 3 ? outline.get() : nullptr});
    const Comparison c = CompareWithSdl(*this, pictures);
    EXPECT_EQ(c.differing, 0) << "first at (" << c.firstX << ", " << c.firstY << ")";
    EXPECT_GT(c.shown, 320 * 180 / 10);
    // Most of them really took the shortcuts.
    EXPECT_GT(c.ownCopies, 20);
}

// Unscaled untinted blends round as SDL's own path for them does, which is not as its scaled
// copy does: every colour at every alpha, over cleared grounds of several colours and over
// opaque noise, straight and mirrored.
class PlainBlendTest : public CopyTest,
                       public ::testing::WithParamInterface<std::tuple<Color, bool /*mirrored*/>> {
};

TEST_P(PlainBlendTest, UnscaledPlainBlendsRoundAsSdl) {
    const auto [ground, mirrored] = GetParam();
    camera->backgroundColor = ground;
    camera->orthographicSize = 2.f;  // a 256-pixel target at 64 pixels per unit: 1:1
    std::vector<uint32_t> ramp(256 * 256);
    for (uint32_t y = 0; y < 256; ++y)
        for (uint32_t x = 0; x < 256; ++x)
            ramp[y * 256 + x] = (x << 24) | ((255 - x) << 16) | (((x * 7) & 255) << 8) | y;
    auto* pictures = SceneObject::Create("Pictures")->AddComponent<Pictures>();
    pictures->list.push_back({OpaqueNoise(128, 256), {-1.f, 0}, 1.f, Color::White(), false});
    pictures->list.push_back({Sprite::Create(Texture::FromPixels(256, 256, ramp.data()), 64.f),
                              {0, 0},
                              1.f,
                              Color::White(),
                              mirrored});
    const Comparison c = CompareWithSdl(*this, pictures, 256, 256);
    EXPECT_EQ(c.differing, 0) << "first at (" << c.firstX << ", " << c.firstY << ")";
    EXPECT_EQ(c.ownCopies, 2);
}

INSTANTIATE_TEST_SUITE_P(Grounds, PlainBlendTest,
                         ::testing::Combine(::testing::Values(Color{0, 0, 0, 1}, Color{1, 1, 1, 1},
                                                              Color{0.25f, 0.5f, 0.75f, 1},
                                                              Color{0.9f, 0.1f, 0.6f, 1}),
                                            ::testing::Bool()));

// Camera sizes for a 180-pixel target: 64 pixels per unit (the pictures' own size, so 1:1 copies
// at scale 1), 32, 45 and about 27.3: a spread of ratios, exact and inexact in SDL's 16.16 steps.
INSTANTIATE_TEST_SUITE_P(Zooms, SoftwareCopyTest, ::testing::Values(1.40625f, 2.8125f, 2.f, 3.3f));

}  // namespace
