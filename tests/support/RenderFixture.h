// A fresh engine with a headless render system, a main camera and helpers to build sprites and
// read back pixels of a software-rendered frame.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Camera.h"
#include "platform/SceneObject.h"
#include "platform/RenderSystem.h"
#include "platform/Sprite.h"
#include "platform/SpriteRenderer.h"
#include "platform/Texture.h"
#include "support/EngineFixture.h"

// Owns a surface returned by RenderSystem::DrawToSurface.
struct Frame {
    SDL_Surface* s = nullptr;
    Frame() = default;
    explicit Frame(SDL_Surface* surface) : s(surface) {}
    Frame(Frame&& o) noexcept : s(o.s) { o.s = nullptr; }
    Frame& operator=(Frame&& o) noexcept {
        std::swap(s, o.s);
        return *this;
    }
    ~Frame() {
        if (s) SDL_FreeSurface(s);
    }
    // 0xRRGGBBAA at (x, y) counted from the bottom-left, like screen points.
    uint32_t At(int x, int y) const {
        if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return 0;
        const auto* p = static_cast<const uint8_t*>(s->pixels) + (s->h - 1 - y) * s->pitch + x * 4;
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    }
    static uint32_t Rgb(uint32_t rgba) { return rgba >> 8; }
};

class RenderTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        render = cf::RenderSystem::Install({});
        auto* camObj = cf::SceneObject::Create("Main Camera");
        camObj->SetTag("MainCamera");
        camera = camObj->AddComponent<cf::Camera>();
        camera->orthographicSize = 5;
        camera->backgroundColor = {0, 0, 0, 1};
    }

    // A solid square texture of `px` pixels shown as a sprite of px/64 world units.
    static cf::SpritePtr Solid(uint32_t rgba, int px = 64, cf::Vector2 pivot = {0.5f, 0.5f}) {
        std::vector<uint32_t> pixels(static_cast<size_t>(px) * px, rgba);
        return cf::Sprite::Create(cf::Texture::FromPixels(px, px, pixels.data()), 64.f, pivot);
    }
    // Quarters of a square: top-left, top-right, bottom-left, bottom-right.
    static cf::SpritePtr Quarters(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, int px = 64) {
        std::vector<uint32_t> pixels(static_cast<size_t>(px) * px);
        for (int y = 0; y < px; ++y)
            for (int x = 0; x < px; ++x)
                pixels[y * px + x] = y < px / 2 ? (x < px / 2 ? tl : tr) : (x < px / 2 ? bl : br);
        return cf::Sprite::Create(cf::Texture::FromPixels(px, px, pixels.data()), 64.f);
    }
    static cf::SpriteRenderer* Place(cf::SpritePtr sprite, cf::Vector3 at,
                                     const char* name = "Sprite") {
        auto* obj = cf::SceneObject::Create(name);
        obj->transform().SetPosition(at);
        auto* sr = obj->AddComponent<cf::SpriteRenderer>();
        sr->sprite = std::move(sprite);
        return sr;
    }
    // 200 x 100 pixels with orthographic size 5: 10 pixels per world unit, world (0, 0) at the
    // pixel (100, 50).
    Frame Draw(int w = 200, int h = 100) { return Frame(render->DrawToSurface(w, h)); }

    cf::RenderSystem* render = nullptr;
    cf::Camera* camera = nullptr;
};
