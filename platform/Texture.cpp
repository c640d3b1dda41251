#include "platform/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <unordered_map>

#include "platform/Debug.h"
#include "platform/Files.h"

namespace cf {

namespace {
// Renderer -> serial; a serial absent from the map belongs to a destroyed renderer.
std::unordered_map<SDL_Renderer*, uint64_t>& LiveRenderers() {
    static std::unordered_map<SDL_Renderer*, uint64_t> live;
    return live;
}
uint64_t g_nextSerial = 1;

bool SerialLive(uint64_t serial) {
    if (serial == 0) return false;
    for (auto& [r, s] : LiveRenderers())
        if (s == serial) return true;
    return false;
}

uint64_t SerialOf(SDL_Renderer* renderer) {
    auto it = LiveRenderers().find(renderer);
    if (it != LiveRenderers().end()) return it->second;
    // A renderer nobody announced (a test's own): register it so uploads stay consistent.
    uint64_t s = g_nextSerial++;
    LiveRenderers()[renderer] = s;
    return s;
}
}  // namespace

void Texture::RendererCreated(SDL_Renderer* renderer) {
    if (renderer) LiveRenderers()[renderer] = g_nextSerial++;
}

void Texture::RendererDestroyed(SDL_Renderer* renderer) {
    LiveRenderers().erase(renderer);
}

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

TexturePtr Texture::Load(const std::string& path) {
    std::string error;
    TexturePtr t = Load(path, &error);
    if (!t) Debug::LogError("Cannot load image " + path + ": " + error);
    return t;
}

namespace {
const char kPngSignature[] = "\x89PNG\r\n\x1a\n";

uint32_t Crc32(const char* data, size_t length, uint32_t crc) {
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

uint32_t BigEndian32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3]));
}
}  // namespace

bool Texture::CheckPng(const std::string& b, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (b.size() < 8 || b.compare(0, 8, kPngSignature, 8) != 0) return fail("no PNG signature");
    bool image = false;
    for (uint64_t at = 8;;) {
        if (at + 12 > b.size())
            return fail("cut short at byte " + std::to_string(at) + " (no IEND)");
        const uint64_t length = BigEndian32(b, at);
        const std::string type = b.substr(at + 4, 4);
        if (at + 12 + length > b.size())
            return fail("cut short: chunk '" + type + "' at byte " + std::to_string(at) +
                        " claims " + std::to_string(length) + " bytes, " +
                        std::to_string(b.size() - at - 12) + " follow");
        if (at == 8 && type != "IHDR") return fail("the first chunk is not IHDR");
        uint32_t crc = Crc32(b.data() + at + 4, length + 4, 0xFFFFFFFFu) ^ 0xFFFFFFFFu;
        if (crc != BigEndian32(b, at + 8 + length))
            return fail("chunk '" + type + "' at byte " + std::to_string(at) +
                        " fails its checksum");
        image = image || type == "IDAT";
        if (type == "IEND") return image ? true : fail("no image data (IDAT)");
        at += 12 + length;
    }
}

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
    const bool png = bytes->compare(0, 8, kPngSignature, 8) == 0;
    if (png && !CheckPng(*bytes, error)) return nullptr;
    SDL_Surface* s =
        IMG_Load_RW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1);
    if (!s) {
        if (error) *error = IMG_GetError();
        return nullptr;
    }
    TexturePtr t = FromSurface(s);
    if (!t) {
        if (error) *error = std::string("cannot convert to RGBA: ") + SDL_GetError();
        return nullptr;
    }
    t->m_path = path;
    return t;
}

TexturePtr Texture::FromPixels(int width, int height, const uint32_t* rgba) {
    if (width <= 0 || height <= 0) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    for (int y = 0; y < height; ++y) {
        auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < width; ++x) {
            uint32_t p = rgba ? rgba[y * width + x] : 0xffffffffu;
            row[x * 4 + 0] = static_cast<uint8_t>(p >> 24);
            row[x * 4 + 1] = static_cast<uint8_t>(p >> 16);
            row[x * 4 + 2] = static_cast<uint8_t>(p >> 8);
            row[x * 4 + 3] = static_cast<uint8_t>(p);
        }
    }
    return FromSurface(s);
}

const TexturePtr& Texture::White() {
    static TexturePtr white = [] {
        uint32_t px = 0xffffffffu;
        return FromPixels(1, 1, &px);
    }();
    return white;
}

Texture::~Texture() {
    ReleaseNative();
    if (m_surface) SDL_FreeSurface(m_surface);
}

void Texture::ReleaseNative() const {
    const bool live = SerialLive(m_nativeSerial);
    for (SDL_Texture*& t : m_native) {
        if (live && t) SDL_DestroyTexture(t);
        t = nullptr;
    }
    m_nativeSerial = 0;
}

uint32_t Texture::GetPixel(int x, int y) const {
    if (!m_surface || x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    const auto* p = static_cast<const uint8_t*>(m_surface->pixels) + y * m_surface->pitch + x * 4;
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

bool Texture::IsOpaque(int x0, int y0, int w, int h) const {
    if (!m_surface || w <= 0 || h <= 0 || x0 < 0 || y0 < 0 || x0 + w > m_width || y0 + h > m_height)
        return false;
    for (int y = y0; y < y0 + h; ++y) {
        const auto* row = static_cast<const uint8_t*>(m_surface->pixels) + y * m_surface->pitch;
        for (int x = x0; x < x0 + w; ++x)
            if (row[x * 4 + 3] != 255) return false;
    }
    return true;
}

const Texture::Visible& Texture::VisiblePart(Region r) const {
    static const Visible kOutside{};
    if (!m_surface || r.w <= 0 || r.h <= 0 || r.x < 0 || r.y < 0 || r.x + r.w > m_width ||
        r.y + r.h > m_height || r.x > 0xffff || r.y > 0xffff || r.w > 0xffff || r.h > 0xffff)
        return kOutside;
    const uint64_t key = (uint64_t(uint16_t(r.x)) << 48) | (uint64_t(uint16_t(r.y)) << 32) |
                         (uint64_t(uint16_t(r.w)) << 16) | uint64_t(uint16_t(r.h));
    if (auto it = m_visible.find(key); it != m_visible.end()) return it->second;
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
    v.rgba.resize(static_cast<size_t>(v.bounds.w) * static_cast<size_t>(v.bounds.h) * 4);
    for (int y = 0; y < v.bounds.h; ++y)
        std::copy_n(row(v.bounds.y + y) + v.bounds.x * 4, v.bounds.w * 4,
                    v.rgba.data() + static_cast<size_t>(y) * v.bounds.w * 4);
    return m_visible.emplace(key, std::move(v)).first->second;
}

SDL_Texture* Texture::Native(SDL_Renderer* renderer, bool silhouette, bool mirrored) const {
    if (!renderer || !m_surface) return nullptr;
    uint64_t serial = SerialOf(renderer);
    if (serial != m_nativeSerial) {
        ReleaseNative();
        m_nativeSerial = serial;
    }
    SDL_Texture*& slot = m_native[(silhouette ? 1 : 0) + (mirrored ? 2 : 0)];
    if (slot) return slot;
    if (!silhouette && !mirrored) {
        slot = SDL_CreateTextureFromSurface(renderer, m_surface);
    } else {
        SDL_Surface* copy =
            SDL_CreateRGBSurfaceWithFormat(0, m_width, m_height, 32, SDL_PIXELFORMAT_RGBA32);
        if (!copy) return nullptr;
        for (int y = 0; y < m_height; ++y) {
            const auto* src = static_cast<const uint8_t*>(m_surface->pixels) + y * m_surface->pitch;
            auto* dst = static_cast<uint8_t*>(copy->pixels) + y * copy->pitch;
            for (int x = 0; x < m_width; ++x) {
                const uint8_t* p = src + (mirrored ? m_width - 1 - x : x) * 4;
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
