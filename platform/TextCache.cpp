/*
 * Breaks text into lines and renders single lines to textures, keeping both results in
 * least-recently-used caches. Layout splits text at newlines and passes each paragraph to
 * BreakParagraph, which joins the units from Pieces while they fit. In both caches a list holds
 * the entries in order of use and a map holds iterators into that list, so the two must change
 * together. Evict trims the lists from the back after an insertion or a budget change.
 */
#include "platform/TextCache.h"

#include <SDL.h>

#include <cmath>

#include "platform/Font.h"

namespace cf {

namespace {
// Byte length of the UTF-8 sequence starting with `lead` (1 for stray bytes, so we never stall).
size_t SeqLen(unsigned char lead) {
    // The high bits of the lead byte give the length: 0xe4 >> 4 is 0xe, so three bytes.
    // Continuation bytes match no pattern and count as one.
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xe) return 3;
    if ((lead >> 3) == 0x1e) return 4;
    return 1;
}

// The caller must keep i + len within the string. Each continuation byte adds six bits: e4 b8 ad
// gives 0x4000 | 0xe00 | 0x2d = 0x4e2d. Malformed input is not rejected, it just yields some other
// number.
uint32_t Decode(const std::string& s, size_t i, size_t len) {
    auto b = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(s[i + k])); };
    if (len == 1) return b(0);
    if (len == 2) return ((b(0) & 0x1f) << 6) | (b(1) & 0x3f);
    if (len == 3) return ((b(0) & 0x0f) << 12) | ((b(1) & 0x3f) << 6) | (b(2) & 0x3f);
    return ((b(0) & 0x07) << 18) | ((b(1) & 0x3f) << 12) | ((b(2) & 0x3f) << 6) | (b(3) & 0x3f);
}

bool IsWide(uint32_t c) {
    // A line may break on either side of these characters. Some closing marks, such as 0x3002, are
    // in these ranges too, so Pieces also asks IsClosing.
    return (c >= 0x2e80 && c <= 0x9fff) || (c >= 0xac00 && c <= 0xd7af) ||
           (c >= 0xf900 && c <= 0xfaff) || (c >= 0xfe30 && c <= 0xfe4f) ||
           (c >= 0xff00 && c <= 0xffef) || (c >= 0x20000 && c <= 0x2fa1f);
}

// Punctuation that must not start a line.
bool IsClosing(uint32_t c) {
    switch (c) {
        case 0xff0c:
        case 0x3002:
        case 0x3001:
        case 0xff01:
        case 0xff1f:
        case 0xff1b:
        case 0xff1a:
        case 0xff09:
        case 0x300b:
        case 0x300d:
        case 0x300f:
        case 0x201d:
        case 0x2019:
        case 0xff0e:
        case 0x2026:
        case ',':
        case '.':
        case '!':
        case '?':
        case ';':
        case ':':
        case ')':
            return true;
        default:
            return false;
    }
}

std::string TrimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Splits one paragraph (no '\n') into pieces that may not be separated: a run of non-wide
// characters up to and including its trailing spaces, or one wide character, each with any
// closing punctuation that follows glued on.
std::vector<std::string> Pieces(const std::string& para) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < para.size()) {
        size_t len = SeqLen(static_cast<unsigned char>(para[i]));
        // A sequence cut off by the end of the text is shortened to the bytes left, so Decode does
        // not read past them.
        if (i + len > para.size()) len = para.size() - i;
        uint32_t c = Decode(para, i, len);
        std::string piece;
        if (IsWide(c)) {
            piece = para.substr(i, len);
            i += len;
        } else {
            size_t j = i;
            bool sawSpace = false;
            while (j < para.size()) {
                size_t l = SeqLen(static_cast<unsigned char>(para[j]));
                if (j + l > para.size()) l = para.size() - j;
                uint32_t d = Decode(para, j, l);
                // A wide closing mark does not end the run, so it stays attached to the word
                // before it.
                if (IsWide(d) && !IsClosing(d)) break;
                // The run ends at the first non-space after a space: "ab  cd" gives "ab  " and
                // then "cd".
                if (d == ' ')
                    sawSpace = true;
                else if (sawSpace)
                    break;
                j += l;
            }
            piece = para.substr(i, j - i);
            i = j;
        }
        // Needed after a wide character, and after a run that stopped at a space with a closing
        // mark next.
        while (i < para.size()) {
            size_t l = SeqLen(static_cast<unsigned char>(para[i]));
            if (i + l > para.size()) l = para.size() - i;
            if (!IsClosing(Decode(para, i, l))) break;
            piece += para.substr(i, l);
            i += l;
        }
        out.push_back(std::move(piece));
    }
    return out;
}

void BreakParagraph(const std::string& para, int size, float wrap, TextLayout& out) {
    if (wrap <= 0 || para.empty()) {
        // Without wrapping the paragraph is kept as it is, trailing spaces included. An empty one
        // still adds a line, so blank lines take up height.
        out.lines.push_back({para, Font::LineWidth(para, size)});
        return;
    }
    std::string line;
    for (const std::string& piece : Pieces(para)) {
        std::string candidate = line + piece;
        // Measured without trailing spaces, so a space at the edge does not force a break. The
        // check for an empty line lets a piece wider than the limit stand alone and overflow,
        // instead of emitting an empty line before it.
        if (!line.empty() && Font::LineWidth(TrimRight(candidate), size) > wrap) {
            std::string done = TrimRight(line);
            out.lines.push_back({done, Font::LineWidth(done, size)});
            line = piece;
        } else {
            line = std::move(candidate);
        }
    }
    // The loop emits a line only when the next piece overflows, so the last one is still pending
    // here.
    std::string done = TrimRight(line);
    out.lines.push_back({done, Font::LineWidth(done, size)});
}
}  // namespace

TextCache& TextCache::Get() {
    static TextCache cache;
    return cache;
}

size_t TextCache::KeyHash::operator()(const Key& k) const noexcept {
    size_t h = std::hash<std::string>()(k.text);
    h ^= static_cast<size_t>(k.size) * 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h ^= static_cast<size_t>(k.wrap) * 0xc2b2ae3d27d4eb4full + (h << 6) + (h >> 2);
    return h;
}

const TextLayout& TextCache::Layout(const std::string& utf8, int size, float wrapWidth) {
    // Wrap widths are floored to whole pixels, so 120.2 and 120.9 share one layout, broken at 120.
    // Zero stands for no wrapping, and a width below 1 ends up there too.
    Key key{utf8, size, wrapWidth > 0 ? static_cast<int>(std::floor(wrapWidth)) : 0};
    if (auto it = m_layouts.find(key); it != m_layouts.end()) {
        // Splicing moves the node without invalidating iterators, so the map entry needs no
        // update.
        m_layoutLru.splice(m_layoutLru.begin(), m_layoutLru, it->second);
        return it->second->layout;
    }
    TextLayout layout;
    layout.lineHeight = Font::LineHeight(size);
    size_t start = 0;
    while (true) {
        size_t nl = utf8.find('\n', start);
        BreakParagraph(utf8.substr(start, nl == std::string::npos ? nl : nl - start), size,
                       static_cast<float>(key.wrap), layout);
        // Tested after the paragraph is added, so text ending in a newline gets a final empty
        // line.
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    for (auto& l : layout.lines) layout.width = std::max(layout.width, l.width);
    // The key is copied here and moved into the map on the next line; the order cannot be swapped.
    m_layoutLru.push_front(LayoutEntry{key, std::move(layout)});
    m_layouts.emplace(std::move(key), m_layoutLru.begin());
    Evict();
    return m_layoutLru.front().layout;
}

TexturePtr TextCache::Line(const std::string& line, int size) {
    if (line.empty() || size <= 0) return nullptr;
    Key key{line, size, 0};
    if (auto it = m_entries.find(key); it != m_entries.end()) {
        ++m_hits;
        m_lru.splice(m_lru.begin(), m_lru, it->second);
        return it->second->texture;
    }
    ++m_misses;
    TexturePtr tex = Texture::FromSurface(Font::RenderLine(line, size));
    // A failed render is not cached: the next call tries again and counts another miss.
    if (!tex) return nullptr;
    m_lru.push_front(Entry{key, tex});
    m_entries.emplace(std::move(key), m_lru.begin());
    m_bytes += tex->byteSize();
    Evict();
    return tex;
}

Vector2 TextCache::Measure(const std::string& utf8, int size, float wrapWidth) {
    // Layout would give empty text one line and so a height; here it measures as nothing.
    if (utf8.empty()) return {0, 0};
    const TextLayout& l = Layout(utf8, size, wrapWidth);
    return {l.width, l.height()};
}

void TextCache::SetBudget(size_t maxEntries, size_t maxBytes) {
    m_maxEntries = maxEntries;
    m_maxBytes = maxBytes;
    // A smaller budget takes effect at once, though one entry per cache survives even a budget of
    // zero.
    Evict();
}

void TextCache::Evict() {
    // The newest entry stays even when it alone is over budget: it is about to be drawn.
    while (m_lru.size() > 1 && (m_lru.size() > m_maxEntries || m_bytes > m_maxBytes)) {
        Entry& e = m_lru.back();
        m_bytes -= e.texture->byteSize();
        // The key lives in the list node, so the map entry must go before the node is popped.
        m_entries.erase(e.key);
        m_lru.pop_back();
    }
    // Layouts are small; the newest stays so the reference Layout hands out remains valid.
    while (m_layoutLru.size() > 1 && m_layoutLru.size() > m_maxEntries) {
        m_layouts.erase(m_layoutLru.back().key);
        m_layoutLru.pop_back();
    }
}

// Ends the validity of references from Layout and resets the counters, but keeps the budget.
void TextCache::Clear() {
    m_entries.clear();
    m_lru.clear();
    m_layouts.clear();
    m_layoutLru.clear();
    m_bytes = 0;
    m_hits = m_misses = 0;
}

}  // namespace cf
