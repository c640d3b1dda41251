// A map's tile layers come back from the kept target while nothing that draws them changes, and
// every change shows at once. Each step changes one thing, then draws three frames (the first
// draws the layers, the second keeps them, the third takes the kept pixels); each must equal the
// frame drawn with the keeping out of play: a renderer under the layers that pushes and pops a
// clip, so the pass does not open with steady draws.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Graphics.h"
#include "platform/Grid.h"
#include "platform/ProjectSettings.h"
#include "platform/Renderer.h"
#include "platform/Resources.h"
#include "platform/Tilemap.h"
#include "platform/TilemapRenderer.h"
#include "support/RenderFixture.h"

using namespace cf;

namespace {

// Pixels of every kind: opaque, see-through and transparent, in a mixed pattern.
TexturePtr Noise(int size, uint32_t seed, bool withHoles) {
    std::vector<uint32_t> px(static_cast<size_t>(size) * size);
    for (auto& p : px) {
        seed = seed * 1664525u + 1013904223u;
        const uint32_t alpha = !withHoles ? 255u : (seed >> 9) % 3 == 0 ? 0u : seed >> 24;
        p = (seed & 0xffffff00u) | alpha;
    }
    return Texture::FromPixels(size, size, px.data());
}

// Draws nothing; when on, opens the pass with a clip pushed and popped.
class Opener : public Renderer {
public:
    bool on = false;
    bool ScreenSpace() const override { return false; }
    Rect WorldBounds() const override { return {-1e6f, -1e6f, 2e6f, 2e6f}; }
    void Draw(RenderContext&) override {
        if (!on) return;
        Graphics::PushClip({0, 0, 1e4f, 1e4f});
        Graphics::PopClip();
    }
};

class SteadyDrawsTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        Resources::Clear();
        Resources::AddSprite("test/ground", Sprite::Create(Noise(16, 1, false), 16));
        Resources::AddSprite("test/stones", Sprite::Create(Noise(16, 2, true), 16));
        Resources::AddSprite("test/moss", Sprite::Create(Noise(16, 3, true), 16));
        const std::string layer = ProjectSettings::Get().tileMapSortingLayer;
        opener = SceneObject::Create("opener")->AddComponent<Opener>();
        opener->sortingLayerName = layer;
        opener->sortingOrder = -100;
        ground = MakeMap(0, &groundR);
        over = MakeMap(1, &overR);
        for (int y = -8; y < 8; ++y)
            for (int x = -12; x < 12; ++x) {
                ground->SetTile({x, y, 0}, MakeTile("test/ground"));
                if ((x * 7 + y * 3) % 4 == 0) over->SetTile({x, y, 0}, MakeTile("test/stones"));
            }
        // Something drawn over the layers every frame, as units are.
        unit = Place(Sprite::Create(Noise(16, 4, true), 16), {0.3f, 0.2f, 0});
        unit->sortingLayerName = layer;
        unit->sortingOrder = 10;
    }
    void TearDown() override {
        Resources::Clear();
        RenderTest::TearDown();
    }
    Tilemap* MakeMap(int order, TilemapRenderer** renderer) {
        auto* obj = SceneObject::Create("map");
        obj->AddComponent<Grid>();
        auto* map = obj->AddComponent<Tilemap>();
        *renderer = obj->AddComponent<TilemapRenderer>();
        (*renderer)->sortingOrder = order;
        return map;
    }

    Opener* opener = nullptr;
    Tilemap *ground = nullptr, *over = nullptr;
    TilemapRenderer *groundR = nullptr, *overR = nullptr;
    SpriteRenderer* unit = nullptr;
};

int Differing(const Frame& a, const Frame& b) {
    if (!a.s || !b.s || a.s->w != b.s->w || a.s->h != b.s->h) return -1;
    int n = 0;
    for (int y = 0; y < a.s->h; ++y)
        for (int x = 0; x < a.s->w; ++x) n += a.At(x, y) != b.At(x, y);
    return n;
}

TEST_F(SteadyDrawsTest, KeptLayersLookAsDrawnAndEveryChangeShows) {
    struct Step {
        const char* name;
        std::function<void()> change;
        bool kept;  // the third frame takes the kept pixels
    };
    SpriteRenderer* under = nullptr;
    const std::vector<Step> steps = {
        {"first frames", [] {}, true},
        {"a tile changed",
         [&] {
             ground->SetTile({1, 1, 0}, MakeTile("test/moss"));
         },
         true},
        {"a tile cleared",
         [&] {
             over->ClearTile({0, 0, 0});
         },
         true},
        {"the map's colour",
         [&] {
             over->color = {1, 0.8f, 0.6f, 0.9f};
         },
         true},
        {"the camera moved",
         [&] {
             camera->transform().SetPosition({0.35f, -0.2f, camera->transform().position().z});
         },
         true},
        {"the camera zoomed", [&] { camera->orthographicSize = 4.f; }, true},
        {"a layer disabled", [&] { overR->SetEnabled(false); }, true},
        {"the layer enabled again", [&] { overR->SetEnabled(true); }, true},
        {"the background colour",
         [&] {
             camera->backgroundColor = {0.2f, 0.1f, 0.3f, 1};
         },
         true},
        {"a picture under the layers",
         [&] {
             under = Place(Sprite::Create(Noise(16, 5, true), 16), {-0.5f, 0, 0});
             under->sortingLayerName = ProjectSettings::Get().tileMapSortingLayer;
             under->sortingOrder = -1;
         },
         false},
        {"the picture gone", [&] { under->SetEnabled(false); }, true},
        {"the unit moved",
         [&] {
             unit->transform().SetPosition({-1.1f, 0.6f, 0});
         },
         true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        Frame first = Draw();
        Frame second = Draw();
        Frame third = Draw();
        EXPECT_EQ(Graphics::passCalls().steadyKept, step.kept ? 1 : 0);
        opener->on = true;
        Frame drawn = Draw();
        EXPECT_EQ(Graphics::passCalls().steadyKept, 0);
        opener->on = false;
        EXPECT_EQ(Differing(first, drawn), 0);
        EXPECT_EQ(Differing(second, drawn), 0);
        EXPECT_EQ(Differing(third, drawn), 0);
    }
}

}  // namespace
