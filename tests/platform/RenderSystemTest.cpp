#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/LineRenderer.h"
#include "platform/Material.h"
#include "platform/RenderContext.h"
#include "platform/Renderer.h"
#include "platform/SortingLayer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutRect.h"
#include "support/RenderFixture.h"

using namespace cf;

namespace {
constexpr uint32_t kRed = 0xff0000ffu;
constexpr uint32_t kGreen = 0x00ff00ffu;
constexpr uint32_t kBlue = 0x0000ffffu;
constexpr uint32_t kWhite = 0xffffffffu;

std::vector<std::string> Names(const std::vector<Ref<Renderer>>& order) {
    std::vector<std::string> out;
    for (auto& r : order)
        if (r) out.push_back(r->sceneObject()->name());
    return out;
}

// Draws a filled rectangle in screen pixels: the UI's way of drawing.
class ScreenBox : public Renderer {
public:
    Rect rect;
    Color color;
    bool ScreenSpace() const override { return true; }
    void Draw(RenderContext&) override { Graphics::FillRect(rect, color); }
};
}  // namespace

TEST_F(RenderTest, SortsByLayerThenOrderThenHigherYFirst) {
    struct Item {
        const char* name;
        const char* layer;
        int order;
        float y;
    };
    // Listed in creation order; the expected drawing order is below.
    const Item items[] = {
        {"ui", "UI", -5, 0},          {"unitLow", "Unit", 0, -1},  {"unitHigh", "Unit", 0, 2},
        {"unitOrder1", "Unit", 1, 3}, {"ground", "Ground", 9, -3}, {"fx", "Effects", 0, 0},
        {"sameA", "Default", 0, 0},   {"sameB", "Default", 0, 0},
    };
    for (const Item& it : items) {
        auto* sr = Place(Solid(kRed, 8), {0, it.y, 0}, it.name);
        sr->sortingLayerName = it.layer;
        sr->sortingOrder = it.order;
    }
    Draw();
    EXPECT_EQ(Names(render->lastDrawOrder()),
              (std::vector<std::string>{"ground", "sameA", "sameB", "unitHigh", "unitLow",
                                        "unitOrder1", "fx", "ui"}));
}

TEST_F(RenderTest, LayerNamesHaveAFixedOrderAndUnknownNamesSortAsDefault) {
    const auto& names = SortingLayer::Names();
    ASSERT_EQ(names.size(), 7u);
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(SortingLayer::IndexOf(names[i]), static_cast<int>(i)) << names[i];
    EXPECT_EQ(SortingLayer::IndexOf("NoSuchLayer"), SortingLayer::IndexOf("Default"));
}

TEST_F(RenderTest, SkipsInactiveObjectsDisabledRenderersAndWhatTheCameraCannotSee) {
    Place(Solid(kRed, 8), {0, 0, 0}, "shown");
    Place(Solid(kRed, 8), {0, 0, 0}, "inactive")->sceneObject()->SetActive(false);
    Place(Solid(kRed, 8), {0, 0, 0}, "disabled")->SetEnabled(false);
    auto* parent = SceneObject::Create("parent");
    Place(Solid(kRed, 8), {0, 0, 0}, "childOfInactive")
        ->transform()
        .SetParent(&parent->transform());
    parent->SetActive(false);
    // The view is x -10..10, y -5..5; a 1-unit sprite is culled once it lies wholly outside.
    Place(Solid(kRed), {10.4f, 0, 0}, "edgeOverlap");
    Place(Solid(kRed), {10.6f, 0, 0}, "outRight");
    Place(Solid(kRed), {0, -5.6f, 0}, "outBelow");
    Draw();
    EXPECT_EQ(Names(render->lastDrawOrder()), (std::vector<std::string>{"shown", "edgeOverlap"}));
    EXPECT_EQ(render->stats().renderersCulled, 2);
}

TEST_F(RenderTest, SpriteLandsWhereTheCameraMapsItsWorldPosition) {
    Place(Solid(kRed), {2, 1, 0});  // one unit square around (2, 1): pixels 115..125, 55..65
    Frame f = Draw();
    EXPECT_EQ(f.At(120, 60), kRed);
    EXPECT_EQ(f.At(115, 55), kRed);
    EXPECT_EQ(f.At(124, 64), kRed);
    EXPECT_EQ(Frame::Rgb(f.At(114, 60)), 0u);
    EXPECT_EQ(Frame::Rgb(f.At(125, 60)), 0u);
    EXPECT_EQ(Frame::Rgb(f.At(120, 65)), 0u);
    EXPECT_EQ(Frame::Rgb(f.At(120, 54)), 0u);

    // Moving the camera moves the picture the other way.
    camera->transform().SetPosition({2, 1, -10});
    Frame g = Draw();
    EXPECT_EQ(g.At(100, 50), kRed);
    EXPECT_EQ(Frame::Rgb(g.At(120, 60)), 0u);
}

TEST_F(RenderTest, LowerSpriteStandsInFrontOfHigherOne) {
    Place(Solid(kBlue), {0, 0.4f, 0}, "back");
    Place(Solid(kRed), {0, 0, 0}, "front");  // created later but would lose on creation order
    Place(Solid(kGreen), {0, 0.2f, 0}, "middle");
    Frame f = Draw();
    EXPECT_EQ(f.At(100, 50), kRed);
    EXPECT_EQ(f.At(100, 56), kGreen);  // above the red square's top edge, inside the green one
    EXPECT_EQ(f.At(100, 58), kBlue);
}

TEST_F(RenderTest, MirroringAndFlipsShowThePictureTheRightWayRound) {
    struct Case {
        const char* what;
        bool turnSelf, turnParent, flipX;
        bool mirrored;
    };
    const Case cases[] = {
        {"plain", false, false, false, false},
        {"turned 180 about y", true, false, false, true},
        {"flipX", false, false, true, true},
        {"turned and flipX", true, false, true, false},
        {"parent turned", false, true, false, true},
        {"parent and self turned", true, true, false, false},
    };
    for (const Case& c : cases) {
        Engine::Reset();
        SetUp();
        auto* parent = SceneObject::Create("parent");
        // Quarters: red top-left, blue top-right, green bottom-left, white bottom-right.
        auto* sr = Place(Quarters(kRed, kBlue, kGreen, kWhite), {0, 0, 0});
        sr->transform().SetParent(&parent->transform());
        if (c.turnParent) parent->transform().SetEulerAngles({0, 180, 0});
        if (c.turnSelf) sr->transform().SetLocalEulerAngles({0, 180, 0});
        sr->flipX = c.flipX;
        Frame f = Draw();
        // A mirror swaps left and right but keeps top and bottom (it is not a half turn).
        EXPECT_EQ(f.At(97, 53), c.mirrored ? kBlue : kRed) << c.what;
        EXPECT_EQ(f.At(103, 53), c.mirrored ? kRed : kBlue) << c.what;
        EXPECT_EQ(f.At(97, 47), c.mirrored ? kWhite : kGreen) << c.what;
        EXPECT_EQ(sr->transform().IsMirrored(), c.turnSelf != c.turnParent) << c.what;
    }
}

TEST_F(RenderTest, MirroredSpriteTurnsAboutItsPivot) {
    // Pivot at the left edge: turning about y swings the picture to the other side.
    auto* sr = Place(Solid(kRed, 64, {0, 0}), {0, 0, 0});
    Frame f = Draw();
    EXPECT_EQ(f.At(105, 55), kRed);
    EXPECT_EQ(Frame::Rgb(f.At(95, 55)), 0u);
    sr->transform().SetEulerAngles({0, 180, 0});
    Frame g = Draw();
    EXPECT_EQ(g.At(95, 55), kRed);
    EXPECT_EQ(Frame::Rgb(g.At(105, 55)), 0u);
    Rect b = sr->WorldBounds();
    EXPECT_FLOAT_EQ(b.x, -1.f);
    EXPECT_FLOAT_EQ(b.w, 1.f);
}

TEST_F(RenderTest, BoundsFollowScaleRotationAndPivot) {
    auto* sr = Place(Solid(kRed, 64, {0.5f, 0}), {3, 2, 0});  // bottom-centre pivot
    sr->transform().SetLocalScale({2, 3, 1});
    Bounds b = sr->bounds();
    EXPECT_NEAR(b.center.x, 3.f, 1e-5);
    EXPECT_NEAR(b.center.y, 3.5f, 1e-5);
    EXPECT_NEAR(b.extents.x, 1.f, 1e-5);
    EXPECT_NEAR(b.extents.y, 1.5f, 1e-5);
    sr->transform().SetLocalScale({1, 1, 1});
    sr->transform().SetEulerAngles({0, 0, 45});
    Bounds r = sr->bounds();
    EXPECT_NEAR(r.extents.x, std::sqrt(2.f) / 2, 1e-4);  // a square on its corner
    sr->sprite = nullptr;
    EXPECT_EQ(sr->bounds().extents, Vector3{});
}

TEST_F(RenderTest, ColourTintsAndAlphaBlends) {
    auto* sr = Place(Solid(0xffffffffu), {0, 0, 0});
    sr->SetColor({1, 0, 0, 1});
    EXPECT_EQ(Draw().At(100, 50), kRed);
    sr->SetColor({0, 0, 1, 0.5f});
    uint32_t half = Draw().At(100, 50);
    EXPECT_NEAR(static_cast<int>((half >> 8) & 0xff), 128, 2);  // half blue over black
    EXPECT_EQ(half >> 24, 0u);
    sr->SetColor({1, 1, 1, 0});
    EXPECT_EQ(Frame::Rgb(Draw().At(100, 50)), 0u);
}

TEST_F(RenderTest, OutlineMaterialRingsTheOpaquePixels) {
    auto* sr = Place(Solid(kRed), {0, 0, 0});
    auto mat = Material::FromShader("Sprites/Outline");
    mat->outlineColor = {0, 1, 0, 1};
    mat->outlineWidth = 32;  // texels: half the square, 5 screen pixels at 10 px per unit
    sr->material = mat;
    Frame f = Draw();
    EXPECT_EQ(f.At(100, 50), kRed);
    EXPECT_EQ(f.At(107, 50), kGreen);  // just right of the square (95..105)
    EXPECT_EQ(f.At(100, 42), kGreen);  // just below it
    EXPECT_EQ(Frame::Rgb(f.At(112, 50)), 0u);
    sr->material = nullptr;
    EXPECT_EQ(Frame::Rgb(Draw().At(107, 50)), 0u);
    EXPECT_FALSE(Material::IsKnownShader("Custom/Nope"));
    EXPECT_TRUE(Material::IsKnownShader("Sprites/Default"));
}

TEST_F(RenderTest, LinesDrawTheirWidthColourAndClosedLoop) {
    auto* lr = SceneObject::Create("line")->AddComponent<LineRenderer>();
    lr->SetPositions({{-5, 0, 0}, {5, 0, 0}});
    lr->SetWidth(0.4f);  // 4 pixels
    lr->SetColors({0, 1, 0, 1}, {0, 1, 0, 1});
    Frame f = Draw();
    EXPECT_EQ(f.At(100, 50), kGreen);
    EXPECT_EQ(f.At(60, 51), kGreen);
    EXPECT_EQ(Frame::Rgb(f.At(100, 54)), 0u);
    EXPECT_EQ(Frame::Rgb(f.At(40, 50)), 0u);  // past the end

    // A closed box: the closing side from the last point back to the first is drawn too.
    lr->SetPositionCount(4);
    lr->SetPositions({{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}});
    lr->loop = true;
    Frame g = Draw();
    EXPECT_EQ(g.At(80, 50), kGreen);   // left side, only there because of the loop
    EXPECT_EQ(g.At(120, 50), kGreen);  // right side
    EXPECT_EQ(Frame::Rgb(g.At(100, 50)), 0u);
    lr->loop = false;
    EXPECT_EQ(Frame::Rgb(Draw().At(80, 50)), 0u);
}

TEST_F(RenderTest, ScreenSpaceRenderersDrawOverTheWorldInPixels) {
    Place(Solid(kRed, 128), {0, 0, 0});  // 90..110 by 40..60
    auto* box = SceneObject::Create("box")->AddComponent<ScreenBox>();
    box->sortingLayerName = "UI";
    box->rect = {95, 45, 10, 10};
    box->color = {0, 0, 1, 1};
    Frame f = Draw();
    EXPECT_EQ(f.At(100, 50), kBlue);
    EXPECT_EQ(f.At(93, 50), kRed);
    // Without a camera the world is not drawn but the screen is.
    camera->sceneObject()->SetActive(false);
    Frame g = Draw();
    EXPECT_EQ(g.At(100, 50), kBlue);
    EXPECT_EQ(Frame::Rgb(g.At(93, 50)), 0u);
}

TEST_F(RenderTest, ClipRectanglesNestAndHideWhatIsOutside) {
    class Clipped : public Renderer {
    public:
        bool ScreenSpace() const override { return true; }
        void Draw(RenderContext&) override {
            Graphics::PushClip({50, 0, 100, 100});
            Graphics::PushClip({0, 0, 80, 100});  // intersected: 50..80
            Graphics::FillRect({0, 0, 200, 100}, {1, 0, 0, 1});
            Graphics::PopClip();
            Graphics::FillRect({0, 0, 200, 20}, {0, 1, 0, 1});  // back to 50..150
            Graphics::PopClip();
            Graphics::PushClip({0, 0, 0, 0});  // empty: hides everything
            Graphics::FillRect({0, 0, 200, 100}, {0, 0, 1, 1});
            Graphics::PopClip();
        }
    };
    SceneObject::Create("clip")->AddComponent<Clipped>();
    Frame f = Draw();
    EXPECT_EQ(f.At(60, 50), kRed);
    EXPECT_EQ(Frame::Rgb(f.At(40, 50)), 0u);
    EXPECT_EQ(Frame::Rgb(f.At(90, 50)), 0u);
    EXPECT_EQ(f.At(120, 10), kGreen);
    EXPECT_EQ(Frame::Rgb(f.At(160, 10)), 0u);
}

TEST_F(RenderTest, DrawCallsOutsideAPassDoNothing) {
    EXPECT_FALSE(Graphics::IsDrawing());
    Graphics::FillRect({0, 0, 10, 10}, {1, 0, 0, 1});
    Graphics::DrawText("无", {0, 0, 10, 10}, {});
    Graphics::PushClip({0, 0, 1, 1});
    Graphics::PopClip();
    EXPECT_EQ(Graphics::targetWidth(), Screen::width());
}

TEST_F(RenderTest, HeadlessDrawsOnlyWhenAScreenshotIsAsked) {
    namespace fs = std::filesystem;
    Place(Solid(kRed), {0, 0, 0});
    Screen::SetSize(200, 100);
    Frames(3);
    EXPECT_EQ(render->stats().framesDrawn, 0);

    fs::path file = fs::temp_directory_path() / ("cf-shot-" + std::to_string(::getpid()) + ".png");
    fs::remove(file);
    render->RequestScreenshot(file.string());
    Frames(1);
    EXPECT_EQ(render->stats().framesDrawn, 1);
    ASSERT_TRUE(render->lastScreenshotOk());
    Frames(1);
    EXPECT_EQ(render->stats().framesDrawn, 1);  // one request, one drawn frame

    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    ASSERT_NE(loaded, nullptr);
    Frame png(SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0));
    SDL_FreeSurface(loaded);
    ASSERT_EQ(png.s->w, 200);
    ASSERT_EQ(png.s->h, 100);
    EXPECT_EQ(png.At(100, 50), kRed);
    EXPECT_EQ(png.At(10, 10), 0x000000ffu);
    fs::remove(file);

    render->RequestScreenshot("/nonexistent-dir/x/shot.png");
    Frames(1);
    EXPECT_FALSE(render->lastScreenshotOk());
}

TEST_F(RenderTest, ScreenshotsGoThroughTheWriterAndAFailedWriteIsReportedWithItsReason) {
    namespace fs = std::filesystem;
    Place(Solid(kRed), {0, 0, 0});
    Screen::SetSize(200, 100);

    // What reaches the writer is the whole picture, encoded before anything touches the disk.
    std::string written, writtenTo;
    render->SetScreenshotWriter([&](const std::string& path, std::string_view png, std::string*) {
        writtenTo = path;
        written.assign(png);
        return true;
    });
    render->RequestScreenshot("memory.png");
    Frames(1);
    ASSERT_TRUE(render->lastScreenshotOk());
    EXPECT_EQ(writtenTo, "memory.png");
    SDL_Surface* decoded =
        IMG_Load_RW(SDL_RWFromConstMem(written.data(), static_cast<int>(written.size())), 1);
    ASSERT_NE(decoded, nullptr) << IMG_GetError();
    Frame png(SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0));
    SDL_FreeSurface(decoded);
    EXPECT_EQ(png.At(100, 50), kRed);

    // A disk that fills up half way: the failure and its reason reach the caller.
    render->SetScreenshotWriter([](const std::string& path, std::string_view, std::string* error) {
        *error = "cannot write " + path + ": No space left on device";
        return false;
    });
    render->RequestScreenshot("full.png");
    Frames(1);
    EXPECT_FALSE(render->lastScreenshotOk());
    EXPECT_EQ(render->lastScreenshotError(), "cannot write full.png: No space left on device");

    // The real writer: a file where the folder should be fails, and leaves nothing behind.
    render->SetScreenshotWriter(nullptr);
    fs::path dir = fs::temp_directory_path() / ("cf-shots-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "plain") << "not a folder";
    render->RequestScreenshot((dir / "plain" / "shot.png").string());
    Frames(1);
    EXPECT_FALSE(render->lastScreenshotOk());
    EXPECT_NE(render->lastScreenshotError().find("Not a directory"), std::string::npos)
        << render->lastScreenshotError();
    render->RequestScreenshot((dir / "shot.png").string());
    Frames(1);
    EXPECT_TRUE(render->lastScreenshotOk()) << render->lastScreenshotError();
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 2);
    fs::remove_all(dir);
}

TEST_F(RenderTest, TransparentPixelsShowWhatIsBehindAndOpaqueOnesHideIt) {
    Place(Solid(kRed, 128), {0, 0, 0}, "back")->sortingOrder = 0;
    // Top-left quarter transparent, the rest blue.
    auto holed = Quarters(0x00000000u, kBlue, kBlue, kBlue);
    EXPECT_FALSE(holed->opaque);
    EXPECT_TRUE(Solid(kBlue)->opaque);
    Place(holed, {0, 0, 0}, "front")->sortingOrder = 1;
    Frame f = Draw();
    EXPECT_EQ(f.At(97, 53), kRed);
    EXPECT_EQ(f.At(103, 53), kBlue);
    EXPECT_EQ(f.At(97, 47), kBlue);
}

TEST_F(RenderTest, AnEngineHasOneRenderSystemAndAResetRemovesIt) {
    EXPECT_EQ(RenderSystem::Install({}), render);
    EXPECT_EQ(RenderSystem::Get(), render);
    Engine::Reset();
    EXPECT_EQ(RenderSystem::Get(), nullptr);
    EXPECT_EQ(Engine::Get().GetSystem<RenderSystem>(), nullptr);
}

TEST_F(RenderTest, TurnsAboutZAreCounterClockwiseAndCombineWithMirrors) {
    struct Case {
        float z;
        bool mirrored;
        uint32_t topLeft, bottomLeft;
    };
    // Quarters: red top-left, blue top-right, green bottom-left, white bottom-right.
    const Case cases[] = {
        {90, false, kBlue, kRed},      // a quarter turn left: the top-left corner goes down
        {-90, false, kGreen, kWhite},  // a quarter turn right
        {180, false, kWhite, kBlue},
        {90, true, kWhite, kGreen},  // the z turn applies first, then the mirror about y
    };
    for (const Case& c : cases) {
        Engine::Reset();
        SetUp();
        auto* sr = Place(Quarters(kRed, kBlue, kGreen, kWhite), {0, 0, 0});
        sr->transform().SetLocalEulerAngles({0, c.mirrored ? 180.f : 0.f, c.z});
        Frame f = Draw();
        EXPECT_EQ(f.At(97, 53), c.topLeft) << c.z << (c.mirrored ? " mirrored" : "");
        EXPECT_EQ(f.At(97, 47), c.bottomLeft) << c.z << (c.mirrored ? " mirrored" : "");
    }
}

namespace {
// A window on SDL's dummy video driver: nothing is shown, but sizes, modes and events behave.
class WindowTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RenderSystem::Options o;
        o.headless = false;
        o.windowOnDummyDriver = true;
        o.width = 640;
        o.height = 360;
        render = RenderSystem::Install(o);
        auto* camObj = SceneObject::Create("Main Camera");
        camObj->SetTag("MainCamera");
        camera = camObj->AddComponent<Camera>();
        camera->orthographicSize = 5;
        camera->backgroundColor = {0, 0, 0, 1};
        // One world unit square at the origin, a HUD box in the top-left and bottom-right
        // corners.
        std::vector<uint32_t> red(64 * 64, kRed);
        auto* sr = SceneObject::Create("sprite")->AddComponent<SpriteRenderer>();
        sr->sprite = Sprite::Create(Texture::FromPixels(64, 64, red.data()), 64.f, {0.5f, 0.5f});
        canvas = Canvas::Create("HUD");
        topLeft = Image::Create(canvas->rectTransform(), "topLeft", nullptr, {0, 1, 0, 1});
        topLeft->rectTransform()->Place({0, 1}, {0, 0}, {100, 100});
        bottomRight = Image::Create(canvas->rectTransform(), "bottomRight", nullptr, {0, 0, 1, 1});
        bottomRight->rectTransform()->Place({1, 0}, {0, 0}, {100, 100});
    }

    // The window's next frame as drawn, read back through the screenshot path.
    Frame Shot() {
        std::string png;
        render->SetScreenshotWriter([&](const std::string&, std::string_view bytes, std::string*) {
            png.assign(bytes);
            return true;
        });
        render->RequestScreenshot("window.png");
        Frames(1);
        if (!render->lastScreenshotOk()) return Frame();
        SDL_Surface* s =
            IMG_Load_RW(SDL_RWFromConstMem(png.data(), static_cast<int>(png.size())), 1);
        if (!s) return Frame();
        Frame f(SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0));
        SDL_FreeSurface(s);
        return f;
    }

    // Everything that depends on the window's size, for a window of w x h pixels.
    void ExpectLaidOutFor(int w, int h, const std::string& when) {
        SCOPED_TRACE(when);
        int ww = 0, wh = 0;
        SDL_GetWindowSize(render->window(), &ww, &wh);
        EXPECT_EQ(ww, w);
        EXPECT_EQ(wh, h);
        ASSERT_EQ(Screen::width(), w);
        ASSERT_EQ(Screen::height(), h);
        EXPECT_FLOAT_EQ(camera->aspect(), static_cast<float>(w) / static_cast<float>(h));
        Rect view = camera->ViewRect();
        EXPECT_FLOAT_EQ(view.h, 10.f);
        EXPECT_FLOAT_EQ(view.w, 10.f * static_cast<float>(w) / static_cast<float>(h));
        Rect tl = topLeft->rectTransform()->screenRect(),
             br = bottomRight->rectTransform()->screenRect();
        float side = 100.f * canvas->scaleFactor();
        EXPECT_NEAR(tl.x, 0, 1e-3);
        EXPECT_NEAR(tl.y + tl.h, static_cast<float>(h), 1e-3);
        EXPECT_NEAR(br.x + br.w, static_cast<float>(w), 1e-3);
        EXPECT_NEAR(br.y, 0, 1e-3);
        EXPECT_NEAR(tl.w, side, 1e-3);

        Frame f = Shot();
        ASSERT_NE(f.s, nullptr) << render->lastScreenshotError();
        EXPECT_EQ(f.s->w, w);
        EXPECT_EQ(f.s->h, h);
        const int unit = h / 10;  // pixels per world unit: the camera shows 10 units of height
        EXPECT_EQ(f.At(w / 2, h / 2), kRed);
        EXPECT_EQ(f.At(w / 2 + unit / 2 - 2, h / 2 + unit / 2 - 2), kRed);
        EXPECT_EQ(Frame::Rgb(f.At(w / 2 + unit / 2 + 2, h / 2)), 0u);
        EXPECT_EQ(f.At(2, h - 3), kGreen);
        EXPECT_EQ(f.At(static_cast<int>(side) - 3, h - static_cast<int>(side) + 2), kGreen);
        EXPECT_EQ(f.At(w - 3, 2), kBlue);
        EXPECT_EQ(Frame::Rgb(f.At(w - 3, h - 3)), 0u);
    }

    RenderSystem* render = nullptr;
    Camera* camera = nullptr;
    Canvas* canvas = nullptr;
    Image* topLeft = nullptr;
    Image* bottomRight = nullptr;
};
}  // namespace

TEST_F(WindowTest, FullscreenAndResizesKeepTheWholePictureAndTheHudLaidOutForTheNewSize) {
    ASSERT_FALSE(render->headless()) << render->windowError();
    SDL_Rect display{};
    ASSERT_EQ(SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(render->window()), &display), 0);
    ASSERT_NE(display.w, 640);
    Frames(1);
    ExpectLaidOutFor(640, 360, "the window as opened");

    render->ToggleFullscreen();
    EXPECT_TRUE(render->fullscreen());
    ExpectLaidOutFor(display.w, display.h, "fullscreen");
    render->ToggleFullscreen();
    EXPECT_FALSE(render->fullscreen());
    ExpectLaidOutFor(640, 360, "back in the window");

    // A resize arrives as a window event, as a player's drag of the border would.
    SDL_SetWindowSize(render->window(), 800, 600);
    Frames(1);
    ExpectLaidOutFor(800, 600, "resized");
    render->ToggleFullscreen();
    ExpectLaidOutFor(display.w, display.h, "fullscreen again");
    render->ToggleFullscreen();
    ExpectLaidOutFor(800, 600, "back to the resized window");
}

TEST_F(WindowTest, F11AndAltEnterToggleFullscreenButAHeldKeyDoesNotRepeatIt) {
    ASSERT_FALSE(render->headless()) << render->windowError();
    auto press = [](SDL_Keycode key, Uint16 mod, bool repeat) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        e.key.repeat = repeat ? 1 : 0;
        SDL_PushEvent(&e);
        Frames(1);
    };
    press(SDLK_F11, KMOD_NONE, false);
    EXPECT_TRUE(render->fullscreen());
    press(SDLK_F11, KMOD_NONE, true);
    EXPECT_TRUE(render->fullscreen());
    press(SDLK_RETURN, KMOD_LALT, false);
    EXPECT_FALSE(render->fullscreen());
    EXPECT_EQ(Screen::width(), 640);
    press(SDLK_RETURN, KMOD_NONE, false);
    EXPECT_FALSE(render->fullscreen());
}

// Renderers join the draw when made and leave when destroyed; the list they sit in closes up
// behind many destroys without changing who draws first.
TEST_F(RenderTest, RenderersMadeAndDestroyedKeepTheCreationOrder) {
    auto sprite = Solid(kRed, 8);
    std::vector<SpriteRenderer*> made;
    for (int i = 0; i < 300; ++i)
        made.push_back(Place(sprite, {0, 0, 0}, ("r" + std::to_string(i)).c_str()));
    std::vector<std::string> all, expected;
    for (int i = 0; i < 300; ++i) {
        all.push_back("r" + std::to_string(i));
        if (i % 4 == 0) {
            expected.push_back(all.back());
        } else if (i % 2) {
            Destroy(made[static_cast<size_t>(i)]->sceneObject());
        } else {
            Destroy(made[static_cast<size_t>(i)]);  // the renderer alone
        }
    }
    Draw();  // destroys take effect at the end of the frame: until then all still draw
    EXPECT_EQ(Names(render->lastDrawOrder()), all);
    Frames(1);
    made[0]->sceneObject()->SetActive(false);
    for (int i = 0; i < 5; ++i) {
        Place(sprite, {0, 0, 0}, ("n" + std::to_string(i)).c_str());
        expected.push_back("n" + std::to_string(i));
    }
    made[0]->sceneObject()->SetActive(true);  // back in its old place, not at the end
    Draw();
    EXPECT_EQ(Names(render->lastDrawOrder()), expected);
    Engine::Reset();
    EXPECT_EQ(Renderer::All().size(), 0u);
}

// The drawable list keeps creation order through any churn: renderers turned off and on again
// (one at a time, and many between two draws), destroyed, made, and moved under inactive
// objects. Sprites at one height on one layer draw in creation order, so the drawn names are the
// list's order.
TEST_F(RenderTest, TheDrawableListKeepsCreationOrderThroughChurn) {
    auto sprite = Solid(kRed, 8);
    auto* hidden = SceneObject::Create("hidden");
    hidden->SetActive(false);
    std::vector<SpriteRenderer*> made;  // null once destroyed
    int named = 0;
    auto make = [&] {
        made.push_back(Place(sprite, {0, 0, 0}, ("r" + std::to_string(named++)).c_str()));
    };
    for (int i = 0; i < 150; ++i) make();
    std::mt19937 rng(7);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto expected = [] {
        std::vector<std::string> names;
        for (Renderer* r : Renderer::All())
            if (r && r->isActiveAndEnabled()) names.push_back(r->sceneObject()->name());
        return names;
    };
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        // A burst of changes with no draw between them now and then: more comebacks than the
        // list merges at once.
        const int changes = step % 50 == 0 ? 200 : 1 + pick(4);
        for (int k = 0; k < changes; ++k) {
            SpriteRenderer* r = made[static_cast<size_t>(pick(static_cast<int>(made.size())))];
            if (!r) continue;
            switch (pick(7)) {
                case 0:
                case 1:
                    r->SetEnabled(!r->enabled());
                    break;
                case 2:
                case 3:
                    r->sceneObject()->SetActive(!r->sceneObject()->activeFlag());
                    break;
                case 4:
                    r->transform().SetParent(r->transform().parent() ? nullptr
                                                                     : &hidden->transform());
                    break;
                case 5:
                    if (pick(3) == 0) {
                        std::replace(made.begin(), made.end(), r,
                                     static_cast<SpriteRenderer*>(nullptr));
                        Destroy(r->sceneObject());
                    }
                    break;
                default:
                    make();
                    break;
            }
        }
        Frames(1);  // destroys take effect at the end of the frame
        std::vector<std::string> listed;
        for (Renderer* r : Renderer::Drawable()) listed.push_back(r->sceneObject()->name());
        ASSERT_EQ(listed, expected());
        if (step % 3 == 0) {
            Draw();
            ASSERT_EQ(Names(render->lastDrawOrder()), listed);
        }
    }
}

// Many renderers on random layers, orders and heights, with ties and both signed zeros, draw in
// the documented order (layer, order, higher y first, creation), also where an order is too far
// out for the draw's sort key and it sorts by comparison instead.
TEST_F(RenderTest, ManyRenderersDrawInLayerOrderHeightAndCreationOrder) {
    const std::vector<std::string>& layers = SortingLayer::Names();
    ASSERT_FALSE(layers.empty());
    struct Case {
        const char* what;
        int farOrder;  // given to one renderer
    };
    const Case cases[] = {{"orders that fit the key", -3}, {"one order far out", 1 << 28}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        struct Made {
            std::string name;
            int layer, order;
            float y;
        };
        std::vector<Made> made;
        std::mt19937 rng(11);
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        const float heights[] = {-2.5f, -0.f, 0.f, 1.25f, 3.5f, -4.f};
        for (int i = 0; i < 300; ++i) {
            Made m{"m" + std::to_string(i), pick(static_cast<int>(layers.size())), pick(7) - 3,
                   heights[pick(6)]};
            if (i == 150) m.order = c.farOrder;
            auto* sr = Place(Solid(kRed, 8), {0, m.y, 0}, m.name.c_str());
            sr->sortingLayerName = layers[static_cast<size_t>(m.layer)];
            sr->sortingOrder = m.order;
            made.push_back(m);
        }
        std::stable_sort(made.begin(), made.end(), [](const Made& a, const Made& b) {
            if (a.layer != b.layer) return a.layer < b.layer;
            if (a.order != b.order) return a.order < b.order;
            return a.y > b.y;
        });
        std::vector<std::string> expected;
        for (const Made& m : made) expected.push_back(m.name);
        Draw();
        EXPECT_EQ(Names(render->lastDrawOrder()), expected);
        for (const Made& m : made) Destroy(SceneObject::Find(m.name));
        Frames(1);
    }
}

TEST_F(RenderTest, TheMainCameraIsTheFirstUsableOneTaggedSo) {
    auto makeCamera = [](const char* name, bool tagged) {
        auto* g = SceneObject::Create(name);
        if (tagged) g->SetTag("MainCamera");
        return g->AddComponent<Camera>();
    };
    Camera* untagged = makeCamera("untagged", false);
    Camera* second = makeCamera("second", true);
    EXPECT_EQ(Camera::main(), camera);
    camera->SetEnabled(false);
    EXPECT_EQ(Camera::main(), second);
    camera->SetEnabled(true);
    camera->sceneObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), second);
    camera->sceneObject()->SetActive(true);
    EXPECT_EQ(Camera::main(), camera);
    Destroy(camera->sceneObject());
    EXPECT_EQ(Camera::main(), camera);  // until the end of the frame
    Frames(1);
    EXPECT_EQ(Camera::main(), second);
    Destroy(second);
    Frames(1);
    EXPECT_EQ(Camera::main(), nullptr);
    untagged->sceneObject()->SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), untagged);
    Engine::Reset();
    EXPECT_EQ(Camera::main(), nullptr);
}

// The draw walks only the renderers listed as drawable: every way a renderer's object or the
// renderer itself turns on or off must move it in or out of that list, or it would be drawn while
// hidden or stay hidden once shown again.
TEST_F(RenderTest, TheDrawableListFollowsEveryWayARendererTurnsOnAndOff) {
    auto sprite = Solid(kRed, 8);
    auto* root = SceneObject::Create("root");
    auto* mid = SceneObject::Create("mid");
    mid->transform().SetParent(&root->transform());
    SpriteRenderer* a = Place(sprite, {0, 0, 0}, "a");
    a->transform().SetParent(&mid->transform());
    SpriteRenderer* b = Place(sprite, {0, 0, 0}, "b");
    SpriteRenderer* c = Place(sprite, {0, 0, 0}, "c");
    c->transform().SetParent(&root->transform());
    auto* lone = SceneObject::Create("lone");
    lone->SetActive(false);
    SpriteRenderer* d = nullptr;  // attached to an inactive object below

    struct Step {
        const char* what;
        std::function<void()> run;
        std::vector<std::string> drawn;  // in creation order of the renderers
    };
    const std::vector<Step> steps = {
        {"made", [] {}, {"a", "b", "c"}},
        {"grandparent off", [&] { root->SetActive(false); }, {"b"}},
        {"child switched off under an inactive parent", [&] { mid->SetActive(false); }, {"b"}},
        {"grandparent on, parent still off", [&] { root->SetActive(true); }, {"b", "c"}},
        {"parent on", [&] { mid->SetActive(true); }, {"a", "b", "c"}},
        {"renderer disabled", [&] { b->SetEnabled(false); }, {"a", "c"}},
        {"disabled renderer's object off and on",
         [&] {
             b->sceneObject()->SetActive(false);
             b->sceneObject()->SetActive(true);
         },
         {"a", "c"}},
        {"renderer enabled", [&] { b->SetEnabled(true); }, {"a", "b", "c"}},
        {"moved under an inactive object",
         [&] { a->transform().SetParent(&lone->transform()); },
         {"b", "c"}},
        {"attached to an inactive object",
         [&] {
             d = lone->AddComponent<SpriteRenderer>();
             d->sprite = sprite;
         },
         {"b", "c"}},
        {"inactive object on", [&] { lone->SetActive(true); }, {"a", "b", "c", "lone"}},
        {"moved back out", [&] { a->transform().SetParent(nullptr); }, {"a", "b", "c", "lone"}},
        {"destroyed",
         [&] {
             Destroy(b->sceneObject());
             Destroy(d);
         },
         {"a", "c"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        Frames(1);  // destroys take effect at the end of a frame
        Draw();
        EXPECT_EQ(Names(render->lastDrawOrder()), step.drawn);
        size_t truth = 0;
        for (Renderer* r : Renderer::All()) truth += r && r->isActiveAndEnabled() ? 1 : 0;
        EXPECT_EQ(Renderer::Drawable().size(), truth);
        for (Renderer* r : Renderer::Drawable()) EXPECT_TRUE(r->isActiveAndEnabled());
    }
    Engine::Reset();
    EXPECT_EQ(Renderer::Drawable().size(), 0u);
}
