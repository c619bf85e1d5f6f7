// The cache of decoded code texts that a content interpreter keeps while it
// runs: the same codes of the same font are decoded over and over on a page,
// and a hit costs one hash probe. One cache per interpreter, used from its
// thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zarn::font {

// A code of one font. The byte length is part of the key: in a CMap with
// one- and two-byte codes, 41 and 00 41 are different codes with equal value.
struct GlyphTextKey {
    std::int32_t object_number = 0;  // the font dictionary's object
    std::int16_t generation = 0;
    std::uint8_t code_length = 0;  // 1 to 4 bytes
    std::uint32_t code = 0;        // the code's bytes read big-endian
    bool operator==(const GlyphTextKey&) const = default;
};

class GlyphTextCache;

// The text cached for the key, or null on a miss. A hit makes the entry the
// most recently used. The pointer stays valid until the next put.
const std::string* glyph_text_cache_get(GlyphTextCache& cache, const GlyphTextKey& key);

// Stores a copy of the text under the key (replacing an entry with the same
// key). When the cache is full and the key is new, the least recently used
// entry goes first. Reuses the storage of the entry it replaces, so a full
// cache allocates only for texts longer than any it held before.
void glyph_text_cache_put(GlyphTextCache& cache, const GlyphTextKey& key, std::string_view text);

class GlyphTextCache {
public:
    static constexpr std::size_t capacity = 256;

    GlyphTextCache();
    std::size_t size() const { return m_size; }

private:
    friend const std::string* glyph_text_cache_get(GlyphTextCache&, const GlyphTextKey&);
    friend void glyph_text_cache_put(GlyphTextCache&, const GlyphTextKey&, std::string_view);

    static constexpr std::size_t slot_count = 2 * capacity;  // load factor at most one half
    static constexpr std::uint16_t no_entry = 0xFFFF;

    struct Entry {
        GlyphTextKey key;
        std::string text;
        std::uint16_t home = 0;  // the slot the key hashes to
        std::uint16_t newer = no_entry;
        std::uint16_t older = no_entry;
    };

    std::size_t find_slot(const GlyphTextKey& key, std::size_t home) const;
    void erase_slot(std::size_t slot);
    void unlink(std::uint16_t index);
    void push_newest(std::uint16_t index);

    std::array<Entry, capacity> m_entries;
    std::array<std::uint16_t, slot_count> m_slots;  // entry index or no_entry
    std::size_t m_size = 0;
    std::uint16_t m_newest = no_entry;  // head of the recency list
    std::uint16_t m_oldest = no_entry;  // its tail, the next to go
};

}  // namespace zarn::font
