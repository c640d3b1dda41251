/*
 * Measures and renders single lines of text through SDL_ttf. Every call that needs a font goes
 * through Face, which starts the library on first use and keeps opened faces in one shared state.
 * When no face can be had, callers get fallback values: null, zero width or the asked size.
 */
#include "platform/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "platform/Debug.h"

namespace cf {

namespace {
constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
constexpr int kMinSize = 4;
constexpr int kMaxSize = 512;

struct FontState {
    bool ttfReady = false;
    bool failed = false;
    std::unordered_map<int, TTF_Font*> faces;
    ~FontState() {
        // Faces must close before TTF_Quit shuts down the library they belong to.
        for (auto& [size, f] : faces) TTF_CloseFont(f);
        if (ttfReady) TTF_Quit();
    }
};
FontState& State() {
    static FontState s;
    return s;
}

TTF_Font* Face(int size) {
    FontState& st = State();
    // Tested before the cache, so one failure turns off every size, those already open included,
    // until CloseAll clears it.
    if (st.failed) return nullptr;
    // Clamping before the lookup lets sizes 1 and 4 share one face.
    size = std::clamp(size, kMinSize, kMaxSize);
    if (auto it = st.faces.find(size); it != st.faces.end()) return it->second;
    if (!st.ttfReady) {
        if (TTF_Init() != 0) {
            Debug::LogError(std::string("Cannot start SDL_ttf: ") + TTF_GetError());
            st.failed = true;
            return nullptr;
        }
        st.ttfReady = true;
    }
    TTF_Font* f = TTF_OpenFont(Font::Path().c_str(), size);
    if (!f) {
        Debug::LogError("Cannot open font " + Font::Path() + ": " + TTF_GetError());
        st.failed = true;
        return nullptr;
    }
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    st.faces[size] = f;
    return f;
}
}  // namespace

std::string Font::Path() {
    if (const char* p = std::getenv("CASTLEFRONT_FONT"); p && *p) return p;
    return kDefaultFont;
}

bool Font::Available() {
    return Face(16) != nullptr;
}

float Font::LineHeight(int size) {
    TTF_Font* f = Face(size);
    return static_cast<float>(f ? TTF_FontLineSkip(f) : size);
}

SDL_Surface* Font::RenderLine(const std::string& utf8, int size) {
    if (utf8.empty()) return nullptr;
    TTF_Font* f = Face(size);
    if (!f) return nullptr;
    // The caller owns the surface and frees it with SDL_FreeSurface.
    return TTF_RenderUTF8_Blended(f, utf8.c_str(), SDL_Color{255, 255, 255, 255});
}

float Font::LineWidth(const std::string& utf8, int size) {
    if (utf8.empty()) return 0;
    TTF_Font* f = Face(size);
    int w = 0, h = 0;
    if (!f || TTF_SizeUTF8(f, utf8.c_str(), &w, &h) != 0) return 0;
    return static_cast<float>(w);
}

void Font::CloseAll() {
    FontState& st = State();
    for (auto& [size, f] : st.faces) TTF_CloseFont(f);
    st.faces.clear();
    // ttfReady stays set, since the library keeps running; the next Face call reads Path again.
    st.failed = false;
}

}  // namespace cf
