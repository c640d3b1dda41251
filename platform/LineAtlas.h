// Text lines packed into a few shared textures of one renderer, so that lines drawn one after
// another (damage numbers, labels, a panel's rows) go to the renderer as one geometry call
// instead of one call per line texture.
//
// Pages are 512 x 512 RGBA; a line sits on a shelf of its own height with a transparent texel
// around it, so neighbours never bleed into it. When every page is full the oldest page is
// emptied and filled again. A line is known by its texture (checked through a weak reference,
// so a texture that died and an address used again never find a stale place).
//
// Cost: a line's first use uploads its pixels once (a sub-rectangle of a page); after that a
// hash lookup. Memory: at most kPages pages of 1 MB on the renderer.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/Texture.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace cf {

class LineAtlas {
public:
    // Small pages, made as they are needed: a scene with little text holds one megabyte.
    static constexpr int kPageWidth = 512;
    static constexpr int kPageHeight = 512;
    static constexpr int kPages = 4;
    // Lines taller than this keep a texture of their own.
    static constexpr int kMaxLineHeight = 128;

    struct Place {
        SDL_Texture* page = nullptr;
        int x = 0, y = 0, w = 0, h = 0;  // the line's texels in the page (top-left origin)
    };

    // The line's place in a page of `renderer`, packing it there on first use. False when the
    // line does not fit a page, has no pixels, or the renderer refuses a page: draw the line's
    // own texture then. `beforeChange` runs before a page's contents change (a full page being
    // emptied), so draws still queued against its old contents can go first.
    template <class BeforeChange>
    bool Find(SDL_Renderer* renderer, const TexturePtr& line, Place* out,
              BeforeChange&& beforeChange) {
        if (!line || !renderer) return false;
        if (Lookup(renderer, line, out)) return true;
        beforeChange();
        return Pack(renderer, line, out);
    }
    // Lines packed now, over every page (tests).
    std::size_t size() const { return m_slots.size(); }
    // Pages emptied to make room since the atlas was made (tests).
    int reuses() const { return m_reuses; }

private:
    struct Shelf {
        int y = 0, h = 0, used = 0;
    };
    struct Page {
        SDL_Texture* texture = nullptr;
        std::vector<Shelf> shelves;
        int top = 0;  // first row below the last shelf
        std::uint32_t generation = 0;
    };
    struct Slot {
        std::weak_ptr<Texture> line;
        int page = 0;
        std::uint32_t generation = 0;
        int x = 0, y = 0;
    };

    bool Lookup(SDL_Renderer* renderer, const TexturePtr& line, Place* out);
    bool Pack(SDL_Renderer* renderer, const TexturePtr& line, Place* out);
    // Forgets everything when the pages belong to another renderer (or one that is gone).
    void BindTo(SDL_Renderer* renderer);
    bool Reserve(int page, int w, int h, int* x, int* y);
    void Empty(int page);

    std::uint64_t m_serial = 0;  // renderer the pages were made on
    Page m_pages[kPages];
    int m_oldest = 0;  // the page emptied next when all are full
    int m_filling = 0;
    int m_reuses = 0;
    std::unordered_map<const Texture*, Slot> m_slots;
    std::vector<std::uint32_t> m_upload;
};

}  // namespace cf
