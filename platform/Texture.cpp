/*
 * Holds pictures as RGBA pixels and turns them into SDL textures for whichever renderer asks. PNG
 * files are fully checked when loaded but decoded at first use; other formats are decoded straight
 * away. For a renderer announced as lasting, the pixels go up either whole or packed down to the
 * visible parts of the named frames, and memory then keeps just run-length coded alpha for opacity
 * tests and silhouettes. Serial numbers identify renderers, so handles belonging to a destroyed
 * one are dropped instead of freed again. At a scene change MarkAllUnused comes first, drawing
 * marks what it touches, and ReleaseUnused then empties the rest, which can decode again from
 * their paths.
 */
#include "platform/Texture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "platform/ContentReader.h"
#include "platform/Debug.h"
#include "platform/Files.h"

namespace cf {

namespace {
// Renderer -> serial; a serial absent from the map belongs to a destroyed renderer.
std::unordered_map<SDL_Renderer*, uint64_t>& LiveRenderers() {
    // Built on first call, so it is ready even when something asks during static initialisation.
    static std::unordered_map<SDL_Renderer*, uint64_t> live;
    return live;
}
// Starts at 1 because serial 0 means "no renderer". Numbers are not reused, so a renderer created
// at the address of a destroyed one still gets a different serial.
uint64_t g_nextSerial = 1;
std::unordered_set<uint64_t> g_lasting;  // serials of renderers that live as long as the window

bool LastingSerial(uint64_t serial) {
    return g_lasting.count(serial) > 0;
}

// The map is keyed by pointer, so the serial is searched for among its values. Zero is the value a
// texture carries while it holds no native copies, and it counts as dead.
bool SerialLive(uint64_t serial) {
    if (serial == 0) return false;
    for (auto& [r, s] : LiveRenderers())
        if (s == serial) return true;
    return false;
}

// The last renderer asked about: drawing asks for the same one for every picture.
SDL_Renderer* g_lastRenderer = nullptr;
// Meaningful only while g_lastRenderer is not null; the two are set together in SerialOf.
uint64_t g_lastSerial = 0;

// Gives the serial of a renderer, from the one-entry cache if possible and from the map otherwise.
// Callers rule out null first, since a null pointer would be registered like any other unknown
// one.
uint64_t SerialOf(SDL_Renderer* renderer) {
    if (renderer == g_lastRenderer && renderer) return g_lastSerial;
    auto it = LiveRenderers().find(renderer);
    if (it != LiveRenderers().end()) {
        g_lastRenderer = renderer;
        g_lastSerial = it->second;
        return it->second;
    }
    // A renderer nobody announced (a test's own): register it so uploads stay consistent.
    uint64_t s = g_nextSerial++;
    // Registered but not put in g_lasting, so pictures drawn on it keep their pixels in memory and
    // are not packed.
    LiveRenderers()[renderer] = s;
    return s;
}
}  // namespace

// Gives the renderer a fresh serial. If the same address was in the map before, its old serial
// vanishes from it, and textures still carrying that serial see their handles as gone.
void Texture::RendererCreated(SDL_Renderer* renderer, bool lasting) {
    if (!renderer) return;
    // SDL may hand out the address of a freed renderer again, and the cached pair would then
    // answer with the old serial.
    g_lastRenderer = nullptr;
    LiveRenderers()[renderer] = g_nextSerial;
    if (lasting) g_lasting.insert(g_nextSerial);
    ++g_nextSerial;
}

// From here on SerialLive is false for this renderer's serial. SDL frees a renderer's textures
// along with it, so ReleaseNative must no longer destroy them; it tells that by the missing
// serial. An unknown renderer is ignored.
void Texture::RendererDestroyed(SDL_Renderer* renderer) {
    g_lastRenderer = nullptr;
    auto it = LiveRenderers().find(renderer);
    if (it == LiveRenderers().end()) return;
    g_lasting.erase(it->second);
    LiveRenderers().erase(it);
}

bool Texture::AnyRenderer() {
    return !LiveRenderers().empty();
}

// Unlike SerialOf this accepts null and answers 0, which RendererAlive reports as not alive.
uint64_t Texture::RendererSerial(SDL_Renderer* renderer) {
    return renderer ? SerialOf(renderer) : 0;
}

bool Texture::RendererAlive(uint64_t serial) {
    return SerialLive(serial);
}

// Hands out 1, 2, 3 and so on, one number for each set of decoded pixels, so a cache can tell
// newly decoded pixels from the earlier ones of the same texture.
uint64_t Texture::NewPixelsSerial() {
    static uint64_t last = 0;
    return ++last;
}

// Takes ownership of the surface whatever the outcome: it is kept, or freed after conversion, even
// if the conversion fails. The caller must not touch it afterwards. All pixel access in Texture
// relies on the RGBA32 layout enforced here, four bytes in the order R, G, B, A.
TexturePtr Texture::FromSurface(SDL_Surface* surface) {
    if (!surface) return nullptr;
    SDL_Surface* rgba = surface;
    if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(surface);
        if (!rgba) return nullptr;
    }
    TexturePtr t(new Texture());
    t->m_surface = rgba;
    t->m_width = rgba->w;
    t->m_height = rgba->h;
    return t;
}

// Same as the two-argument Load, but puts the reason for a failure in the log and returns null.
TexturePtr Texture::Load(const std::string& path) {
    std::string error;
    TexturePtr t = Load(path, &error);
    if (!t) Debug::LogError("Cannot load image " + path + ": " + error);
    return t;
}

namespace {
// The comparisons pass a length of 8 explicitly, which leaves out the terminating zero of the
// literal.
const char kPngSignature[] = "\x89PNG\r\n\x1a\n";

// Runs the CRC over the bytes without the usual inversion before and after; the caller passes
// 0xFFFFFFFF in and inverts the result.
uint32_t Crc32(const char* data, size_t length, uint32_t crc) {
    // Computed once, at the first call: entry n is the effect of shifting byte n through the
    // reflected polynomial bit by bit, so the loop below can take a whole byte per step.
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    for (size_t i = 0; i < length; ++i)
        crc = table[(crc ^ static_cast<uint8_t>(data[i])) & 0xFF] ^ (crc >> 8);
    return crc;
}

// Reads without a bounds check, so the caller must know that at + 4 does not pass the end. Each
// char goes through uint8_t first, because a negative char would otherwise fill the upper bits
// with ones.
uint32_t BigEndian32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3]));
}

// The IHDR chunk: a size the game can hold and a depth the colour type allows.
template <class Fail>
bool CheckHeader(const std::string& b, uint64_t length, Fail& fail, int* width, int* height) {
    // CheckPng has already made sure that the claimed bytes are present, so once the length is 13
    // the reads up to offset 28 are inside the string. The data starts at 16: 8 bytes of
    // signature, 4 of length and 4 of type.
    if (length != 13) return fail("the IHDR chunk is " + std::to_string(length) + " bytes, not 13");
    const uint32_t w = BigEndian32(b, 16), h = BigEndian32(b, 20);
    constexpr uint32_t kMaxSide = 16384;
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide)
        return fail("a size of " + std::to_string(w) + " x " + std::to_string(h) +
                    " pixels (each side 1 to " + std::to_string(kMaxSide) + ")");
    const int depth = static_cast<uint8_t>(b[24]), colour = static_cast<uint8_t>(b[25]);
    const bool deep = depth == 8 || depth == 16;
    const bool small = depth == 1 || depth == 2 || depth == 4 || depth == 8;
    // Palette pictures (3) stop at 8 bits, grey (0) allows every listed depth, and the others need
    // 8 or 16. So colour type 2 with depth 8 passes, while 2 with 4 or 3 with 16 is refused.
    const bool fits = colour == 0                                 ? small || depth == 16
                      : colour == 3                               ? small
                      : colour == 2 || colour == 4 || colour == 6 ? deep
                                                                  : false;
    if (!fits)
        return fail("colour type " + std::to_string(colour) + " with " + std::to_string(depth) +
                    "-bit samples is not a PNG layout");
    if (b[26] != 0 || b[27] != 0 || (b[28] != 0 && b[28] != 1))
        return fail("unknown compression, filter or interlace method in IHDR");
    // Written as soon as the header passes, so a caller may see a size even when a later chunk
    // makes CheckPng fail.
    if (width) *width = static_cast<int>(w);
    if (height) *height = static_cast<int>(h);
    return true;
}
}  // namespace

// Walks the chunks from the signature to IEND and verifies every checksum on the way without
// decompressing anything. It passes only if IHDR comes first and at least one IDAT precedes IEND.
// Bytes after IEND are not looked at.
bool Texture::CheckPng(const std::string& b, std::string* error, int* width, int* height) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (b.size() < 8 || b.compare(0, 8, kPngSignature, 8) != 0) return fail("no PNG signature");
    bool image = false;
    // The offset is 64 bits wide, so adding a 32-bit chunk length to it cannot wrap. Each round
    // advances by at least 12 bytes, which guarantees an end.
    for (uint64_t at = 8;;) {
        if (at + 12 > b.size())
            return fail("cut short at byte " + std::to_string(at) + " (no IEND)");
        // A chunk is length (4), type (4), data and checksum (4), which is where the 12 comes
        // from. IHDR at 8 with 13 data bytes ends at 33, where the next chunk begins.
        const uint64_t length = BigEndian32(b, at);
        const std::string type = b.substr(at + 4, 4);
        if (at + 12 + length > b.size())
            return fail("cut short: chunk '" + content::Printable(type) + "' at byte " +
                        std::to_string(at) + " claims " + std::to_string(length) + " bytes, " +
                        std::to_string(b.size() - at - 12) + " follow");
        if (at == 8 && type != "IHDR") return fail("the first chunk is not IHDR");
        // The checksum covers type and data but not the length field, hence the start at at + 4
        // and the 4 extra bytes. For IHDR at 8 that is bytes 12 to 28, with the stored value at
        // 29.
        uint32_t crc = Crc32(b.data() + at + 4, length + 4, 0xFFFFFFFFu) ^ 0xFFFFFFFFu;
        if (crc != BigEndian32(b, at + 8 + length))
            return fail("chunk '" + content::Printable(type) + "' at byte " + std::to_string(at) +
                        " fails its checksum");
        if (at == 8 && !CheckHeader(b, length, fail, width, height)) return false;
        image = image || type == "IDAT";
        if (type == "IEND") return image ? true : fail("no image data (IDAT)");
        at += 12 + length;
    }
}

namespace {
// The pixels of a PNG or any other picture the image library reads, as RGBA; null with the
// reason in `error`.
SDL_Surface* Decode(const std::string& path, std::string* error, int* width = nullptr,
                    int* height = nullptr) {
    auto fail = [&](const std::string& why) -> SDL_Surface* {
        if (error) *error = why;
        return nullptr;
    };
    // The file is read afresh on every call, since a texture keeps its path and not the compressed
    // bytes.
    auto bytes = FileSystem::ReadAllText(path);
    if (!bytes) return fail(FileSystem::Exists(path) ? "cannot be read" : "file not found");
    // SDL_RWFromConstMem takes its size as an int, so anything larger could not be passed on
    // below.
    if (bytes->size() > INT32_MAX) return fail("too large for a picture");
    const bool png = bytes->compare(0, 8, kPngSignature, 8) == 0;
    // The size is filled in for PNG files alone; for other formats width and height stay as the
    // caller set them.
    if (png && !Texture::CheckPng(*bytes, error, width, height)) return nullptr;
    // The stream points into `bytes` without copying, which works because `bytes` outlives the
    // call. The final 1 has the image library close the stream, on failure too.
    SDL_Surface* s =
        IMG_Load_RW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1);
    if (!s) return fail(IMG_GetError());
    if (s->format->format != SDL_PIXELFORMAT_RGBA32) {
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        if (!rgba) return fail(std::string("cannot convert to RGBA: ") + SDL_GetError());
        s = rgba;
    }
    return s;
}

// File pictures whose pixels a scene change may let go of.
std::vector<std::weak_ptr<const Texture>>& FileTextures() {
    // Weak pointers, so being listed does not keep a picture alive. Entries of destroyed pictures
    // stay until MarkAllUnused sweeps them out.
    static std::vector<std::weak_ptr<const Texture>> all;
    return all;
}
}  // namespace

// A PNG comes back with its size but without pixels, so damaged files are reported here while the
// cost of decoding waits for EnsurePixels or Native. Other formats are decoded at once and are not
// entered in FileTextures, so ReleaseUnused leaves them alone.
TexturePtr Texture::Load(const std::string& path, std::string* error) {
    auto bytes = FileSystem::ReadAllText(path);
    if (!bytes) {
        if (error) *error = FileSystem::Exists(path) ? "cannot be read" : "file not found";
        return nullptr;
    }
    if (bytes->size() > INT32_MAX) {
        if (error) *error = "too large for a picture";
        return nullptr;
    }
    if (bytes->compare(0, 8, kPngSignature, 8) == 0) {
        // Checked whole now, decoded when first used.
        int w = 0, h = 0;
        // The size comes from the header, so callers can lay out the picture before it has been
        // decoded. EnsurePixels later holds the decoded surface to these numbers.
        if (!CheckPng(*bytes, error, &w, &h)) return nullptr;
        TexturePtr t(new Texture());
        t->m_width = w;
        t->m_height = h;
        t->m_path = path;
        t->m_fromFile = true;
        FileTextures().push_back(t);
        return t;
    }
    TexturePtr t = FromSurface(Decode(path, error));
    if (!t) return nullptr;
    t->m_path = path;
    return t;
}

// Makes m_surface available, decoding the file if needed, and returns false if there is nothing to
// decode or an earlier attempt failed. It counts as a use even then, so ReleaseUnused passes the
// picture over.
bool Texture::EnsurePixels() const {
    m_used = true;
    if (m_surface) return true;
    if (!m_fromFile || m_decodeFailed) return false;
    std::string why;
    int w = 0, h = 0;
    SDL_Surface* s = Decode(m_path, &why, &w, &h);
    // The file is read a second time and may have been replaced since Load. Every loop here runs
    // to m_width and m_height, so a surface of another size would be read out of bounds.
    if (s && (s->w != m_width || s->h != m_height)) {
        why = "its size changed since it was loaded";
        SDL_FreeSurface(s);
        s = nullptr;
    }
    if (!s) {
        m_decodeFailed = true;  // reported once; the picture draws as nothing
        Debug::LogError("Cannot load image " + m_path + ": " + why);
        return false;
    }
    // The surface is in place before the hooks run, so a hook can read pixels straight away. The
    // coded alpha is dropped because AlphaAt prefers the surface while there is one.
    m_surface = s;
    m_pixelsSerial = NewPixelsSerial();
    m_alphaRows = {};
    m_alphaRuns = {};
    RunWhenDecoded();
    return true;
}

void Texture::RunWhenDecoded() const {
    // The list is moved out first, so a hook that registers another one does not change the vector
    // being walked, and each hook runs once.
    auto hooks = std::move(m_whenDecoded);
    m_whenDecoded.clear();
    for (auto& fn : hooks) fn(*this);
}

// The runs grew by push_back and may hold spare capacity, which would stay for as long as the
// picture does; the rows were reserved to their exact count by the callers.
void Texture::StoreAlpha(std::vector<uint32_t> rows, std::vector<uint32_t> runs) const {
    runs.shrink_to_fit();
    m_alphaRows = std::move(rows);
    m_alphaRuns = std::move(runs);
}

// Does the slow work ahead of the first draw. With a lasting renderer it makes the packed texture,
// using the first named frame as a probe, or the whole one if packing is refused. Without such a
// renderer it just decodes.
bool Texture::Prepare() const {
    // Straight to the window's renderer when there is one: the pixels never sit whole in memory.
    if (m_fromFile && !m_surface)
        for (auto& [renderer, serial] : LiveRenderers())
            if (LastingSerial(serial)) {
                if (!m_frames.empty() && Packed(renderer, false, m_frames.front()).texture)
                    return true;
                return Native(renderer) != nullptr;
            }
    return EnsurePixels();
}

void Texture::WhenDecoded(std::function<void(const Texture&)> fn) const {
    // Coded alpha is enough to run the hook at once, so it must not assume that whole pixels are
    // in memory. When neither is there, the hook waits for a decode that can still happen, and is
    // dropped if none can.
    if (m_surface || !m_alphaRows.empty())
        fn(*this);
    else if (m_fromFile && !m_decodeFailed)
        m_whenDecoded.push_back(std::move(fn));
}

// First half of the pair used round a scene change: it clears the marks, and whatever is drawn or
// read before ReleaseUnused sets them again.
void Texture::MarkAllUnused() {
    auto& all = FileTextures();
    all.erase(std::remove_if(all.begin(), all.end(), [](auto& w) { return w.expired(); }),
              all.end());
    for (auto& w : all)
        if (auto t = w.lock()) t->m_used = false;
}

// Second half of the pair: frees native textures, pixels, coded alpha and the cached regions of
// each file picture not touched since MarkAllUnused. Size, path and named frames stay, so the next
// use simply decodes again. References handed out by VisiblePart end here.
void Texture::ReleaseUnused() {
    for (auto& w : FileTextures()) {
        auto t = w.lock();
        if (!t || t->m_used) continue;
        t->ReleaseNative();
        if (t->m_surface) SDL_FreeSurface(t->m_surface);
        t->m_surface = nullptr;
        t->m_alphaRows = {};
        t->m_alphaRuns = {};
        t->m_visible.clear();
        t->m_alphaBounds.clear();
    }
}

// Counts surfaces and coded alpha of file pictures. The copies cached by VisiblePart and the
// textures held by renderers are not included.
size_t Texture::DecodedFileBytes() {
    size_t bytes = 0;
    for (auto& w : FileTextures())
        if (auto t = w.lock())
            bytes += (t->m_surface ? t->byteSize() : 0) +
                     (t->m_alphaRows.size() + t->m_alphaRuns.size()) * sizeof(uint32_t);
    return bytes;
}

// Input pixels are 0xRRGGBBAA, row by row without padding; a null pointer gives an all-white
// picture. Sizes of zero or less yield null.
TexturePtr Texture::FromPixels(int width, int height, const uint32_t* rgba) {
    if (width <= 0 || height <= 0) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    for (int y = 0; y < height; ++y) {
        // SDL may pad rows, so the target steps by pitch while the source steps by width.
        auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < width; ++x) {
            uint32_t p = rgba ? rgba[y * width + x] : 0xffffffffu;
            // Written byte by byte, so the result does not depend on the machine's byte order.
            // 0xFF000080 is stored as 255, 0, 0, 128: red at about half opacity.
            row[x * 4 + 0] = static_cast<uint8_t>(p >> 24);
            row[x * 4 + 1] = static_cast<uint8_t>(p >> 16);
            row[x * 4 + 2] = static_cast<uint8_t>(p >> 8);
            row[x * 4 + 3] = static_cast<uint8_t>(p);
        }
    }
    return FromSurface(s);
}

const TexturePtr& Texture::White() {
    // Made at the first call and shared by all callers afterwards.
    static TexturePtr white = [] {
        uint32_t px = 0xffffffffu;
        return FromPixels(1, 1, &px);
    }();
    return white;
}

// May run after the renderer is gone; ReleaseNative checks the serial before it touches any
// handle.
Texture::~Texture() {
    ReleaseNative();
    if (m_surface) SDL_FreeSurface(m_surface);
}

// Empties both sets of textures and the packing layout, which belong to the one renderer named by
// m_nativeSerial. If that renderer is dead the handles are just forgotten, because SDL freed them
// with it.
void Texture::ReleaseNative() const {
    const bool live = SerialLive(m_nativeSerial);
    for (SDL_Texture*& t : m_native) {
        if (live && t) SDL_DestroyTexture(t);
        t = nullptr;
    }
    for (SDL_Texture*& t : m_packed) {
        if (live && t) SDL_DestroyTexture(t);
        t = nullptr;
    }
    // Zero means not tried, 1 packed and -1 refused, so after this the next Packed call decides
    // afresh.
    m_packState = 0;
    m_packedW = m_packedH = 0;
    m_cells.clear();
    m_frameCell.clear();
    m_packedLookups.clear();
    m_nativeSerial = 0;
}

// Returns 0xRRGGBBAA, the order FromPixels takes, and 0 both outside the picture and when it
// cannot be decoded. It needs colour, so a picture reduced to its alpha is decoded again.
uint32_t Texture::GetPixel(int x, int y) const {
    if (!EnsurePixels() || x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    const auto* p = static_cast<const uint8_t*>(m_surface->pixels) + y * m_surface->pitch + x * 4;
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Is satisfied by the coded alpha, so asking about opacity does not bring back the pixels of a
// picture that has already gone to the window.
bool Texture::EnsureAlpha() const {
    m_used = true;
    return !m_alphaRows.empty() || EnsurePixels();
}

// Kept alpha is run-length coded row by row: each run is (end column << 8 | alpha), so the
// transparent gutters and flat areas of a sheet cost a few words a row.
const uint32_t* Texture::AlphaRun(int x, int y) const {
    // Row y owns the runs from m_alphaRows[y] up to m_alphaRows[y + 1], which is why the table has
    // one entry more than there are rows. The caller keeps x and y inside the picture.
    const uint32_t* first = m_alphaRuns.data() + m_alphaRows[static_cast<size_t>(y)];
    const uint32_t* last = m_alphaRuns.data() + m_alphaRows[static_cast<size_t>(y) + 1];
    // Finds the first run whose end lies beyond x. With runs ending at 4 and 10, x = 3 gives the
    // first and x = 4 the second, since end columns are exclusive.
    return std::upper_bound(first, last, static_cast<uint32_t>(x),
                            [](uint32_t column, uint32_t run) { return column < (run >> 8); });
}

// Reads from whichever form is present and checks nothing: EnsureAlpha must have succeeded and the
// position must be inside the picture.
uint8_t Texture::AlphaAt(int x, int y) const {
    if (!m_surface) return static_cast<uint8_t>(*AlphaRun(x, y) & 0xFF);
    return static_cast<const uint8_t*>(m_surface->pixels)[y * m_surface->pitch + x * 4 + 3];
}

// An empty or partly outside rectangle, or a picture that cannot be read, counts as not opaque.
bool Texture::IsOpaque(int x0, int y0, int w, int h) const {
    if (!EnsureAlpha() || w <= 0 || h <= 0 || x0 < 0 || y0 < 0 || x0 + w > m_width ||
        y0 + h > m_height)
        return false;
    for (int y = y0; y < y0 + h; ++y) {
        if (m_surface) {
            for (int x = x0; x < x0 + w; ++x)
                if (AlphaAt(x, y) != 255) return false;
            continue;
        }
        // Steps over whole runs instead of pixels. The last run of a row ends at m_width and x0 +
        // w is no larger, so the walk stops before it reaches the next row's runs.
        for (const uint32_t* run = AlphaRun(x0, y);; ++run) {
            if ((*run & 0xFF) != 255) return false;
            if (static_cast<int>(*run >> 8) >= x0 + w) break;
        }
    }
    return true;
}

namespace {
// Appends one row of RGBA pixels to run-length coded alpha.
void AppendAlphaRow(const uint8_t* rgba, int width, std::vector<uint32_t>& rows,
                    std::vector<uint32_t>& runs) {
    // The leading 0 is the start of the first row; every later entry is both the end of one row
    // and the start of the next.
    if (rows.empty()) rows.push_back(0);
    for (int x = 0; x < width;) {
        const uint8_t a = rgba[x * 4 + 3];
        int end = x + 1;
        while (end < width && rgba[end * 4 + 3] == a) ++end;
        // Alphas 0, 0, 255, 255, 0 become the words 0x200, 0x4FF and 0x500, and `rows` goes from
        // {0} to {0, 3}. The end column has 24 bits, ample for the 16384 that CheckHeader allows.
        runs.push_back(static_cast<uint32_t>(end) << 8 | a);
        x = end;
    }
    rows.push_back(static_cast<uint32_t>(runs.size()));
}

// Reads a non-interlaced PNG a band of rows at a time into `buffer` as RGBA, handing each band to
// `band` (first row, row count). False when the image library refuses it or it is interlaced.
struct PngSource {
    // Borrowed; the string has to outlive the read.
    const std::string* bytes;
    // Offset of the next byte to hand out, moved on by ReadFromMemory.
    size_t at;
};
void ReadFromMemory(png_structp png, png_bytep out, size_t length) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    // png_error does not return: it jumps to the setjmp in ReadPngBands, so the copy below runs
    // only when enough bytes are left.
    if (src->at + length > src->bytes->size()) png_error(png, "cut short");
    std::memcpy(out, src->bytes->data() + src->at, length);
    src->at += length;
}
void IgnoreWarning(png_structp, png_const_charp) {}

// Also the size of the callers' buffers: each must hold width * 4 * kBandRows bytes. At the widest
// picture allowed, 16384 pixels, that is 4 MiB.
constexpr int kBandRows = 64;

// A false result can come after some bands have already been handed over, so callers must throw
// away what they gathered until it returns true.
bool ReadPngBands(const std::string& bytes, int width, int height, uint8_t* buffer,
                  const std::function<void(int, int)>& band) {
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, IgnoreWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    PngSource source{&bytes, 0};
    // Nothing with a destructor lives in this frame past this point: libpng reports errors by
    // jumping back here.
    if (!info || setjmp(png_jmpbuf(png))) {
        // Reached when the info struct could not be made, or by a jump from any libpng call below.
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, ReadFromMemory);
    png_read_info(png, info);
    // With interlacing a row is complete only after several passes, which a single band buffer
    // cannot serve. The size must match as well, because the buffer was sized from the caller's
    // width.
    if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE ||
        static_cast<int>(png_get_image_width(png, info)) != width ||
        static_cast<int>(png_get_image_height(png, info)) != height) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_expand(png);  // palettes, small greys and transparency keys to 8-bit RGB(A)
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    // Adds an opaque alpha byte to pictures that have none; after the steps above this makes four
    // bytes per pixel.
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    // Confirms the four bytes per pixel before libpng writes through the row pointers, which are
    // spaced on that assumption.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_bytep rows[kBandRows];
    for (int y = 0; y < height; y += kBandRows) {
        const int n = std::min(kBandRows, height - y);
        // Every band lands in the same buffer from its start, so `band` has to use the rows before
        // it returns. A height of 150 gives the calls (0, 64), (64, 64) and (128, 22).
        for (int i = 0; i < n; ++i) rows[i] = buffer + static_cast<size_t>(i) * width * 4;
        png_read_rows(png, rows, nullptr, static_cast<png_uint_32>(n));
        band(y, n);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// The pixel format SDL would give a texture made from an RGBA surface on `renderer`.
Uint32 UploadFormat(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    // Falls back to RGBA32 when the renderer cannot be queried or lists no suitable format.
    if (SDL_GetRendererInfo(renderer, &info) != 0) return SDL_PIXELFORMAT_RGBA32;
    for (Uint32 i = 0; i < info.num_texture_formats; ++i)
        if (info.texture_formats[i] == SDL_PIXELFORMAT_RGBA32) return SDL_PIXELFORMAT_RGBA32;
    // FOURCC formats are the YUV kind and are skipped, as is anything without an alpha channel,
    // which would lose the transparency.
    for (Uint32 i = 0; i < info.num_texture_formats; ++i)
        if (!SDL_ISPIXELFORMAT_FOURCC(info.texture_formats[i]) &&
            SDL_ISPIXELFORMAT_ALPHA(info.texture_formats[i]))
            return info.texture_formats[i];
    return SDL_PIXELFORMAT_RGBA32;
}
}  // namespace

// Swaps the pixels for their coded alpha, which must be built before the surface is freed.
// Requires m_surface; colour is gone afterwards until EnsurePixels decodes the file again.
void Texture::KeepOnlyAlpha() const {
    std::vector<uint32_t> rows, runs;
    rows.reserve(static_cast<size_t>(m_height) + 1);
    for (int y = 0; y < m_height; ++y)
        AppendAlphaRow(static_cast<const uint8_t*>(m_surface->pixels) + y * m_surface->pitch,
                       m_width, rows, runs);
    StoreAlpha(std::move(rows), std::move(runs));
    SDL_FreeSurface(m_surface);
    m_surface = nullptr;
}

// Sends the file to the renderer one band at a time, coding the alpha on the way, so that
// afterwards the picture is in the same state as after KeepOnlyAlpha. Returns null, leaving no
// partial texture or alpha, if any step fails; Native then tries a whole decode.
SDL_Texture* Texture::UploadInBands(SDL_Renderer* renderer) const {
    auto bytes = FileSystem::ReadAllText(m_path);
    // Checked again because the file may have changed since Load; a changed size is caught by
    // ReadPngBands.
    if (!bytes || !CheckPng(*bytes, nullptr)) return nullptr;
    const Uint32 format = UploadFormat(renderer);
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STATIC, m_width, m_height);
    if (!texture) return nullptr;
    std::vector<uint8_t> band(static_cast<size_t>(m_width) * 4 * kBandRows);
    // Stays empty when the renderer takes RGBA32, and that emptiness is what tells `upload` to
    // send the band as it is.
    std::vector<uint8_t> converted(format == SDL_PIXELFORMAT_RGBA32 ? 0 : band.size());
    std::vector<uint32_t> rows, runs;
    rows.reserve(static_cast<size_t>(m_height) + 1);
    bool ok = true;
    const int pitch = m_width * 4;
    auto upload = [&](int y, int n) {
        for (int i = 0; i < n; ++i) AppendAlphaRow(band.data() + i * pitch, m_width, rows, runs);
        const uint8_t* pixels = band.data();
        if (!converted.empty()) {
            // Once `ok` is false the remaining bands skip both conversion and upload, and the
            // texture is discarded at the end.
            ok = ok && SDL_ConvertPixels(m_width, n, SDL_PIXELFORMAT_RGBA32, band.data(), pitch,
                                         format, converted.data(), pitch) == 0;
            pixels = converted.data();
        }
        const SDL_Rect rect{0, y, m_width, n};
        ok = ok && SDL_UpdateTexture(texture, &rect, pixels, pitch) == 0;
    };
    if (!ReadPngBands(*bytes, m_width, m_height, band.data(), upload) || !ok) {
        SDL_DestroyTexture(texture);
        return nullptr;
    }
    // Stored only after the last row succeeded, so a non-empty m_alphaRows means the whole picture
    // is covered. The hooks follow, since they may read that alpha.
    StoreAlpha(std::move(rows), std::move(runs));
    RunWhenDecoded();
    return texture;
}

namespace {
// Packs four 16-bit fields into one number: x 1, y 2, w 3, h 4 gives 0x0001000200030004. Distinct
// regions get distinct keys only while each field lies in 0 to 65535.
uint64_t RegionKey(Texture::Region r) {
    return (uint64_t(uint16_t(r.x)) << 48) | (uint64_t(uint16_t(r.y)) << 32) |
           (uint64_t(uint16_t(r.w)) << 16) | uint64_t(uint16_t(r.h));
}
// Besides a non-empty region inside the picture it demands sides of at most 65535, which keeps
// RegionKey free of collisions.
bool Inside(Texture::Region r, int width, int height) {
    return r.w > 0 && r.h > 0 && r.x >= 0 && r.y >= 0 && r.x + r.w <= width &&
           r.y + r.h <= height && width <= 0xffff && height <= 0xffff;
}
// Edges may coincide, so a region holds itself.
bool Holds(Texture::Region outer, Texture::Region inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}
// Packing pays when the packed copy is at most this share of the sheet (tile sheets are opaque
// and would only grow by the texels round each frame).
constexpr size_t kPackWorthNumerator = 3, kPackWorthDenominator = 4;
}  // namespace

// Names a part of the sheet that will be drawn, for PackForWindow to keep. Frames outside the
// picture are ignored, and naming one twice is harmless because both map to the same cell.
void Texture::AddFrame(Region frame) const {
    if (!Inside(frame, m_width, m_height)) return;
    m_frames.push_back(frame);
    // Named after the window packed the sheet: pack again with it at the next draw.
    if (m_packState != 0 && !m_frameCell.count(RegionKey(frame))) {
        // Only the packed textures go; whole ones in m_native remain valid. The old layout is left
        // standing, since PackForWindow clears it before building the next.
        for (SDL_Texture*& t : m_packed) {
            if (t && SerialLive(m_nativeSerial)) SDL_DestroyTexture(t);
            t = nullptr;
        }
        m_packState = 0;
    }
}

// Decodes once just for the alpha, discarding the colours band by band. Nothing is stored unless
// the whole file was read.
bool Texture::ReadAlphaInBands(const std::string& bytes) const {
    std::vector<uint8_t> band(static_cast<size_t>(m_width) * 4 * kBandRows);
    std::vector<uint32_t> rows, runs;
    rows.reserve(static_cast<size_t>(m_height) + 1);
    const int pitch = m_width * 4;
    auto read = [&](int, int n) {
        for (int i = 0; i < n; ++i) AppendAlphaRow(band.data() + i * pitch, m_width, rows, runs);
    };
    if (!ReadPngBands(bytes, m_width, m_height, band.data(), read)) return false;
    StoreAlpha(std::move(rows), std::move(runs));
    RunWhenDecoded();
    return true;
}

// Two reads of the file when its pixels are not in memory: the alpha first (where each frame's
// visible part is), then the texels of those parts; the sheet is never whole in memory.
bool Texture::PackForWindow(SDL_Renderer* renderer) const {
    // Kept for the whole function, so both passes see the same content even if the file changes in
    // between.
    std::optional<std::string> bytes;
    if (!m_surface) {
        if (m_decodeFailed) return false;
        bytes = FileSystem::ReadAllText(m_path);
        if (!bytes || !CheckPng(*bytes, nullptr)) return false;
        // Alpha left from an earlier upload saves the first pass.
        if (m_alphaRows.empty() && !ReadAlphaInBands(*bytes)) return false;
    }
    m_cells.clear();
    m_frameCell.clear();
    m_packedLookups.clear();
    std::unordered_map<uint64_t, int> byVisible;
    for (const Region& f : m_frames) {
        const Region v = AlphaBounds(f);
        int index = -1;
        if (v.w > 0) {
            // Frames whose visible parts are the same region share one cell, so overlapping or
            // repeated frames take space once.
            auto [it, added] = byVisible.emplace(RegionKey(v), static_cast<int>(m_cells.size()));
            if (added) {
                // One texel of margin on each side, cut off at the sheet's edges; Packed may show
                // it. A visible part {10, 20, 5, 6} grows to {9, 19, 7, 8}, and {0, 0, 5, 6} to
                // {0, 0, 6, 7}.
                const int x0 = std::max(v.x - 1, 0), y0 = std::max(v.y - 1, 0);
                const int x1 = std::min(v.x + v.w + 1, m_width);
                const int y1 = std::min(v.y + v.h + 1, m_height);
                m_cells.push_back(Cell{v, Region{x0, y0, x1 - x0, y1 - y0}});
            }
            index = it->second;
        } else {
            // A fully transparent frame still gets a cell, an empty one. That lets Packed answer
            // "known, nothing to draw" instead of "not packed".
            index = static_cast<int>(m_cells.size());
            m_cells.push_back(Cell{v, Region{}});
        }
        m_frameCell[RegionKey(f)] = index;
    }
    // Shelves, tallest cells first, as wide as the sheet.
    std::vector<int> order(m_cells.size());
    // Indices are sorted rather than the cells themselves, because m_frameCell already refers to
    // cells by position.
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return m_cells[a].grown.h > m_cells[b].grown.h; });
    int x = 0, y = 0, shelf = 0;
    for (int i : order) {
        Cell& c = m_cells[static_cast<size_t>(i)];
        if (c.grown.w == 0) continue;
        // Opens a new shelf below the tallest cell of the current one. On a sheet 100 wide, cells
        // of 60x30, 50x20 and 40x10 land at (0, 0), (0, 30) and (50, 30), 50 rows in all. No cell
        // is wider than the sheet, so each fits on an empty shelf.
        if (x + c.grown.w > m_width) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        c.x = x, c.y = y;
        x += c.grown.w;
        shelf = std::max(shelf, c.grown.h);
    }
    // At least one row, so a sheet whose frames are all transparent still gives a valid texture.
    const int width = m_width, height = std::max(y + shelf, 1);
    // Cross-multiplied to stay in whole numbers. For a 1024 x 1024 sheet a packed height of 768 is
    // accepted and 769 is refused.
    if (static_cast<size_t>(width) * height * kPackWorthDenominator >
        static_cast<size_t>(m_width) * m_height * kPackWorthNumerator)
        return false;
    // Zero-filled, so the gaps between cells are transparent.
    std::vector<uint8_t> packed(static_cast<size_t>(width) * height * 4, 0);
    const int pitch = m_width * 4;
    // Copies the rows [y0, y0 + n) of the sheet (`rows`, one sheet row each) into the cells.
    auto copyRows = [&](const uint8_t* rows, int rowPitch, int y0, int n) {
        for (const Cell& c : m_cells) {
            // The rows that a cell and this band have in common; when there are none the loop does
            // not run. A cell covering rows 100 to 139 gets 100 to 127 from the band at 64 and the
            // rest from the band at 128.
            const int from = std::max(y0, c.grown.y), to = std::min(y0 + n, c.grown.y + c.grown.h);
            for (int row = from; row < to; ++row)
                std::memcpy(packed.data() + (static_cast<size_t>(c.y + row - c.grown.y) * width +
                                             static_cast<size_t>(c.x)) *
                                                4,
                            rows + static_cast<size_t>(row - y0) * rowPitch + c.grown.x * 4,
                            static_cast<size_t>(c.grown.w) * 4);
        }
    };
    if (m_surface) {
        copyRows(static_cast<const uint8_t*>(m_surface->pixels), m_surface->pitch, 0, m_height);
    } else {
        std::vector<uint8_t> band(static_cast<size_t>(pitch) * kBandRows);
        auto read = [&](int y0, int n) { copyRows(band.data(), pitch, y0, n); };
        if (!ReadPngBands(*bytes, m_width, m_height, band.data(), read)) return false;
    }
    const Uint32 format = UploadFormat(renderer);
    if (format != SDL_PIXELFORMAT_RGBA32 &&
        SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGBA32, packed.data(), width * 4, format,
                          packed.data(), width * 4) != 0)
        return false;
    SDL_Texture* t = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!t) return false;
    if (SDL_UpdateTexture(t, nullptr, packed.data(), width * 4) != 0) {
        SDL_DestroyTexture(t);
        return false;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    // Set only after every step has succeeded. On a false return Packed stores -1 and does not try
    // again until a new frame is named or the native copies are released.
    m_packed[0] = t;
    m_packedW = width;
    m_packedH = height;
    // Like a whole upload to the window: only the alpha stays.
    if (m_surface) KeepOnlyAlpha();
    return true;
}

// White copy of the packed texture with the same alpha, made on first request. It uses the same
// cells, so one PackedPart position fits both textures. PackForWindow must have succeeded before.
SDL_Texture* Texture::PackedSilhouette(SDL_Renderer* renderer) const {
    if (m_packed[1]) return m_packed[1];
    if (!EnsureAlpha()) return nullptr;
    SDL_Surface* white =
        SDL_CreateRGBSurfaceWithFormat(0, m_packedW, m_packedH, 32, SDL_PIXELFORMAT_RGBA32);
    if (!white) return nullptr;
    for (const Cell& c : m_cells)
        for (int y = 0; y < c.grown.h; ++y) {
            auto* dst = static_cast<uint8_t*>(white->pixels) + (c.y + y) * white->pitch + c.x * 4;
            for (int x = 0; x < c.grown.w; ++x) {
                dst[x * 4 + 0] = dst[x * 4 + 1] = dst[x * 4 + 2] = 255;
                // Looks up the alpha at the cell's place in the sheet and writes it at the cell's
                // place in the packed texture.
                dst[x * 4 + 3] = AlphaAt(c.grown.x + x, c.grown.y + y);
            }
        }
    m_packed[1] = SDL_CreateTextureFromSurface(renderer, white);
    SDL_FreeSurface(white);
    if (m_packed[1]) SDL_SetTextureBlendMode(m_packed[1], SDL_BLENDMODE_BLEND);
    return m_packed[1];
}

Texture::PackedPart Texture::Packed(SDL_Renderer* renderer, bool silhouette, Region src) const {
    // An empty result means "not available packed"; Prepare, for one, then turns to Native.
    if (!renderer || !m_fromFile || m_frames.empty() || !Inside(src, m_width, m_height)) return {};
    const uint64_t serial = SerialOf(renderer);
    if (serial != m_nativeSerial) {
        // Tested before ReleaseNative, so asking with a passing renderer does not throw away the
        // copies made for another one.
        if (!LastingSerial(serial)) return {};
        ReleaseNative();
        m_nativeSerial = serial;
    } else if (m_packState == 0 && !LastingSerial(serial)) {
        return {};
    }
    m_used = true;
    // Tried once, and a refusal is remembered as well, so a sheet not worth packing is not read
    // again for every draw.
    if (m_packState == 0) m_packState = PackForWindow(renderer) ? 1 : -1;
    if (m_packState < 0) return {};
    const uint64_t key = RegionKey(src);
    auto it = m_packedLookups.find(key);
    if (it == m_packedLookups.end()) {
        // Worked out once per source region. Regions that no frame holds are stored too, which
        // spares the search through the frames next time.
        PackedLookup found;
        if (auto f = m_frameCell.find(key); f != m_frameCell.end()) found.cell = f->second;
        // A part of a frame (the pieces of a sliced panel): the first frame holding it.
        for (size_t i = 0; found.cell < 0 && i < m_frames.size(); ++i)
            if (Holds(m_frames[i], src)) found.cell = m_frameCell[RegionKey(m_frames[i])];
        if (found.cell >= 0) {
            const Cell& c = m_cells[static_cast<size_t>(found.cell)];
            // The part of the request that is visible: the source cut down to the cell's visible
            // box.
            int x0 = std::max(src.x, c.visible.x), y0 = std::max(src.y, c.visible.y);
            int x1 = std::min(src.x + src.w, c.visible.x + c.visible.w);
            int y1 = std::min(src.y + src.h, c.visible.y + c.visible.h);
            if (x1 > x0 && y1 > y0) {  // else nothing of it shows
                // With the transparent texel round it: the drawn rect's edges then lie where
                // nothing shows, and no edge pixel can round onto or off a visible texel.
                x0 = std::max(x0 - 1, src.x), y0 = std::max(y0 - 1, src.y);
                x1 = std::min(x1 + 1, src.x + src.w), y1 = std::min(y1 + 1, src.y + src.h);
                // Take visible {10, 12, 5, 6}, grown {9, 11, 7, 8} and a cell at (40, 0). Source
                // {0, 0, 32, 32} shows {9, 11, 7, 8} from (40, 0). Source {12, 0, 20, 32} shows
                // {12, 11, 4, 8} from (43, 0), because the margin may not leave the source.
                found.shown = Region{x0, y0, x1 - x0, y1 - y0};
                found.x = c.x + x0 - c.grown.x;
                found.y = c.y + y0 - c.grown.y;
            }
            found.alpha = AlphaBounds(src);
        }
        it = m_packedLookups.emplace(key, found).first;
    }
    const PackedLookup& found = it->second;
    // No frame covers this region, so its texels are not in the packed texture. An invisible
    // region differs: it returns the texture with `shown` left at its default.
    if (found.cell < 0) return {};
    SDL_Texture* t = silhouette ? PackedSilhouette(renderer) : m_packed[0];
    if (!t) return {};
    return PackedPart{t, found.shown, found.x, found.y, found.alpha};
}

// Cuts a region down to its visible box and keeps the pixels as ARGB words, with the first and
// last visible column of each row. The result is cached in the texture and returned by reference.
const Texture::Visible& Texture::VisiblePart(Region r) const {
    // Shared result for unusable regions, static so that the returned reference stays valid.
    static const Visible kOutside{};
    // A file picture not read yet is read now: the software copies need its pixels.
    if (!EnsurePixels() || r.w <= 0 || r.h <= 0 || r.x < 0 || r.y < 0 || r.x + r.w > m_width ||
        r.y + r.h > m_height || r.x > 0xffff || r.y > 0xffff || r.w > 0xffff || r.h > 0xffff)
        return kOutside;
    const uint64_t key = (uint64_t(uint16_t(r.x)) << 48) | (uint64_t(uint16_t(r.y)) << 32) |
                         (uint64_t(uint16_t(r.w)) << 16) | uint64_t(uint16_t(r.h));
    if (auto it = m_visible.find(key); it != m_visible.end()) return it->second;
    // Starts as an inside-out box, so the first visible pixel sets all four sides. If none is
    // found x1 stays below x0, and the bounds become a zero-sized region at r's corner.
    int x0 = r.x + r.w, x1 = r.x, y0 = r.y + r.h, y1 = r.y;
    auto row = [&](int y) {
        return static_cast<const uint8_t*>(m_surface->pixels) + y * m_surface->pitch;
    };
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            if (row(y)[x * 4 + 3] != 0) {
                x0 = std::min(x0, x), x1 = std::max(x1, x + 1);
                y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
            }
    Visible v;
    v.bounds = x1 > x0 ? Region{x0, y0, x1 - x0, y1 - y0} : Region{r.x, r.y, 0, 0};
    v.argb.resize(static_cast<size_t>(v.bounds.w) * static_cast<size_t>(v.bounds.h));
    // A span with start equal to end marks an empty row. A row with alphas 0, 255, 0, 255, 0 gets
    // 1 to 4, so a span can contain transparent pixels.
    v.spanStart.assign(static_cast<size_t>(v.bounds.h), 0);
    v.spanEnd.assign(static_cast<size_t>(v.bounds.h), 0);
    for (int y = 0; y < v.bounds.h; ++y) {
        const uint8_t* p = row(v.bounds.y + y) + v.bounds.x * 4;  // R, G, B, A
        uint32_t* out = v.argb.data() + static_cast<size_t>(y) * v.bounds.w;
        int first = v.bounds.w, last = 0;
        for (int x = 0; x < v.bounds.w; ++x, p += 4) {
            // Reorders the bytes R, G, B, A into 0xAARRGGBB, unlike GetPixel, which returns
            // 0xRRGGBBAA.
            out[x] = (uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
            if (p[3] != 0) first = std::min(first, x), last = x + 1;
        }
        if (first < last) {
            v.spanStart[static_cast<size_t>(y)] = static_cast<uint16_t>(first);
            v.spanEnd[static_cast<size_t>(y)] = static_cast<uint16_t>(last);
        }
    }
    return m_visible.emplace(key, std::move(v)).first->second;
}

// Smallest box round the pixels with non-zero alpha, cached per region. For a region outside the
// picture, or one that cannot be read, it returns r unchanged, as if all of it showed. The range
// checks come first, so a bad region does not cause a decode.
Texture::Region Texture::AlphaBounds(Region r) const {
    if (r.w <= 0 || r.h <= 0 || r.x < 0 || r.y < 0 || r.x + r.w > m_width || r.y + r.h > m_height ||
        r.x > 0xffff || r.y > 0xffff || r.w > 0xffff || r.h > 0xffff || !EnsureAlpha())
        return r;
    const uint64_t key = (uint64_t(uint16_t(r.x)) << 48) | (uint64_t(uint16_t(r.y)) << 32) |
                         (uint64_t(uint16_t(r.w)) << 16) | uint64_t(uint16_t(r.h));
    if (auto it = m_alphaBounds.find(key); it != m_alphaBounds.end()) return it->second;
    int x0 = r.x + r.w, x1 = r.x, y0 = r.y + r.h, y1 = r.y;
    // Widens the box by columns `from` up to but not including `to` on one row.
    auto shows = [&](int y, int from, int to) {
        x0 = std::min(x0, from), x1 = std::max(x1, to);
        y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
    };
    for (int y = r.y; y < r.y + r.h; ++y) {
        if (m_surface) {
            for (int x = r.x; x < r.x + r.w; ++x)
                if (AlphaAt(x, y) != 0) shows(y, x, x + 1);
            continue;
        }
        for (int x = r.x; x < r.x + r.w;) {
            const uint32_t* run = AlphaRun(x, y);
            // A run may reach past the region, so it is cut at the right edge: a run ending at 40
            // in a region from 10 to 30 counts up to 30.
            const int end = std::min(static_cast<int>(*run >> 8), r.x + r.w);
            if ((*run & 0xFF) != 0) shows(y, x, end);
            x = end;
        }
    }
    const Region bounds = x1 > x0 ? Region{x0, y0, x1 - x0, y1 - y0} : Region{r.x, r.y, 0, 0};
    return m_alphaBounds.emplace(key, bounds).first->second;
}

// Returns the whole picture as a texture for this renderer, made on first request and owned by the
// Texture. Null means no renderer, unreadable pixels or a failed upload; a failed slot stays
// empty, so the next call tries again.
SDL_Texture* Texture::Native(SDL_Renderer* renderer, bool silhouette, bool mirrored) const {
    if (!renderer) return nullptr;
    uint64_t serial = SerialOf(renderer);
    // Copies are held for one renderer at a time. Switching frees the previous one's textures,
    // packed ones included, and the picture is uploaded anew.
    if (serial != m_nativeSerial) {
        ReleaseNative();
        m_nativeSerial = serial;
    }
    // Slot 0 is plain, 1 silhouette, 2 mirrored and 3 a mirrored silhouette.
    SDL_Texture*& slot = m_native[(silhouette ? 1 : 0) + (mirrored ? 2 : 0)];
    m_used = true;
    if (slot) return slot;
    if (!silhouette && !mirrored) {
        // The window's renderer keeps its own copy for good: a file picture keeps only what the
        // silhouette and the opacity test read, and decodes again for another renderer. One not
        // in memory goes up a band of rows at a time, never whole in memory besides.
        const bool lasting = m_fromFile && LastingSerial(serial);
        if (lasting && !m_surface && !m_decodeFailed) slot = UploadInBands(renderer);
        // Reached with an empty slot when the pixels are already in memory, the renderer is not
        // lasting, or the banded upload refused the file, as it does for interlaced ones.
        if (!slot) {
            if (!EnsurePixels()) return nullptr;
            slot = SDL_CreateTextureFromSurface(renderer, m_surface);
            // Only once the texture exists: after a failed upload the pixels are still there for
            // another attempt.
            if (slot && lasting) KeepOnlyAlpha();
        }
    } else if (!mirrored) {
        if (!EnsureAlpha()) return nullptr;
        SDL_Surface* white =
            SDL_CreateRGBSurfaceWithFormat(0, m_width, m_height, 32, SDL_PIXELFORMAT_RGBA32);
        if (!white) return nullptr;
        for (int y = 0; y < m_height; ++y) {
            auto* dst = static_cast<uint8_t*>(white->pixels) + y * white->pitch;
            // Null when the surface is present; otherwise the runs are walked along the row, which
            // avoids a search for each pixel.
            const uint32_t* run = m_surface ? nullptr : AlphaRun(0, y);
            for (int x = 0; x < m_width; ++x) {
                // One step is enough, since x grows by one and every run is at least one column
                // long.
                if (run && x >= static_cast<int>(*run >> 8)) ++run;
                dst[x * 4 + 0] = dst[x * 4 + 1] = dst[x * 4 + 2] = 255;
                dst[x * 4 + 3] = run ? static_cast<uint8_t>(*run & 0xFF) : AlphaAt(x, y);
            }
        }
        slot = SDL_CreateTextureFromSurface(renderer, white);
        SDL_FreeSurface(white);
    } else {
        // Mirrored copies serve the software renderer only, which keeps the pixels.
        if (!EnsurePixels()) return nullptr;
        SDL_Surface* copy =
            SDL_CreateRGBSurfaceWithFormat(0, m_width, m_height, 32, SDL_PIXELFORMAT_RGBA32);
        if (!copy) return nullptr;
        for (int y = 0; y < m_height; ++y) {
            const auto* src = static_cast<const uint8_t*>(m_surface->pixels) + y * m_surface->pitch;
            auto* dst = static_cast<uint8_t*>(copy->pixels) + y * copy->pitch;
            for (int x = 0; x < m_width; ++x) {
                // Reads the row from its far end: with a width of 4, x = 0 takes column 3 and x =
                // 3 takes column 0.
                const uint8_t* p = src + (m_width - 1 - x) * 4;
                uint8_t* q = dst + x * 4;
                if (silhouette) {
                    q[0] = q[1] = q[2] = 255;
                } else {
                    q[0] = p[0], q[1] = p[1], q[2] = p[2];
                }
                q[3] = p[3];
            }
        }
        slot = SDL_CreateTextureFromSurface(renderer, copy);
        SDL_FreeSurface(copy);
    }
    if (slot) SDL_SetTextureBlendMode(slot, SDL_BLENDMODE_BLEND);
    return slot;
}

}  // namespace cf
