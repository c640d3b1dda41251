/*
 * Renders small scenes off the normal game loop and reads pixels and counters back to check tile
 * maps, trails and particles. The fixture resets the shared resource cache around each test and
 * registers one white sprite that the tile tests tint. Tests then build scene objects, step time
 * with Frames or render with Draw, and compare. The pixel positions rest on a 200 x 100 view at 10
 * pixels per unit with the world origin at pixel (100, 50) and y counting upwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Grid.h"
#include "platform/ParticleEffect.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/Tilemap.h"
#include "platform/TilemapRenderer.h"
#include "platform/TrailRenderer.h"
#include "support/RenderFixture.h"

using namespace cf;

namespace {
// Packed with red in the highest byte and alpha in the lowest, the layout that Frame::At returns,
// so a fully opaque tint can be compared exactly.
constexpr uint32_t kRed = 0xff0000ffu;
constexpr uint32_t kGreen = 0x00ff00ffu;
}  // namespace

class RenderersTest : public RenderTest {
protected:
    void SetUp() override {
        // The base fixture is set up first and torn down last, so the resource calls in between
        // run while it is in place.
        RenderTest::SetUp();
        Resources::Clear();
        uint32_t white = 0xffffffffu;
        // A single white pixel: tinting it gives the tint itself, so a tile of colour {1, 0, 0, 1}
        // reads back as exactly kRed.
        Resources::AddSprite("test/white", Sprite::Create(Texture::FromPixels(1, 1, &white), 1));
    }
    void TearDown() override {
        Resources::Clear();
        RenderTest::TearDown();
    }
    // Each call makes a separate object with its own Grid and transform, so two maps can be moved,
    // scaled and ordered independently. The renderer is handed back only when the caller passes a
    // place for it.
    Tilemap* MakeMap(TilemapRenderer** renderer = nullptr) {
        auto* obj = SceneObject::Create("map");
        obj->AddComponent<Grid>();
        auto* map = obj->AddComponent<Tilemap>();
        auto* r = obj->AddComponent<TilemapRenderer>();
        if (renderer) *renderer = r;
        return map;
    }
};

TEST_F(RenderersTest, TileMapDrawsEachCellInItsColourAndOnlyWhatTheViewShows) {
    TilemapRenderer* r = nullptr;
    Tilemap* map = MakeMap(&r);
    TilePtr red = MakeTile("test/white", {1, 0, 0, 1});
    TilePtr green = MakeTile("test/white", {0, 1, 0, 1});
    // A checkerboard: cell (0, 0) has an even sum and is red, while (1, 0) and (0, -1) have odd
    // sums and are green. It reaches far past the view on all sides, so the cell count below can
    // tell culling from drawing everything.
    for (int y = -64; y < 64; ++y)
        for (int x = -64; x < 64; ++x) map->SetTile({x, y, 0}, (x + y) % 2 == 0 ? red : green);
    Frame f = Draw();
    // Cell (0, 0) covers pixels 100..110 x 50..60; its right neighbour is green.
    EXPECT_EQ(f.At(105, 55), kRed);
    // Pixel (115, 55) lies in cell (1, 0), and (105, 45) in cell (0, -1), just below the origin.
    EXPECT_EQ(f.At(115, 55), kGreen);
    EXPECT_EQ(f.At(105, 45), kGreen);
    // No seams: every pixel row and column is covered.
    for (int x = 0; x < 200; x += 7) EXPECT_NE(Frame::Rgb(f.At(x, 50)), 0u) << x;
    // The view is 20 x 10 cells: 21 x 11 at most are visited, not 128 x 128.
    EXPECT_LE(r->cellsDrawn(), 21 * 11);
    // The lower bound keeps the culling from dropping cells that are in view.
    EXPECT_GE(r->cellsDrawn(), 20 * 10);

    map->SetColor({0, 0, 0}, {0, 0, 1, 1});  // locked by the tile's flags: ignored
    map->ClearTile({1, 0, 0});
    map->color = {1, 1, 1, 1};
    Frame g = Draw();
    EXPECT_EQ(g.At(105, 55), kRed);
    // With its tile cleared, cell (1, 0) shows the black background, while its neighbour keeps the
    // tile's own red.
    EXPECT_EQ(Frame::Rgb(g.At(115, 55)), 0u);
}

TEST_F(RenderersTest, TileMapsOfDifferentOrdersStack) {
    TilemapRenderer *lowR = nullptr, *highR = nullptr;
    Tilemap* low = MakeMap(&lowR);
    Tilemap* high = MakeMap(&highR);
    lowR->sortingOrder = 0;
    highR->sortingOrder = 1;
    low->SetTile({0, 0, 0}, MakeTile("test/white", {1, 0, 0, 1}));
    high->SetTile({0, 0, 0}, MakeTile("test/white", {0, 1, 0, 1}));
    EXPECT_EQ(Draw().At(105, 55), kGreen);
    // Only the order changes between the two draws, so the flip from green to red cannot come from
    // creation order.
    highR->sortingOrder = -1;
    EXPECT_EQ(Draw().At(105, 55), kRed);
    // Cells moved with the map's transform and grid.
    high->sceneObject()->GetComponent<Grid>()->cellSize = {2, 2, 0};
    highR->sortingOrder = 1;
    // Cell (0, 0) is now 2 x 2 units starting at x = -4, which is pixels 60..80 x 50..70. The high
    // map is on top again, so red at (105, 55) proves that it no longer covers its old place.
    high->sceneObject()->transform().SetPosition({-4, 0, 0});
    Frame f = Draw();
    EXPECT_EQ(f.At(65, 65), kGreen);  // x -4..-2, y 0..2
    EXPECT_EQ(f.At(105, 55), kRed);
}

TEST_F(RenderersTest, TrailKeepsPointsForItsTimeAndStartsCleanWhenReused) {
    auto* obj = SceneObject::Create("arrow");
    auto* trail = obj->AddComponent<TrailRenderer>();
    trail->time = 0.1f;
    // The steps of 1 unit below exceed this distance, so each frame adds a point; the later step
    // of 0.2 does not.
    trail->minVertexDistance = 0.5f;
    for (int i = 0; i < 3; ++i) {
        obj->transform().SetPosition({static_cast<float>(i), 0, 0});
        Frames(1);  // 0.02 s each
    }
    EXPECT_EQ(trail->positionCount(), 3);
    obj->transform().SetPosition({2.2f, 0, 0});  // closer than minVertexDistance
    Frames(1);
    EXPECT_EQ(trail->positionCount(), 3);
    Frames(5);  // the first points are older than 0.1 s
    EXPECT_LT(trail->positionCount(), 3);
    obj->transform().SetPosition({5, 0, 0});
    Frames(1);
    EXPECT_GE(trail->positionCount(), 1);
    // The jump from x = 5 to x = -5 happens while the object is inactive, as when a pooled arrow
    // is reused. Reactivating must start from a single point at the new place.
    obj->SetActive(false);
    obj->transform().SetPosition({-5, 0, 0});
    obj->SetActive(true);
    Frames(1);
    EXPECT_EQ(trail->positionCount(), 1);  // no streak from (5, 0)
    Rect b = trail->WorldBounds();
    // The right edge of the bounds is left of zero, so no old point at positive x still counts.
    EXPECT_LT(b.x + b.w, 0.f);
}

TEST_F(RenderersTest, ParticlesBurstEmitFadeAndStop) {
    auto* fx = SceneObject::Create("dust")->AddComponent<ParticleEffect>();
    fx->settings.burstCount = 5;
    fx->settings.rateOverTime = 50;
    fx->settings.duration = 0.1f;
    fx->settings.lifetime = 0.2f;
    // With no random spread, each particle lives exactly 0.2 s, which makes the counts below
    // predictable.
    fx->settings.lifetimeRandom = 0;
    fx->settings.loop = false;
    EXPECT_FALSE(fx->isPlaying());
    fx->Play();
    // The burst is there as soon as Play returns, before any frame has run.
    EXPECT_EQ(fx->particleCount(), 5);
    EXPECT_TRUE(fx->isPlaying());
    // 0.12 s have passed: the burst of 5 is still alive, and 50 per second over 0.1 s adds about
    // 5. The tolerance of 1 allows for how emission falls on frame boundaries.
    Frames(6);  // past the 0.1 s cycle: about five more were emitted
    EXPECT_FALSE(fx->isEmitting());
    EXPECT_TRUE(fx->isPlaying());  // particles still alive
    EXPECT_NEAR(fx->particleCount(), 10, 1);
    // Now at 0.36 s. The last particles were emitted by about 0.1 s and lived 0.2 s, so none can
    // remain.
    Frames(12);
    EXPECT_EQ(fx->particleCount(), 0);
    EXPECT_FALSE(fx->isPlaying());

    fx->settings.loop = true;
    fx->Play();
    Frames(20);
    EXPECT_TRUE(fx->isEmitting());
    // Passing true also removes the living particles, so the effect stops playing at once instead
    // of fading out.
    fx->Stop(true);
    EXPECT_EQ(fx->particleCount(), 0);
    EXPECT_FALSE(fx->isPlaying());

    fx->settings.maxParticles = 3;
    // Emit works on a stopped effect, but is cut off at maxParticles.
    fx->Emit(10);
    EXPECT_EQ(fx->particleCount(), 3);
}

TEST_F(RenderersTest, ParticlesDrawAndNeverTouchTheGameRandomSequence) {
    Random::InitState(7);
    float expected = Random::Range(0.f, 1.f);
    // Seeding again rewinds the sequence, so the first draw after the particle work must equal the
    // value taken above. Any draw made by the effect from the game's stream would shift it.
    Random::InitState(7);
    auto* fx = SceneObject::Create("sparks")->AddComponent<ParticleEffect>();
    // Without speed, the particles stay on the object at the origin; equal sizes and colours and a
    // long lifetime keep them solid red at the centre pixel.
    fx->settings.startSpeed = 0;
    fx->settings.speedRandom = 0;
    fx->settings.startSize = 1;
    fx->settings.endSize = 1;
    fx->settings.startColor = fx->settings.endColor = {1, 0, 0, 1};
    fx->settings.lifetime = 10;
    fx->Emit(20);
    Frames(3);
    EXPECT_EQ(Random::Range(0.f, 1.f), expected);
    EXPECT_EQ(Draw().At(100, 50), kRed);
}
