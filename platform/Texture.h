// Pixels that can be drawn: an RGBA image kept in memory, uploaded to the active renderer the first
// time it is drawn there. Loading needs no window, so sizes and bounds are known in headless runs.
//
// A PNG file is only checked and measured when loaded; its pixels are decoded the first time
// something reads or draws them, and a scene change lets go of the pixels (and the GPU copies) of
// files the new scene does not use, to be decoded again if they are drawn later. Start-up and the
// menu therefore hold no unit sheets.
//
// Cost: one CPU copy per decoded texture, one GPU copy per renderer that drew it. A texture
// outliving its renderer simply uploads again to the next one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace cf {

class Texture;
using TexturePtr = std::shared_ptr<Texture>;

class Texture : public std::enable_shared_from_this<Texture> {
public:
    // Loads a picture (any format SDL2_image reads; a PNG is decoded on first use). Null, with
    // one log line naming the file, on failure.
    static TexturePtr Load(const std::string& path);
    // The same without the log line: on failure `error` holds the reason (not the file name).
    static TexturePtr Load(const std::string& path, std::string* error);
    // Whether the bytes of a PNG file are whole: the signature, a sane header (size, depth and
    // colour type), then chunks that each fit in the file with a matching checksum, up to IEND.
    // Checked before the image library decodes a PNG, since it prints its own complaints about a
    // broken one to the console. The header's size goes to `width` and `height` when given.
    static bool CheckPng(const std::string& bytes, std::string* error, int* width = nullptr,
                         int* height = nullptr);
    // From 32-bit pixels, row by row from the top, each 0xRRGGBBAA.
    static TexturePtr FromPixels(int width, int height, const uint32_t* rgba);
    // Takes ownership of an SDL surface (any format; converted to RGBA).
    static TexturePtr FromSurface(SDL_Surface* surface);
    // A 1x1 opaque white texture used for plain shapes.
    static const TexturePtr& White();

    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    const std::string& path() const { return m_path; }
    // Pixel at (x, y) from the top-left as 0xRRGGBBAA (0 outside).
    uint32_t GetPixel(int x, int y) const;
    // True when every pixel of the region (pixels, top-left origin) is fully opaque.
    bool IsOpaque(int x, int y, int w, int h) const;
    struct Region {
        int x = 0, y = 0, w = 0, h = 0;
    };
    // The smallest part of the region holding every pixel that is not fully transparent (w = 0
    // when there is none), with a packed copy of its pixels: a software copy reads a frame's few
    // kilobytes from one place rather than a row of a large sheet per line. The copy is in the
    // software target's word order (0xAARRGGBB, rows of bounds.w words), and each row knows the
    // columns between its first and last texel that shows ([spanStart, spanEnd), from bounds.x;
    // equal for a row that shows nothing), so copies neither convert texels nor visit a row's
    // margins. Worked out once per region and kept: drawing asks every frame.
    struct Visible {
        Region bounds;
        std::vector<uint32_t> argb;
        std::vector<uint16_t> spanStart, spanEnd;
    };
    const Visible& VisiblePart(Region region) const;
    Region VisibleBounds(Region region) const { return VisiblePart(region).bounds; }
    // The same bounds from the alpha alone, which a picture the window holds keeps when its
    // colour pixels are let go of: no decode, no packed copy. The region itself when its alpha
    // cannot be read (w = 0 when nothing in it shows).
    Region AlphaBounds(Region region) const;
    size_t byteSize() const { return static_cast<size_t>(m_width) * m_height * 4; }
    // Whether the colour pixels are in memory now (a file's are decoded on first use, and let go
    // of once the window's renderer holds them).
    bool decoded() const { return m_surface != nullptr; }
    // Decodes now (uploads, when the window is open), for a scene load that wants its pictures
    // ready before its first frame. False when the file no longer decodes (logged once).
    bool Prepare() const;
    // Runs `fn` once the pixels have been read: at once when they have, else at the first decode
    // or upload (facts read from the pixels, such as which frames are opaque).
    void WhenDecoded(std::function<void(const Texture&)> fn) const;

    // Scene changes: MarkAllUnused, then whatever is prepared or drawn counts as used, and
    // ReleaseUnused lets go of the pixels and GPU copies of every file picture still unused.
    // Textures made from pixels in code are never released: nothing could decode them again.
    static void MarkAllUnused();
    // Counts as used by the scene being loaded, without decoding.
    void MarkUsed() const { m_used = true; }
    static void ReleaseUnused();
    // Bytes of decoded file pictures held now (tests, benchmarks).
    static size_t DecodedFileBytes();

    // Renderer use: the GPU copy for `renderer` (uploaded on first use). `silhouette` asks for a
    // copy whose colour is white and alpha kept, for outlines and flashes; `mirrored` for one
    // turned left to right (the software renderer draws mirrored pictures from it with a plain
    // copy, several times faster than its flipping copy).
    SDL_Texture* Native(SDL_Renderer* renderer, bool silhouette = false,
                        bool mirrored = false) const;
    // The window's copy of a sheet holds only the visible part of each frame, packed: a unit's
    // frame is mostly transparent margin. AddFrame names a region drawn as a whole or in parts
    // (atlas frames); a sheet with frames goes to a lasting renderer packed when that saves a
    // fair share, each frame's visible part with a texel of the sheet round it.
    void AddFrame(Region frame) const;
    // Where region `src` lies in the packed copy for `renderer`: `shown` is the part of `src`
    // (sheet texels) that is not transparent and a transparent texel round it, inside `src`
    // (w = 0 when nothing shows), at `x`, `y` in `texture`.
    // Null texture when this picture is not packed there or `src` lies in none of its frames:
    // draw from Native then.
    // `alpha` is AlphaBounds(src), kept with the rest: drawing asks for both every frame.
    struct PackedPart {
        SDL_Texture* texture = nullptr;
        Region shown;
        int x = 0, y = 0;
        Region alpha;
    };
    PackedPart Packed(SDL_Renderer* renderer, bool silhouette, Region src) const;
    // Texels of the packed copy (0 when not packed): tests, benchmarks.
    size_t packedTexels() const { return static_cast<size_t>(m_packedW) * m_packedH; }

    // Drawing use: the pixels (RGBA32), for copies done without SDL.
    const SDL_Surface* pixels() const { return m_surface; }
    // A number no other texture has, renewed whenever the pixels are read again: two draws of
    // the same number drew the same pixels (kept frames compare it).
    uint64_t pixelsSerial() const { return m_pixelsSerial; }
    // Render-system use: a renderer's textures die with it, so copies made for a renderer that is
    // gone are forgotten rather than freed.
    // A `lasting` renderer (the window's) keeps what it was given for as long as the run: a file
    // picture uploaded to it lets go of its colour pixels, keeping only their alpha (coded
    // compactly).
    static void RendererCreated(SDL_Renderer* renderer, bool lasting = false);
    static void RendererDestroyed(SDL_Renderer* renderer);
    // Whether some renderer is alive: a window run, or a headless run that has drawn.
    static bool AnyRenderer();
    // A number of its own for every renderer made (0 for none), and whether the renderer that
    // had it is still alive: what a renderer's textures kept elsewhere are checked against.
    static uint64_t RendererSerial(SDL_Renderer* renderer);
    static bool RendererAlive(uint64_t serial);

private:
    Texture() = default;
    void ReleaseNative() const;
    bool EnsurePixels() const;
    bool EnsureAlpha() const;
    uint8_t AlphaAt(int x, int y) const;
    const uint32_t* AlphaRun(int x, int y) const;
    void KeepOnlyAlpha() const;
    // The alpha's run-length rows kept in place of the pixels.
    void StoreAlpha(std::vector<uint32_t> rows, std::vector<uint32_t> runs) const;
    // What waited for the pixels (or their alpha) runs once, now.
    void RunWhenDecoded() const;
    SDL_Texture* UploadInBands(SDL_Renderer* renderer) const;
    bool PackForWindow(SDL_Renderer* renderer) const;
    bool ReadAlphaInBands(const std::string& bytes) const;
    SDL_Texture* PackedSilhouette(SDL_Renderer* renderer) const;

    mutable SDL_Surface* m_surface = nullptr;  // RGBA32; null until a file is decoded
    // Instead of m_surface once the window has it: the alpha, run-length coded by row.
    mutable std::vector<uint32_t> m_alphaRows, m_alphaRuns;
    bool m_fromFile = false;  // the pixels can be decoded again from m_path
    mutable bool m_used = true;
    mutable bool m_decodeFailed = false;
    mutable std::vector<std::function<void(const Texture&)>> m_whenDecoded;
    int m_width = 0, m_height = 0;
    std::string m_path;
    mutable uint64_t m_pixelsSerial = NewPixelsSerial();
    static uint64_t NewPixelsSerial();
    // Native copies by variant: plain, silhouette, mirrored, mirrored silhouette.
    mutable SDL_Texture* m_native[4] = {nullptr, nullptr, nullptr, nullptr};
    mutable uint64_t m_nativeSerial = 0;  // renderer serial the native copies belong to
    // Packing: frames named, then (once packed for the renderer of m_nativeSerial) one cell
    // per distinct visible part: where its texels (the part and a texel round it, in the
    // sheet) sit in the packed copy.
    struct Cell {
        Region visible;    // sheet texels
        Region grown;      // visible and a texel round it, inside the sheet
        int x = 0, y = 0;  // grown's top-left in the packed copy
    };
    mutable std::vector<Region> m_frames;
    struct PackedLookup {
        int cell = -1;  // -1: in no frame
        Region shown, alpha;
        int x = 0, y = 0;
    };
    mutable std::unordered_map<uint64_t, int> m_frameCell;               // frame key -> cell
    mutable std::unordered_map<uint64_t, PackedLookup> m_packedLookups;  // by region key
    mutable std::vector<Cell> m_cells;
    mutable int m_packState = 0;  // 0 not tried, 1 packed, -1 not worth it or failed
    mutable int m_packedW = 0, m_packedH = 0;
    mutable SDL_Texture* m_packed[2] = {nullptr, nullptr};       // plain, silhouette
    mutable std::unordered_map<uint64_t, Visible> m_visible;     // VisiblePart by region
    mutable std::unordered_map<uint64_t, Region> m_alphaBounds;  // AlphaBounds by region
};

}  // namespace cf
