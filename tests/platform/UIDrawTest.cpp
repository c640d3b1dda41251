/*
 * Builds small widget trees on a 200x100 canvas, renders them to a frame and reads single pixels
 * or counts painted ones. One canvas unit is one pixel and y grows upwards, so the sampled points
 * follow directly from the rectangles given to the widgets. The tests change a widget and draw
 * again, since a frame is a picture of the tree at the moment of the draw. Plain colours without
 * blending let most checks compare a pixel for equality.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/SceneObject.h"
#include "platform/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIPaint.h"
#include "support/RenderFixture.h"

using namespace cf;

namespace {
// Packed pixels hold red in the top byte and alpha in the lowest. The same values serve as texture
// input and as the expected output, and the C forms are their float twins for tinting widgets.
constexpr uint32_t kRed = 0xff0000ffu;
constexpr uint32_t kGreen = 0x00ff00ffu;
constexpr uint32_t kBlue = 0x0000ffffu;
constexpr Color kRedC{1, 0, 0, 1}, kGreenC{0, 1, 0, 1}, kBlueC{0, 0, 1, 1};

// Counts pixels in the rectangle whose colour differs from the black background.
int Painted(const Frame& f, Rect r) {
    int n = 0;
    // The far edges are left out: {10, 10, 80, 40} visits x 10 to 89 and y 10 to 49.
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x)
            if (Frame::Rgb(f.At(x, y)) != 0) ++n;
    return n;
}
}  // namespace

// A 200x100 window and a canvas whose reference is the same size, so canvas units are pixels.
class UIDrawTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        Screen::SetSize(200, 100);
        canvas = Canvas::Create("Canvas");
        canvas->referenceResolution = {200, 100};
    }
    // The rectangle is measured from the parent's bottom-left corner, or the canvas's when no
    // parent is given, because Place gets {0, 0} as its anchor.
    Image* Box(const std::string& name, Rect r, Color c, LayoutRect* parent = nullptr) {
        auto* img = Image::Create(parent ? parent : canvas->rectTransform(), name, nullptr, c);
        img->rectTransform()->Place({0, 0}, {r.x, r.y}, {r.w, r.h});
        return img;
    }
    Canvas* canvas = nullptr;
};

TEST_F(UIDrawTest, ChildrenDrawOverParentsAndHiddenOnesNotAtAll) {
    auto* back = Box("back", {0, 0, 100, 100}, kRedC);
    Box("child", {20, 20, 20, 20}, kGreenC, back->rectTransform());
    Box("hidden", {60, 60, 20, 20}, kBlueC)->sceneObject()->SetActive(false);
    Frame f = Draw();
    EXPECT_EQ(f.At(30, 30), kGreen);
    // The hidden blue box covers 60..80 here, so red shows that it was skipped.
    EXPECT_EQ(f.At(70, 70), kRed);
    EXPECT_EQ(f.At(10, 10), kRed);
    EXPECT_EQ(Frame::Rgb(f.At(150, 50)), 0u);
}

TEST_F(UIDrawTest, FilledImagesDrawOnlyTheirFraction) {
    struct Row {
        FillMethod method;
        bool fromEnd;
        Vector2 painted, empty;
    };
    const Row rows[] = {
        {FillMethod::Horizontal, false, {20, 50}, {80, 50}},
        {FillMethod::Horizontal, true, {80, 50}, {20, 50}},
        {FillMethod::Vertical, false, {50, 20}, {50, 80}},
        {FillMethod::Vertical, true, {50, 80}, {50, 20}},
    };
    std::vector<uint32_t> px(16 * 16, kRed);
    auto sprite = Sprite::Create(Texture::FromPixels(16, 16, px.data()));
    // A white tint leaves the sprite's own red unchanged, so the pixels can be compared with kRed.
    auto* bar = Box("bar", {0, 0, 100, 100}, Color::White());
    bar->sprite = sprite;
    bar->type = ImageType::Filled;
    bar->fillAmount = 0.5f;
    // The same image serves all rows, so both the method and the end are set anew each time. Half
    // of 100 puts the cut at 50: the sample points at 20 and 80 lie well to either side, and
    // vertical filling starts at the bottom.
    for (const Row& r : rows) {
        bar->fillMethod = r.method;
        bar->fillFromEnd = r.fromEnd;
        Frame f = Draw();
        EXPECT_EQ(f.At(static_cast<int>(r.painted.x), static_cast<int>(r.painted.y)), kRed)
            << static_cast<int>(r.method) << r.fromEnd;
        EXPECT_EQ(Frame::Rgb(f.At(static_cast<int>(r.empty.x), static_cast<int>(r.empty.y))), 0u)
            << static_cast<int>(r.method) << r.fromEnd;
    }
    bar->fillAmount = 0;
    EXPECT_EQ(Painted(Draw(), {0, 0, 100, 100}), 0);
}

TEST_F(UIDrawTest, ScrollListClipsItsContent) {
    auto* list = ScrollList::Create(canvas->rectTransform(), "list", 0);
    list->rectTransform()->Place({0, 0}, {0, 0}, {100, 50});
    // A clear bar keeps the scroll bar out of the sampled colours.
    list->barColor = Color::Clear();
    for (Color c : {kGreenC, kBlueC}) {
        auto* item = Image::Create(list->content(), "item", nullptr, c);
        // A width of 0 still gives a full-width item, because the content sets the width of its
        // children; the height of 40 is kept.
        item->rectTransform()->sizeDelta = {0, 40};
    }
    Frame f = Draw();
    EXPECT_EQ(f.At(50, 30), kGreen);  // first item: 10..50
    EXPECT_EQ(f.At(50, 5), kBlue);    // second item: -30..10, cut at 0
    // Two items of 40 in a viewport of 50 leave 30 to scroll, so this is the far end.
    list->SetScrollOffset(30);
    Frame g = Draw();
    EXPECT_EQ(g.At(50, 45), kGreen);  // what is left of the first item: 40..50
    EXPECT_EQ(g.At(50, 35), kBlue);   // the second item moved up into view: 0..40
    EXPECT_EQ(Frame::Rgb(g.At(50, 75)), 0u) << "the first item is now above the viewport";
}

TEST_F(UIDrawTest, AnOpenDropdownListDrawsOverLaterWidgets) {
    auto* d = Dropdown::Create(canvas->rectTransform(), "d", {"一", "二"});
    d->rectTransform()->Place({0, 0}, {0, 70}, {120, 30});
    // The list has two rows of 30 below the drop-down's lower edge at 70, so it covers 10..70 of
    // this box and leaves the lowest 10 blue.
    Box("later", {0, 0, 120, 70}, kBlueC);  // created after: normally on top
    EXPECT_EQ(Draw().At(60, 50), kBlue);
    d->Show();
    Frame f = Draw();
    EXPECT_NE(f.At(60, 50), kBlue);  // the list covers 10..70
    EXPECT_EQ(f.At(60, 5), kBlue);
}

TEST_F(UIDrawTest, TextPaintsInsideItsRectangleAndScalesWithTheCanvas) {
    auto* t = Text::Create(canvas->rectTransform(), "t", "城堡", 20);
    t->rectTransform()->Place({0, 0}, {10, 10}, {80, 40});
    Frame f = Draw();
    int inside = Painted(f, {10, 10, 80, 40});
    EXPECT_GT(inside, 40);
    EXPECT_EQ(Painted(f, {100, 0, 100, 100}), 0);
    // The needed size: twice the text is twice as wide; a narrow wrapping box makes it taller.
    Vector2 one = t->preferredSize();
    t->text = "城堡城堡";
    t->wrap = false;
    EXPECT_NEAR(t->preferredSize().x, one.x * 2, 1.f);
    EXPECT_NEAR(t->preferredSize().y, one.y, 0.5f);
    // One and a half times the two-glyph width cannot hold four glyphs, so the text breaks into
    // two lines.
    t->rectTransform()->sizeDelta = {one.x * 1.5f, 40};
    t->wrap = true;
    EXPECT_NEAR(t->preferredSize().y, one.y * 2, 1.f);
    // Back to the first text and size, so that the larger drawing differs from the first in scale
    // alone.
    t->text = "城堡";
    t->rectTransform()->sizeDelta = {80, 40};
    // Twice the window, twice the glyphs: about four times the ink.
    Screen::SetSize(400, 200);
    Frame big = Draw(400, 200);
    int scaled = Painted(big, {20, 20, 160, 80});
    // Painted counts a partly covered edge pixel as a whole one, so the ratio is only near 4 and
    // gets a margin on both sides.
    EXPECT_GT(scaled, inside * 3);
    EXPECT_LT(scaled, inside * 5);
}

TEST_F(UIDrawTest, SlicedFramesKeepTheirCornersAtTheBorderScale) {
    // A 12x12 picture: a 4-pixel red frame round a green middle.
    std::vector<uint32_t> px(12 * 12, kRed);
    for (int y = 4; y < 8; ++y)
        for (int x = 4; x < 8; ++x) px[y * 12 + x] = kGreen;
    auto base = Sprite::Create(Texture::FromPixels(12, 12, px.data()));
    auto sliced = std::make_shared<Sprite>(*base);
    // The border is in sprite pixels and is set on a copy of the sprite.
    sliced->border = {4, 4, 4, 4};
    auto* img = Box("frame", {0, 0, 200, 100}, Color::White());
    img->sprite = sliced;
    img->type = ImageType::Sliced;
    img->borderScale = 2.f;  // corners 8 pixels
    Frame f = Draw();
    EXPECT_EQ(f.At(3, 50), kRed);
    // With the border at its plain 4 pixels this point would already be green.
    EXPECT_EQ(f.At(7, 50), kRed);
    EXPECT_EQ(f.At(9, 50), kGreen);
    EXPECT_EQ(f.At(100, 91), kGreen);
    // The top edge is 8 high as well and starts at 100 - 8 = 92, between this point and the one
    // before.
    EXPECT_EQ(f.At(100, 93), kRed);
    EXPECT_EQ(f.At(196, 2), kRed);
}
