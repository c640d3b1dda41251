// The game's font at any pixel size (WenQuanYi Micro Hei, which covers Chinese; $CASTLEFRONT_FONT
// overrides the file). Opened lazily, one FreeType face per size used.
#pragma once

#include <string>

#include "platform/Math.h"

struct _TTF_Font;
struct SDL_Surface;

namespace cf {

class Font {
public:
    static std::string Path();
    // False (logged once) when the font file cannot be opened.
    static bool Available();
    // White text on transparent, RGBA; null for empty text. wrapWidth > 0 wraps lines.
    static SDL_Surface* Render(const std::string& utf8, int size, int wrapWidth);
    // Box the text takes without rendering it.
    static Vector2 Measure(const std::string& utf8, int size, int wrapWidth);
    static int LineHeight(int size);
    // Closes every face (tests, shutdown).
    static void CloseAll();
};

}  // namespace cf
