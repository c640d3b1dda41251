/*
 * Copies the pixels of text lines into shared pages and remembers where each one went. Lookup
 * binds the atlas to the renderer before it searches, so it has to run before Pack, as Find does.
 * Pack fills one page at a time and asks Reserve for room; when there is none it moves on to the
 * next page in the ring, emptying it first if it holds lines.
 */
#include "platform/LineAtlas.h"

#include <SDL.h>

#include <cstring>

namespace cf {

void LineAtlas::BindTo(SDL_Renderer* renderer) {
    const std::uint64_t serial = Texture::RendererSerial(renderer);
    if (serial == m_serial) return;
    // A renderer that is gone took its textures with it; one still alive gets its pages back.
    const bool alive = Texture::RendererAlive(m_serial);
    for (Page& page : m_pages) {
        if (alive && page.texture) SDL_DestroyTexture(page.texture);
        // The generation goes up instead of back to 0, so a slot noted for the old contents cannot
        // match the new page.
        page = Page{nullptr, {}, 0, page.generation + 1};
    }
    m_slots.clear();
    m_serial = serial;
    m_filling = 0;
}

bool LineAtlas::Lookup(SDL_Renderer* renderer, const TexturePtr& line, Place* out) {
    BindTo(renderer);
    auto it = m_slots.find(line.get());
    if (it == m_slots.end()) return false;
    const Slot& slot = it->second;
    const Page& page = m_pages[slot.page];
    if (slot.line.lock() != line || slot.generation != page.generation || !page.texture) {
        m_slots.erase(it);
        return false;
    }
    *out = Place{page.texture, slot.x, slot.y, line->width(), line->height()};
    return true;
}

bool LineAtlas::Reserve(int index, int w, int h, int* x, int* y) {
    Page& page = m_pages[index];
    for (Shelf& shelf : page.shelves) {
        // Heights must match exactly, so a shelf wastes no rows. On a fresh page a 100 x 20 line
        // takes 102 x 22 at (0, 0); a 50 x 20 line then lands at x = 102 on the same shelf.
        if (shelf.h == h && shelf.used + w <= kPageWidth) {
            *x = shelf.used;
            *y = shelf.y;
            shelf.used += w;
            return true;
        }
    }
    if (page.top + h > kPageHeight) return false;
    page.shelves.push_back(Shelf{page.top, h, w});
    *x = 0;
    *y = page.top;
    page.top += h;
    return true;
}

void LineAtlas::Empty(int index) {
    Page& page = m_pages[index];
    page.shelves.clear();
    page.top = 0;
    ++page.generation;
    ++m_reuses;
    std::erase_if(m_slots, [index](const auto& entry) { return entry.second.page == index; });
}

bool LineAtlas::Pack(SDL_Renderer* renderer, const TexturePtr& line, Place* out) {
    const SDL_Surface* pixels = line->pixels();
    const int w = line->width(), h = line->height();
    // With the border added, the widest line that fits is 510 texels.
    if (!pixels || w <= 0 || h <= 0 || w + 2 > kPageWidth || h > kMaxLineHeight) return false;
    // The line with a transparent texel all round.
    const int pw = w + 2, ph = h + 2;
    int x = 0, y = 0;
    if (!Reserve(m_filling, pw, ph, &x, &y)) {
        m_filling = (m_filling + 1) % kPages;
        if (m_pages[m_filling].top > 0) Empty(m_filling);
        // This second try starts on a page with no shelves, where a line that passed the size
        // check fits.
        if (!Reserve(m_filling, pw, ph, &x, &y)) return false;
    }
    Page& page = m_pages[m_filling];
    if (!page.texture) {
        page.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                         kPageWidth, kPageHeight);
        if (!page.texture) return false;
        SDL_SetTextureBlendMode(page.texture, SDL_BLENDMODE_BLEND);
    }
    // Zeroing the whole block makes the border transparent and overwrites what an emptied page
    // left there.
    m_upload.assign(static_cast<std::size_t>(pw) * ph, 0u);
    for (int row = 0; row < h; ++row) {
        // Rows are stepped by pitch, since a surface may pad them. The copy takes 4 bytes a pixel,
        // so the surface must use the page's 32-bit layout.
        const auto* src = static_cast<const std::uint8_t*>(pixels->pixels) + row * pixels->pitch;
        std::memcpy(&m_upload[static_cast<std::size_t>(row + 1) * pw + 1], src,
                    static_cast<std::size_t>(w) * 4);
    }
    const SDL_Rect rect{x, y, pw, ph};
    if (SDL_UpdateTexture(page.texture, &rect, m_upload.data(), pw * 4) != 0) return false;
    // Noted after the upload succeeded, so a failed one is never found later. The + 1 skips the
    // border.
    m_slots[line.get()] = Slot{line, m_filling, page.generation, x + 1, y + 1};
    *out = Place{page.texture, x + 1, y + 1, w, h};
    return true;
}

}  // namespace cf
