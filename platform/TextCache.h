// Rendered text lines, shared by world text and UI text. Entries are keyed by (text, pixel size,
// wrap width) and rendered white; colour and alpha are applied when drawn. Least recently used
// entries go first once the cache holds more than its entry or byte budget.
//
// Cost: a miss rasterises the text with FreeType (roughly a tenth of a millisecond for a short
// line); a hit is a hash lookup.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/Math.h"
#include "platform/Texture.h"

namespace cf {

class TextCache {
public:
    static TextCache& Get();

    // The texture of the text (null for empty text or when no font loads).
    TexturePtr Lookup(const std::string& utf8, int size, int wrapWidth);
    Vector2 Measure(const std::string& utf8, int size, int wrapWidth);

    void SetBudget(size_t maxEntries, size_t maxBytes);
    void Clear();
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
    void Evict();

    std::list<Entry> m_lru;  // most recent first
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> m_entries;
    size_t m_maxEntries = 1024;
    size_t m_maxBytes = 64u << 20;
    size_t m_bytes = 0;
    uint64_t m_hits = 0, m_misses = 0;
};

}  // namespace cf
