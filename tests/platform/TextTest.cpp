/*
 * Checks text from measuring to pixels: sizes and line breaks come from Graphics and TextCache,
 * and drawn frames are judged by counting bright pixels inside and outside an expected rectangle.
 * The text cache is shared, so the fixture gives it a roomy budget and empties it before each
 * test. The cache tests then read its hit and miss counters around draws and lookups, which makes
 * the order of those calls part of the test.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Font.h"
#include "platform/Graphics.h"
#include "platform/RenderContext.h"
#include "platform/Renderer.h"
#include "platform/TextCache.h"
#include "platform/WorldText.h"
#include "support/RenderFixture.h"

using namespace cf;

namespace {
class TextBox : public Renderer {
public:
    std::string text;
    Rect area;
    TextStyle style;
    bool ScreenSpace() const override { return true; }
    void Draw(RenderContext&) override { Graphics::DrawText(text, area, style); }
};

// Bright pixels inside and outside a rectangle of the frame.
struct Ink {
    int inside = 0, outside = 0;
};
// The rectangle uses the frame's own pixel coordinates. A pixel is lit when red, green or blue
// exceeds 128; the low byte, alpha, is ignored, and faint smoothed edges do not count as ink.
Ink CountInk(const Frame& f, Rect r) {
    Ink ink;
    for (int y = 0; y < f.s->h; ++y)
        for (int x = 0; x < f.s->w; ++x) {
            uint32_t p = f.At(x, y);
            bool lit =
                ((p >> 24) & 0xff) > 128 || ((p >> 16) & 0xff) > 128 || ((p >> 8) & 0xff) > 128;
            if (!lit) continue;
            if (r.Contains({static_cast<float>(x), static_cast<float>(y)}))
                ++ink.inside;
            else
                ++ink.outside;
        }
    return ink;
}
}  // namespace

class TextTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        ASSERT_TRUE(Font::Available()) << Font::Path();
        // One test shrinks the budget to two lines and then to one byte, so it has to be set again
        // here for whichever test comes next.
        TextCache::Get().SetBudget(1024, 64u << 20);
        TextCache::Get().Clear();
    }
};

TEST_F(TextTest, ChineseTextMeasuresAndScalesWithSize) {
    // Four glyphs at size 20 come to about 80 pixels, so the floor of 60 leaves room for the
    // font's own spacing.
    Vector2 small = Graphics::MeasureText("城堡前线", 20);
    Vector2 big = Graphics::MeasureText("城堡前线", 40);
    EXPECT_GT(small.x, 60.f);  // four full-width glyphs, not boxes of zero width
    EXPECT_NEAR(big.x / small.x, 2.f, 0.15f);
    EXPECT_GT(big.y, small.y);
    // Empty text has no height either, not the height of one blank line.
    EXPECT_EQ(Graphics::MeasureText("", 20), Vector2{});
}

TEST_F(TextTest, DrawnTextInksOnlyItsAnchoredBox) {
    // y grows upwards here: the upper-left box starts at 60 and reaches the top at 100, and the
    // lower-right one starts at 0. Two glyphs at size 24 are about 48 pixels wide, which leaves
    // slack in a box of 80.
    struct Case {
        TextAlign anchor;
        Rect expect;  // where the ink must be
    };
    // The area is the whole 200 x 100 frame.
    const Case cases[] = {
        {TextAlign::MiddleCenter, {60, 30, 80, 40}},
        {TextAlign::UpperLeft, {0, 60, 80, 40}},
        {TextAlign::LowerRight, {120, 0, 80, 40}},
    };
    auto* box = SceneObject::Create("text")->AddComponent<TextBox>();
    box->text = "城堡";
    box->area = {0, 0, 200, 100};
    for (const Case& c : cases) {
        box->style = TextStyle{24, {1, 1, 1, 1}, c.anchor, false};
        Frame f = Draw();
        Ink ink = CountInk(f, c.expect);
        EXPECT_GT(ink.inside, 40) << static_cast<int>(c.anchor);
        EXPECT_EQ(ink.outside, 0) << static_cast<int>(c.anchor);
    }
}

TEST_F(TextTest, CacheHitsAcrossFramesAndColoursAndEvictsTheLeastRecent) {
    auto* box = SceneObject::Create("text")->AddComponent<TextBox>();
    box->text = "金币";
    box->area = {0, 0, 200, 100};
    TextCache& cache = TextCache::Get();
    Draw();
    EXPECT_EQ(cache.misses(), 1u);
    box->style.color = {1, 0, 0, 0.5f};  // colour and alpha are applied at draw time
    Draw();
    EXPECT_EQ(cache.misses(), 1u);
    EXPECT_EQ(cache.hits(), 1u);
    // Size is part of what identifies a cached line, unlike colour, so the same text is rendered
    // anew.
    box->style.size = 33;
    Draw();
    EXPECT_EQ(cache.misses(), 2u);

    cache.Clear();
    cache.SetBudget(2, 64u << 20);
    auto line = [&](const char* t) { return cache.Line(t, 20); };
    line("木材");
    line("肉");
    line("木材");  // now the most recent
    line("黄金");  // over budget: 肉 goes
    EXPECT_EQ(cache.size(), 2u);
    uint64_t misses = cache.misses();
    // Has to be asked before 肉: that lookup misses and adds a line, which would push 木材, by then
    // the least recent, out of the two-line budget.
    line("木材");
    EXPECT_EQ(cache.misses(), misses);
    line("肉");
    EXPECT_EQ(cache.misses(), misses + 1);

    cache.Clear();
    cache.SetBudget(1024, 1);  // a byte budget: only the newest survives
    line("木材");
    line("黄金");
    EXPECT_EQ(cache.size(), 1u);
}

TEST_F(TextTest, WrappingBreaksChineseBetweenCharactersButNotBeforeClosingPunctuation) {
    const std::string text = "点击任意位置继续，拖动右键可以移动镜头。敌人正在靠近城堡！";
    const float wrap = 150;
    // At about 20 pixels a glyph seven fit into 150, so breaking after every seventh would put the
    // closing ！, the 29th character, at the start of the fifth line. The text thus does put the
    // punctuation rule to work.
    const TextLayout layout = TextCache::Get().Layout(text, 20, wrap);
    ASSERT_GT(layout.lines.size(), 2u);
    std::string joined;
    for (const auto& l : layout.lines) {
        EXPECT_LE(l.width, wrap) << l.text;
        // rfind from position 0 can match only at the very start, so this asks whether the line
        // begins with the mark.
        EXPECT_NE(l.text.rfind("，", 0), 0u) << l.text;
        EXPECT_NE(l.text.rfind("。", 0), 0u) << l.text;
        EXPECT_NE(l.text.rfind("！", 0), 0u) << l.text;
        joined += l.text;
    }
    // Nothing may be lost or doubled at a break; the text has no spaces that a break could drop.
    EXPECT_EQ(joined, text);
    // Explicit breaks always break; latin text breaks at spaces.
    EXPECT_EQ(TextCache::Get().Layout("一\n二", 20, 0).lines.size(), 2u);
    const TextLayout words = TextCache::Get().Layout("alpha beta gamma delta", 20, 70);
    ASSERT_GT(words.lines.size(), 1u);
    // The space at a break belongs to neither line's end, or it would count towards the width.
    for (const auto& l : words.lines) EXPECT_NE(l.text.back(), ' ');
    // Measuring and layout must agree on the number of lines, since the height is simply lines
    // times line height.
    Vector2 m = Graphics::MeasureText(text, 20, wrap);
    EXPECT_FLOAT_EQ(m.y, layout.lineHeight * static_cast<float>(layout.lines.size()));
}

TEST_F(TextTest, WorldTextScalesWithTheCameraAndSharesTheCache) {
    auto* obj = SceneObject::Create("damage");
    obj->transform().SetPosition({0, 0, 0});
    auto* wt = obj->AddComponent<WorldText>();
    wt->text = "12";
    wt->fontSize = 20;  // two world units
    wt->SetColor({1, 1, 0, 1});
    Vector2 size = wt->worldSize();
    EXPECT_GT(size.y, 2.f);
    EXPECT_LT(size.y, 3.2f);  // a line is a little taller than the em
    Frame f = Draw();         // 10 px per unit: the text is about 20 px tall around (100, 50)
    // Half the size at 10 pixels per unit is size * 5, taken off the centre, with a pixel of
    // margin on each side: a height of 2.4 units gives rows 37 to 63.
    Ink ink =
        CountInk(f, {100 - size.x * 5 - 1, 50 - size.y * 5 - 1, size.x * 10 + 2, size.y * 10 + 2});
    EXPECT_GT(ink.inside, 20);
    EXPECT_EQ(ink.outside, 0);
    uint64_t misses = TextCache::Get().misses();
    Draw();
    EXPECT_EQ(TextCache::Get().misses(), misses);
    // Zooming out shrinks it until it is too small to draw.
    camera->orthographicSize = 200;
    // The 100-pixel frame now spans 400 units, so the two-unit text would be about half a pixel
    // tall. The empty rectangle below makes lit pixels count as outside.
    Frame g = Draw();
    EXPECT_EQ(CountInk(g, {0, 0, 0, 0}).outside, 0);
}
