// File pictures: checked when loaded, decoded when first used, let go of by a scene change that
// does not use them, and decoded again when drawn after that.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Atlas.h"
#include "platform/SceneLoader.h"
#include "platform/SceneObject.h"
#include "platform/SpriteRenderer.h"
#include "platform/Texture.h"
#include "support/EngineFixture.h"

using namespace cf;
namespace fs = std::filesystem;

namespace {
const fs::path kSheets = fs::path(CF_SOURCE_DIR) / "Content" / "sprites";

// A software renderer of its own, announced as the window's or as a passing one.
struct SoftwareTarget {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    explicit SoftwareTarget(bool lasting) { Texture::RendererCreated(renderer, lasting); }
    ~SoftwareTarget() {
        Texture::RendererDestroyed(renderer);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
};

class TextureFileTest : public EngineTest {};
}  // namespace

TEST_F(TextureFileTest, ASheetIsMeasuredAtLoadAndDecodedOnFirstUse) {
    auto atlas = Atlas::Load((kSheets / "tiles.json").string());
    ASSERT_TRUE(atlas);
    const TexturePtr& tex = atlas->texture();
    EXPECT_FALSE(tex->decoded());
    EXPECT_EQ(tex->width(), 704);
    EXPECT_EQ(tex->height(), 64);
    // Which frames are opaque is read from the pixels, once they are decoded.
    bool anyOpaque = false;
    tex->GetPixel(1, 1);
    EXPECT_TRUE(tex->decoded());
    for (const auto& [name, sprite] : atlas->sprites()) {
        const bool opaque =
            tex->IsOpaque(static_cast<int>(sprite->rect.x), static_cast<int>(sprite->rect.y),
                          static_cast<int>(sprite->rect.w), static_cast<int>(sprite->rect.h));
        EXPECT_EQ(sprite->opaque, opaque) << name;
        anyOpaque = anyOpaque || opaque;
    }
    EXPECT_TRUE(anyOpaque);  // the ground tiles
}

TEST_F(TextureFileTest, ASceneChangeLetsGoOfPicturesTheNewSceneDoesNotShow) {
    auto tiles = Atlas::Load((kSheets / "tiles.json").string());
    auto trees = Atlas::Load((kSheets / "trees.json").string());
    ASSERT_TRUE(tiles && trees);
    SpritePtr ground = tiles->sprites().begin()->second;
    SpritePtr tree = trees->sprites().begin()->second;
    auto show = [](SpritePtr sprite) {
        SceneObject::Create("shown")->AddComponent<SpriteRenderer>()->sprite = std::move(sprite);
    };
    SceneLoader::RegisterScene({0,
                                "Both",
                                [&] {
                                    show(ground);
                                    show(tree);
                                },
                                {}});
    SceneLoader::RegisterScene({1, "Ground", [&] { show(ground); }, {}});
    SceneLoader::LoadSceneImmediate(0);
    const uint32_t before = tree->texture->GetPixel(10, 10);
    ground->texture->GetPixel(0, 0);
    ASSERT_TRUE(tree->texture->decoded() && ground->texture->decoded());

    SceneLoader::LoadSceneImmediate(1);
    EXPECT_FALSE(tree->texture->decoded());
    EXPECT_TRUE(ground->texture->decoded());
    // The texture itself lives on with whoever holds it, and decodes again when asked.
    EXPECT_EQ(tree->texture->GetPixel(10, 10), before);
    EXPECT_TRUE(tree->texture->decoded());
}

TEST_F(TextureFileTest, WhileDrawingASceneLoadDecodesWhatItShowsAndFreesTheRest) {
    SoftwareTarget target(false);
    auto tiles = Atlas::Load((kSheets / "tiles.json").string());
    auto trees = Atlas::Load((kSheets / "trees.json").string());
    ASSERT_TRUE(tiles && trees);
    SpritePtr tree = trees->sprites().begin()->second;
    ASSERT_TRUE(tiles->texture()->Native(target.renderer));  // drawn by the old scene
    SceneLoader::RegisterScene(
        {0,
         "Trees",
         [&] { SceneObject::Create("t")->AddComponent<SpriteRenderer>()->sprite = tree; },
         {}});
    SceneLoader::LoadSceneImmediate(0);
    EXPECT_TRUE(tree->texture->decoded());
    EXPECT_FALSE(tiles->texture()->decoded());
    // Its GPU copy went with its pixels: the next draw uploads a fresh one.
    EXPECT_TRUE(tiles->texture()->Native(target.renderer));
    EXPECT_TRUE(tiles->texture()->decoded());
}

TEST_F(TextureFileTest, TheWindowsRendererLeavesOnlyTheAlphaInMemory) {
    auto trees = Atlas::Load((kSheets / "trees.json").string());
    ASSERT_TRUE(trees);
    const TexturePtr& tex = trees->texture();
    const int w = tex->width(), h = tex->height();
    const uint32_t pixel = tex->GetPixel(w / 8, h / 2);
    {
        SoftwareTarget passing(false);
        ASSERT_TRUE(tex->Native(passing.renderer));
        EXPECT_TRUE(tex->decoded());  // a passing renderer may be gone before the next frame
    }
    // What the opacity test and the silhouette read, before the colour goes.
    std::vector<uint8_t> alpha;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) alpha.push_back(static_cast<uint8_t>(tex->GetPixel(x, y)));
    std::vector<std::array<int, 4>> regions;
    for (const auto& [name, s] : trees->sprites())
        regions.push_back({static_cast<int>(s->rect.x), static_cast<int>(s->rect.y),
                           static_cast<int>(s->rect.w), static_cast<int>(s->rect.h)});
    regions.push_back({0, 0, w, h});
    for (int y = 0; y + 2 <= h; y += 7)  // small boxes starting anywhere, edges of runs too
        for (int x = 0; x + 3 <= w; x += 5) regions.push_back({x, y, 3, 2});
    std::vector<bool> opaque;
    for (auto [x, y, rw, rh] : regions) opaque.push_back(tex->IsOpaque(x, y, rw, rh));
    ASSERT_NE(std::count(opaque.begin(), opaque.end(), true), 0);

    std::vector<uint32_t> colour;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) colour.push_back(tex->GetPixel(x, y));

    SoftwareTarget window(true);
    // A texture's pixels as 0xRRGGBBAA, copied onto a cleared target.
    auto readBack = [&](SDL_Texture* t) {
        std::vector<uint32_t> out(static_cast<size_t>(w) * h);
        SDL_Texture* target = SDL_CreateTexture(window.renderer, SDL_PIXELFORMAT_RGBA8888,
                                                SDL_TEXTUREACCESS_TARGET, w, h);
        if (!target || !t) return out;
        SDL_SetRenderTarget(window.renderer, target);
        SDL_SetRenderDrawColor(window.renderer, 0, 0, 0, 0);
        SDL_RenderClear(window.renderer);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(window.renderer, t, nullptr, nullptr);
        SDL_RenderReadPixels(window.renderer, nullptr, SDL_PIXELFORMAT_RGBA8888, out.data(), w * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetRenderTarget(window.renderer, nullptr);
        SDL_DestroyTexture(target);
        return out;
    };
    // The decoded sheet goes up whole; one never decoded goes up a band of rows at a time.
    auto fresh = Atlas::Load((kSheets / "trees.json").string());
    ASSERT_TRUE(fresh);
    for (const TexturePtr& t : {tex, fresh->texture()}) {
        const bool wasDecoded = t->decoded();
        const size_t held = Texture::DecodedFileBytes();
        const std::vector<uint32_t> uploaded = readBack(t->Native(window.renderer));
        EXPECT_FALSE(t->decoded()) << wasDecoded;
        // Whole: the colour goes. In bands: it never was in memory.
        const size_t limit =
            wasDecoded ? held - static_cast<size_t>(w) * h * 3 : held + static_cast<size_t>(w) * h;
        EXPECT_LT(Texture::DecodedFileBytes(), limit) << wasDecoded;
        size_t wrong = 0;
        for (size_t i = 0; i < colour.size(); ++i) wrong += uploaded[i] != colour[i];
        EXPECT_EQ(wrong, 0u) << wasDecoded;
        size_t differ = 0;
        for (size_t i = 0; i < regions.size(); ++i) {
            auto [x, y, rw, rh] = regions[i];
            differ += t->IsOpaque(x, y, rw, rh) != opaque[i];
        }
        EXPECT_EQ(differ, 0u) << wasDecoded;
        const std::vector<uint32_t> white = readBack(t->Native(window.renderer, true));
        EXPECT_FALSE(t->decoded());  // the silhouette comes from the alpha alone
        wrong = 0;
        for (size_t i = 0; i < alpha.size(); ++i)
            wrong += (white[i] & 0xFF) != alpha[i] || (alpha[i] && white[i] >> 8 != 0xFFFFFF);
        EXPECT_EQ(wrong, 0u) << wasDecoded;
    }
    // The frames' opacity was learnt from the bands.
    for (const auto& [name, sprite] : fresh->sprites())
        EXPECT_EQ(sprite->opaque, trees->GetSprite(name)->opaque) << name;
    EXPECT_EQ(tex->GetPixel(w / 8, h / 2), pixel);
}

// The header is checked with the chunks, so that a picture that cannot be held stops the start.
TEST(PngHeaderTest, ASizeOrLayoutNoPictureHasIsRefused) {
    auto crc = [](const std::string& data) {
        uint32_t c = 0xFFFFFFFFu;
        for (unsigned char ch : data) {
            c ^= ch;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        return c ^ 0xFFFFFFFFu;
    };
    auto be = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 8), static_cast<char>(v)};
    };
    auto chunk = [&](const std::string& type, const std::string& data) {
        return be(static_cast<uint32_t>(data.size())) + type + data + be(crc(type + data));
    };
    auto png = [&](uint32_t w, uint32_t h, char depth, char colour, std::string extra = "") {
        std::string ihdr = be(w) + be(h) + depth + colour + std::string(3, '\0') + extra;
        return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", "xx") +
               chunk("IEND", "");
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* why;  // "" when accepted
    };
    const Case cases[] = {
        {"rgba 8", png(96, 64, 8, 6), ""},
        {"palette 4", png(3, 5, 4, 3), ""},
        {"grey 16", png(1, 1, 16, 0), ""},
        {"no width", png(0, 64, 8, 6), "a size of 0 x 64"},
        {"too tall", png(64, 100000, 8, 6), "a size of 64 x 100000"},
        {"rgb 4-bit", png(8, 8, 4, 2), "colour type 2 with 4-bit"},
        {"colour type 5", png(8, 8, 8, 5), "colour type 5"},
        {"long header", png(8, 8, 8, 6, "z"), "the IHDR chunk is 14 bytes"},
    };
    for (const Case& c : cases) {
        std::string error;
        int w = 0, h = 0;
        const bool ok = Texture::CheckPng(c.bytes, &error, &w, &h);
        EXPECT_EQ(ok, std::string(c.why).empty()) << c.name << ": " << error;
        if (ok) {
            EXPECT_GT(w * h, 0) << c.name;
        } else {
            EXPECT_NE(error.find(c.why), std::string::npos) << c.name << ": " << error;
        }
    }
}

// The window's copy of a unit sheet holds each frame's visible part and a texel round it, packed:
// every texel a frame shows must be there, where Packed says, in colour and as a silhouette.
TEST_F(TextureFileTest, TheWindowHoldsEachFramesVisiblePartPacked) {
    auto warrior = Atlas::Load((kSheets / "warrior.json").string());
    ASSERT_TRUE(warrior);
    const TexturePtr& tex = warrior->texture();
    const int w = tex->width(), h = tex->height();
    std::vector<uint32_t> colour;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) colour.push_back(tex->GetPixel(x, y));
    auto at = [&](int x, int y) { return colour[static_cast<size_t>(y) * w + x]; };

    SoftwareTarget window(true);
    // A texture's texels as 0xRRGGBBAA.
    auto readBack = [&](SDL_Texture* t) {
        int tw = 0, th = 0;
        SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
        std::vector<uint32_t> out(static_cast<size_t>(tw) * th);
        SDL_Texture* target = SDL_CreateTexture(window.renderer, SDL_PIXELFORMAT_RGBA8888,
                                                SDL_TEXTUREACCESS_TARGET, tw, th);
        if (!target) return out;
        SDL_SetRenderTarget(window.renderer, target);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(window.renderer, t, nullptr, nullptr);
        SDL_RenderReadPixels(window.renderer, nullptr, SDL_PIXELFORMAT_RGBA8888, out.data(),
                             tw * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetRenderTarget(window.renderer, nullptr);
        SDL_DestroyTexture(target);
        return out;
    };
    // The decoded sheet, and one never decoded (read in bands, twice).
    auto fresh = Atlas::Load((kSheets / "warrior.json").string());
    ASSERT_TRUE(fresh);
    for (const TexturePtr& t : {tex, fresh->texture()}) {
        SCOPED_TRACE(t == tex ? "decoded" : "in bands");
        const auto first = warrior->sprites().begin()->second->rect;
        const Texture::Region frame0{static_cast<int>(first.x), static_cast<int>(first.y),
                                     static_cast<int>(first.w), static_cast<int>(first.h)};
        const Texture::PackedPart probe = t->Packed(window.renderer, false, frame0);
        ASSERT_TRUE(probe.texture);
        EXPECT_FALSE(t->decoded());
        // A unit's frames are mostly margin: the packed copy is a fraction of the sheet.
        EXPECT_GT(t->packedTexels(), 0u);
        EXPECT_LT(t->packedTexels() * 2, static_cast<size_t>(w) * h);
        int tw = 0, th = 0;
        SDL_QueryTexture(probe.texture, nullptr, nullptr, &tw, &th);
        const std::vector<uint32_t> plain = readBack(probe.texture);
        const std::vector<uint32_t> white =
            readBack(t->Packed(window.renderer, true, frame0).texture);
        size_t wrongPlace = 0, wrongColour = 0, wrongWhite = 0, shownFrames = 0;
        for (const auto& [name, s] : warrior->sprites()) {
            const Texture::Region r{static_cast<int>(s->rect.x), static_cast<int>(s->rect.y),
                                    static_cast<int>(s->rect.w), static_cast<int>(s->rect.h)};
            // The frame and its right half (a part of a frame, as a sliced draw asks).
            for (const Texture::Region src :
                 {r, Texture::Region{r.x + r.w / 2, r.y, r.w - r.w / 2, r.h}}) {
                const Texture::PackedPart p = t->Packed(window.renderer, false, src);
                ASSERT_EQ(p.texture, probe.texture) << name;
                // What the frame shows, cut to the part asked for; all the part shows is in it.
                const Texture::Region f = t->AlphaBounds(r), a = t->AlphaBounds(src);
                int x0 = std::max(src.x, f.x), x1 = std::min(src.x + src.w, f.x + f.w);
                int y0 = std::max(src.y, f.y), y1 = std::min(src.y + src.h, f.y + f.h);
                const bool shows = x1 > x0 && y1 > y0;
                // And a transparent texel round it, inside the part.
                x0 = std::max(x0 - 1, src.x), x1 = std::min(x1 + 1, src.x + src.w);
                y0 = std::max(y0 - 1, src.y), y1 = std::min(y1 + 1, src.y + src.h);
                const Texture::Region v =
                    shows ? Texture::Region{x0, y0, x1 - x0, y1 - y0} : Texture::Region{};
                if (v.w != p.shown.w || v.h != p.shown.h ||
                    (v.w && (v.x != p.shown.x || v.y != p.shown.y)))
                    ++wrongPlace;
                if (a.w &&
                    (a.x < v.x || a.y < v.y || a.x + a.w > v.x + v.w || a.y + a.h > v.y + v.h))
                    ++wrongPlace;
                if (p.shown.w == 0) continue;
                ++shownFrames;
                for (int y = v.y; y < v.y + v.h; ++y)
                    for (int x = v.x; x < v.x + v.w; ++x) {
                        const int px = p.x + x - v.x, py = p.y + y - v.y;
                        if (px < 0 || py < 0 || px >= tw || py >= th) {
                            ++wrongPlace;
                            continue;
                        }
                        const size_t i = static_cast<size_t>(py) * tw + px;
                        const uint32_t want = at(x, y);
                        wrongColour += plain[i] != want;
                        wrongWhite += (white[i] & 0xFF) != (want & 0xFF) ||
                                      ((want & 0xFF) && white[i] >> 8 != 0xFFFFFF);
                    }
            }
        }
        EXPECT_GT(shownFrames, 10u);
        EXPECT_EQ(wrongPlace, 0u);
        EXPECT_EQ(wrongColour, 0u);
        EXPECT_EQ(wrongWhite, 0u);
        // Regions in no frame, and other renderers, are not packed: draw from the whole copy.
        EXPECT_FALSE(t->Packed(window.renderer, false, {0, 0, w, h}).texture);
        SoftwareTarget passing(false);
        EXPECT_FALSE(t->Packed(passing.renderer, false, frame0).texture);
    }
    // Opaque tiles would only grow by the texels round them: that sheet goes up whole.
    auto tiles = Atlas::Load((kSheets / "tiles.json").string());
    ASSERT_TRUE(tiles);
    const auto tile = tiles->sprites().begin()->second->rect;
    EXPECT_FALSE(tiles->texture()
                     ->Packed(window.renderer, false,
                              {static_cast<int>(tile.x), static_cast<int>(tile.y),
                               static_cast<int>(tile.w), static_cast<int>(tile.h)})
                     .texture);
    EXPECT_TRUE(tiles->texture()->Native(window.renderer));
}
