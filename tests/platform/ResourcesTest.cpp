/*
 * Checks how sprites, materials and atlases are loaded by writing a small content folder to disk
 * and reading it back through Resources and Atlas. The fixture builds a sheet, an atlas
 * description and a name table, points the application at them and empties the cache, so each test
 * starts from files it knows. Lookups go from the name table to atlas frames, and failures are
 * checked through the debug log. The last test uses the game's own content instead of the fixture.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/Atlas.h"
#include "platform/Debug.h"
#include "platform/Files.h"
#include "platform/Resources.h"
#include "support/EngineFixture.h"

using namespace cf;
namespace fs = std::filesystem;

namespace {
// Creates missing parent folders and replaces any earlier content. The stream is a temporary that
// closes at the end of its statement, so the text is on disk before the caller reads it.
void WriteText(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

// A 64 x 32 sheet: left square red, right square blue.
void WriteSheet(const fs::path& p) {
    fs::create_directories(p.parent_path());
    // RGBA32 means the bytes lie in the order red, green, blue, alpha on either endianness, so
    // px[0] below is red on any machine.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 32, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            // Rows are stepped by the pitch, which is in bytes and may be larger than width x 4.
            auto* px = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            px[0] = x < 32 ? 255 : 0;
            px[1] = 0;
            px[2] = x < 32 ? 0 : 255;
            px[3] = 255;
        }
    IMG_SavePNG(s, p.string().c_str());
    SDL_FreeSurface(s);
}

// Grass is the red half of the sheet and placement the blue half. Only placement has a border, and
// the clip uses grass twice, so frames may repeat within a clip.
const char* kAtlas = R"({
 "image": "tiles.png", "pixelsPerUnit": 32,
 "frames": {
  "grass": {"x": 0, "y": 0, "w": 32, "h": 32, "pivotX": 0, "pivotY": 0},
  "placement": {"x": 32, "y": 0, "w": 32, "h": 32, "pivotX": 0.5, "pivotY": 0.25,
                "border": [4, 5, 6, 7]}
 },
 "clips": {"wave": {"frames": ["grass", "placement", "grass"], "fps": 8, "loop": false,
                    "events": [{"frame": 1, "name": "Hit"}]}}
})";
}  // namespace

class ResourcesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The process id keeps test processes that run at the same time out of each other's
        // folder; the removal below clears what an earlier run with the same id may have left.
        dir = fs::temp_directory_path() / ("cf-content-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        WriteSheet(dir / "sprites" / "tiles.png");
        WriteText(dir / "sprites" / "tiles.json", kAtlas);
        // One alias to an atlas frame, one material described in place, and one alias whose frame
        // is not in the atlas.
        WriteText(dir / "resources.json", R"({
          "Image/PlacementTile": {"sprite": "tiles/placement"},
          "Image/OutlineMaterial": {"material": {"shader": "Sprites/Outline",
                                    "outlineColor": [1, 0.5, 0], "outlineWidth": 2}},
          "Image/Broken": {"sprite": "tiles/nothing"}
        })");
        Application::SetContentPath(dir.string());
        // Cleared after the path changes, so nothing cached from other content answers for the
        // files just written.
        Resources::Clear();
    }
    void TearDown() override {
        // The cache is emptied before the folder goes, so later tests do not get sprites from
        // deleted files.
        Resources::Clear();
        Application::SetContentPath("");
        fs::remove_all(dir);
        EngineTest::TearDown();
    }
    fs::path dir;
};

TEST_F(ResourcesTest, AtlasFramesKeepRectanglePivotBorderAndScale) {
    AtlasPtr atlas = Resources::LoadAtlas("tiles");
    ASSERT_NE(atlas, nullptr);
    SpritePtr p = atlas->GetSprite("placement");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->rect.x, 32.f);
    EXPECT_EQ(p->rect.w, 32.f);
    EXPECT_EQ(p->pivot, Vector2(0.5f, 0.25f));
    EXPECT_EQ(p->pixelsPerUnit, 32.f);
    // 32 pixels at 32 pixels per unit make one unit each way.
    EXPECT_EQ(p->worldSize(), Vector2(1, 1));
    EXPECT_EQ(p->border.left, 4.f);
    // The border array starts with left and ends with top, so [4, 5, 6, 7] gives left 4 and top 7.
    EXPECT_EQ(p->border.top, 7.f);
    // Both halves are readable through the one sprite: its texture is the whole sheet, and only
    // the rectangle selects the frame. x = 40 is in the blue half, x = 3 in the red.
    EXPECT_EQ(p->texture->GetPixel(40, 3), 0x0000ffffu);
    EXPECT_EQ(p->texture->GetPixel(3, 3), 0xff0000ffu);
    // Holds because WriteSheet gives every pixel an alpha of 255.
    EXPECT_TRUE(p->opaque);

    const AtlasClip* wave = atlas->GetClip("wave");
    ASSERT_NE(wave, nullptr);
    ASSERT_EQ(wave->frames.size(), 3u);
    // The clip refers to the same sprite object that GetSprite returns, not to a copy.
    EXPECT_EQ(wave->frames[1], p);
    EXPECT_EQ(wave->fps, 8.f);
    EXPECT_FALSE(wave->loop);
    // The clip keeps its JSON, through which keys such as events can still be reached.
    EXPECT_TRUE(wave->data->contains("events"));
    EXPECT_EQ(atlas->GetClip("none"), nullptr);
}

TEST_F(ResourcesTest, PathsResolveThroughTheTableThenAtlasFramesAndAreCached) {
    SpritePtr direct = Resources::LoadSprite("tiles/placement");
    ASSERT_NE(direct, nullptr);
    // The alias must lead to the very same object as the direct atlas path, so one frame is never
    // loaded as two sprites.
    EXPECT_EQ(Resources::Load<Sprite>("Image/PlacementTile"), direct);
    EXPECT_EQ(Resources::LoadSprite("tiles/placement"), direct);

    MaterialPtr m = Resources::Load<Material>("Image/OutlineMaterial");
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->IsOutline());
    // The table gives three colour components; alpha is filled in as 1.
    EXPECT_EQ(m->outlineColor, (Color{1, 0.5f, 0, 1}));
    EXPECT_EQ(m->outlineWidth, 2.f);
    EXPECT_EQ(Resources::LoadMaterial("Image/OutlineMaterial"), m);
}

TEST_F(ResourcesTest, MissingResourcesAnswerNullAndAreLoggedOnce) {
    // Four ways to fail: a name in no table, a frame absent from an existing atlas, an alias to
    // such a frame, and an atlas that does not exist.
    for (const char* path : {"Image/Nope", "tiles/nothing", "Image/Broken", "noatlas/x"}) {
        Debug::Clear();
        EXPECT_EQ(Resources::LoadSprite(path), nullptr) << path;
        // The second load must also give null but add no line. The line carries the requested
        // path, so Image/Broken is reported under its own name rather than its target's.
        EXPECT_EQ(Resources::LoadSprite(path), nullptr) << path;
        EXPECT_EQ(std::count(Debug::Lines().begin(), Debug::Lines().end(),
                             std::string("Resource not found: ") + path),
                  1)
            << path;
    }
    EXPECT_EQ(Resources::LoadMaterial("Image/PlacementTile"), nullptr);  // a sprite, not a material
}

TEST_F(ResourcesTest, BadAtlasFilesNameTheFileAndTheKey) {
    struct Case {
        // The key is text that must appear in the same log line as the file's path. The
        // out-of-bounds case starts at x = 40 with width 32 and so ends at 72, past the 64 pixels
        // of the sheet.
        const char* json;
        const char* key;
    };
    const Case cases[] = {
        {R"({"frames": {}})", "image"},
        {R"({"image": "tiles.png"})", "frames"},
        {R"({"image": "tiles.png", "frames": {"a": {"x": 0, "y": 0, "w": 32}}})", "frames.a.h"},
        {R"({"image": "tiles.png", "frames": {"a": {"x": 40, "y": 0, "w": 32, "h": 32}}})",
         "frames.a"},
        {R"({"image": "tiles.png", "frames": {}, "clips": {"c": {"frames": ["zz"]}}})",
         "clips.c.frames"},
        {R"({"image": "tiles.png", "frames": {}, "pixelsPerUnit": "big"})", "wrong type"},
        {R"({"image": "missing.png", "frames": {}})", "image"},
        {"not json", "not a JSON object"},
    };
    for (const Case& c : cases) {
        // The same file is rewritten for each case, next to the real tiles.png so that only the
        // intended mistake can fail. The log is cleared too, so an earlier case's line cannot
        // satisfy a later one.
        fs::path file = dir / "sprites" / "bad.json";
        WriteText(file, c.json);
        Debug::Clear();
        EXPECT_EQ(Atlas::Load(file.string()), nullptr) << c.json;
        bool named = false;
        for (const auto& line : Debug::Lines())
            if (line.find(file.string()) != std::string::npos &&
                line.find(c.key) != std::string::npos)
                named = true;
        EXPECT_TRUE(named) << c.json;
    }
}

// Runs without the fixture, so it sets the content path and clears the cache itself at both ends.
TEST(ShippedResourcesTest, TheNamedResourcesOfTheGameResolve) {
    Application::SetContentPath("");
    Resources::Clear();
    SpritePtr tile = Resources::Load<Sprite>("Image/PlacementTile");
    ASSERT_NE(tile, nullptr) << Application::contentPath();
    EXPECT_EQ(tile, Resources::LoadSprite("tiles/placement_cell"));
    EXPECT_EQ(tile->worldSize(), Vector2(1, 1));  // one cell
    MaterialPtr outline = Resources::Load<Material>("Image/OutlineMaterial");
    ASSERT_NE(outline, nullptr);
    EXPECT_TRUE(outline->IsOutline());
    Resources::Clear();
}
