// Lines packed into shared pages must come back texel for texel, each ringed by transparent
// texels, found again without another upload, and stay right when full pages are emptied or
// the renderer changes.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/LineAtlas.h"
#include "platform/Texture.h"

using namespace cf;

namespace {

// A line-sized picture whose every texel differs from its neighbours and from other seeds'.
TexturePtr Pattern(int w, int h, uint32_t seed) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (auto& p : px) {
        seed = seed * 1664525u + 1013904223u;
        p = seed | 0x01u;  // never fully transparent, so the ring tells apart
    }
    return Texture::FromPixels(w, h, px.data());
}

class LineAtlasTest : public ::testing::Test {
protected:
    void SetUp() override {
        target = SDL_CreateRGBSurfaceWithFormat(0, 1100, 300, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(target, nullptr);
        renderer = SDL_CreateSoftwareRenderer(target);
        ASSERT_NE(renderer, nullptr);
        Texture::RendererCreated(renderer);
    }
    void TearDown() override {
        Texture::RendererDestroyed(renderer);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(target);
    }

    // Copies the place and the ring around it to the target's corner and compares with `line`.
    void ExpectShows(const LineAtlas::Place& place, const Texture& line) {
        SDL_SetRenderDrawColor(renderer, 9, 9, 9, 9);
        SDL_RenderClear(renderer);
        SDL_SetTextureBlendMode(place.page, SDL_BLENDMODE_NONE);
        const SDL_Rect src{place.x - 1, place.y - 1, place.w + 2, place.h + 2};
        const SDL_Rect dst{0, 0, place.w + 2, place.h + 2};
        ASSERT_EQ(SDL_RenderCopy(renderer, place.page, &src, &dst), 0);
        SDL_RenderFlush(renderer);
        SDL_SetTextureBlendMode(place.page, SDL_BLENDMODE_BLEND);
        int wrong = 0, ring = 0;
        for (int y = 0; y < place.h + 2; ++y)
            for (int x = 0; x < place.w + 2; ++x) {
                const auto* p =
                    static_cast<const uint8_t*>(target->pixels) + y * target->pitch + x * 4;
                const uint32_t got =
                    (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
                const bool inside = x > 0 && y > 0 && x <= place.w && y <= place.h;
                if (!inside) ring += p[3] != 0;
                if (inside && got != line.GetPixel(x - 1, y - 1)) ++wrong;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(ring, 0);
    }

    SDL_Surface* target = nullptr;
    SDL_Renderer* renderer = nullptr;
};

TEST_F(LineAtlasTest, LinesComeBackWholeAndAreFoundAgainWithoutChange) {
    LineAtlas atlas;
    int changes = 0;
    auto change = [&] { ++changes; };
    std::vector<TexturePtr> lines;
    std::vector<LineAtlas::Place> places;
    // Heights as text of several sizes gives them; widths from a digit to a sentence.
    const int sizes[][2] = {{12, 20}, {300, 20}, {40, 33}, {7, 20}, {500, 60}, {64, 33}};
    for (uint32_t i = 0; i < std::size(sizes); ++i) {
        lines.push_back(Pattern(sizes[i][0], sizes[i][1], 100 + i));
        LineAtlas::Place place;
        ASSERT_TRUE(atlas.Find(renderer, lines.back(), &place, change));
        places.push_back(place);
    }
    EXPECT_EQ(changes, static_cast<int>(std::size(sizes)));
    EXPECT_EQ(atlas.size(), std::size(sizes));
    for (size_t i = 0; i < lines.size(); ++i) {
        LineAtlas::Place again;
        ASSERT_TRUE(atlas.Find(renderer, lines[i], &again, change));
        EXPECT_EQ(again.page, places[i].page);
        EXPECT_EQ(again.x, places[i].x);
        EXPECT_EQ(again.y, places[i].y);
        EXPECT_EQ(again.w, lines[i]->width());
        EXPECT_EQ(again.h, lines[i]->height());
        ExpectShows(again, *lines[i]);
    }
    EXPECT_EQ(changes, static_cast<int>(std::size(sizes)));
}

TEST_F(LineAtlasTest, FullPagesAreEmptiedOldestFirstAndLinesPackedAgain) {
    LineAtlas atlas;
    int changes = 0;
    auto change = [&] { ++changes; };
    // Lines as wide as a page, 100 rows each (102 with the ring): this many fill every page.
    const int perPage = LineAtlas::kPageHeight / 102;
    const int all = perPage * LineAtlas::kPages;
    std::vector<TexturePtr> lines;
    for (int i = 0; i < all; ++i) {
        lines.push_back(Pattern(LineAtlas::kPageWidth - 2, 100, 7u * static_cast<uint32_t>(i) + 1));
        LineAtlas::Place place;
        ASSERT_TRUE(atlas.Find(renderer, lines.back(), &place, change));
    }
    EXPECT_EQ(atlas.reuses(), 0);
    lines.push_back(Pattern(LineAtlas::kPageWidth - 2, 100, 999));
    LineAtlas::Place place;
    ASSERT_TRUE(atlas.Find(renderer, lines.back(), &place, change));
    EXPECT_EQ(atlas.reuses(), 1);
    ExpectShows(place, *lines.back());
    // The emptied page held the first lines; the last page's are still found as they are.
    const int before = changes;
    ASSERT_TRUE(atlas.Find(renderer, lines[static_cast<size_t>(all - 1)], &place, change));
    EXPECT_EQ(changes, before);
    ExpectShows(place, *lines[static_cast<size_t>(all - 1)]);
    ASSERT_TRUE(atlas.Find(renderer, lines[0], &place, change));
    EXPECT_EQ(changes, before + 1);
    ExpectShows(place, *lines[0]);
}

TEST_F(LineAtlasTest, LinesTooLargeForAPageAreRefused) {
    LineAtlas atlas;
    const int sizes[][2] = {{LineAtlas::kPageWidth - 1, 20}, {20, LineAtlas::kMaxLineHeight + 1}};
    for (const auto& s : sizes) {
        LineAtlas::Place place;
        EXPECT_FALSE(atlas.Find(renderer, Pattern(s[0], s[1], 5), &place, [] {}));
    }
    LineAtlas::Place place;
    EXPECT_FALSE(atlas.Find(renderer, nullptr, &place, [] {}));
    EXPECT_TRUE(atlas.Find(
        renderer, Pattern(LineAtlas::kPageWidth - 2, LineAtlas::kMaxLineHeight, 5), &place, [] {}));
    EXPECT_EQ(atlas.size(), 1u);
}

TEST_F(LineAtlasTest, AnotherRendererGetsPagesOfItsOwn) {
    LineAtlas atlas;
    TexturePtr line = Pattern(50, 20, 42);
    LineAtlas::Place first;
    ASSERT_TRUE(atlas.Find(renderer, line, &first, [] {}));

    SDL_Surface* otherTarget =
        SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* other = SDL_CreateSoftwareRenderer(otherTarget);
    ASSERT_NE(other, nullptr);
    Texture::RendererCreated(other);
    LineAtlas::Place second;
    ASSERT_TRUE(atlas.Find(other, line, &second, [] {}));
    SDL_Texture* otherPage = second.page;
    Texture::RendererDestroyed(other);
    SDL_DestroyRenderer(other);
    SDL_FreeSurface(otherTarget);

    // Back on the first renderer, after the other one died with its pages.
    LineAtlas::Place again;
    ASSERT_TRUE(atlas.Find(renderer, line, &again, [] {}));
    EXPECT_NE(otherPage, nullptr);
    ExpectShows(again, *line);
}

}  // namespace
