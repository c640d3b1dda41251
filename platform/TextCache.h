// Rendered text, shared by world text and UI text.
//
// Two caches: line textures keyed by (line, pixel size), rendered white so colour and alpha are
// applied when drawn (a fade never re-renders); and layouts keyed by (text, size, wrap width),
// the text broken into lines. Line breaks come from '\n', and when wrapping, at spaces and
// between Chinese characters (never before closing punctuation such as "，" or "。"). Least
// recently used entries go first once a cache is over its entry or byte budget.
//
// Cost: a miss rasterises the line with FreeType (a fraction of a millisecond for a short line);
// a hit is a hash lookup.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Math.h"
#include "platform/Texture.h"

namespace cf {

struct TextLayout {
    struct Line {
        std::string text;
        float width = 0;
    };
    std::vector<Line> lines;
    float width = 0;       // widest line
    float lineHeight = 0;  // distance between baselines
    float height() const { return lineHeight * static_cast<float>(lines.size()); }
};

class TextCache {
public:
    static TextCache& Get();

    // The layout of the text at `size` pixels; wrapWidth > 0 wraps at that width. The reference
    // stays valid until the next call into the cache.
    const TextLayout& Layout(const std::string& utf8, int size, float wrapWidth);
    // The white texture of one line (null for an empty line or when no font loads).
    TexturePtr Line(const std::string& line, int size);
    Vector2 Measure(const std::string& utf8, int size, float wrapWidth);

    void SetBudget(size_t maxEntries, size_t maxBytes);
    void Clear();
    // Line-texture counters (layouts are not counted).
    uint64_t hits() const { return m_hits; }
    uint64_t misses() const { return m_misses; }
    size_t size() const { return m_entries.size(); }
    size_t bytes() const { return m_bytes; }

private:
    struct Key {
        std::string text;
        int size;
        int wrap;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const noexcept;
    };
    struct Entry {
        Key key;
        TexturePtr texture;
    };
    struct LayoutEntry {
        Key key;
        TextLayout layout;
    };
    void Evict();

    std::list<Entry> m_lru;  // most recent first
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> m_entries;
    std::list<LayoutEntry> m_layoutLru;
    std::unordered_map<Key, std::list<LayoutEntry>::iterator, KeyHash> m_layouts;
    size_t m_maxEntries = 1024;
    size_t m_maxBytes = 64u << 20;
    size_t m_bytes = 0;
    uint64_t m_hits = 0, m_misses = 0;
};

}  // namespace cf
