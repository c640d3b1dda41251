// The game's font at any pixel size (WenQuanYi Micro Hei, which covers Chinese; $CASTLEFRONT_FONT
// overrides the file). Opened lazily, one FreeType face per size used.
#pragma once

#include <string>

struct SDL_Surface;

namespace cf {

class Font {
public:
    static std::string Path();
    // False (logged once) when the font file cannot be opened.
    static bool Available();
    // One line, white on transparent, RGBA; null for empty text.
    static SDL_Surface* RenderLine(const std::string& utf8, int size);
    // Advance width of one line in pixels.
    static float LineWidth(const std::string& utf8, int size);
    // Distance between baselines.
    static float LineHeight(int size);
    // Closes every face (tests, shutdown).
    static void CloseAll();
};

}  // namespace cf
