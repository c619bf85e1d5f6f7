/*
 * Finds texts through an open-addressed hash table of small indices, and orders entries by use in
 * a doubly linked list threaded through the same fixed entry array. A lookup probes from the key's
 * home slot and relinks a hit at the newest end. An insertion takes the next unused entry, or the
 * oldest one once the array is full, and writes its index into the empty slot the probe found.
 * Table and list must change together, since both hold indices into the one array.
 */
#include "font/src/glyph_text_cache.h"

namespace zarn::font {
namespace {

// The font fields fill separate bit ranges, and the unsigned casts keep a negative generation from
// spilling over the object number. Multiplication carries only upwards, so the shift folds high
// bits into the low ones the mask keeps. The mask needs a power of two.
std::size_t home_slot(const GlyphTextKey& key, std::size_t slot_count) {
    std::uint64_t font = std::uint64_t(std::uint32_t(key.object_number)) << 32 |
                         std::uint64_t(std::uint16_t(key.generation)) << 8 | key.code_length;
    std::uint64_t h = (font ^ (std::uint64_t(key.code) * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    return std::size_t(h & (slot_count - 1));
}

}  // namespace

GlyphTextCache::GlyphTextCache() {
    m_slots.fill(no_entry);
}

// Returns the key's slot, or the empty slot where it belongs. The loop ends because at most 256 of
// the 512 slots are filled.
std::size_t GlyphTextCache::find_slot(const GlyphTextKey& key, std::size_t home) const {
    for (std::size_t slot = home;; slot = (slot + 1) & (slot_count - 1)) {
        std::uint16_t index = m_slots[slot];
        if (index == no_entry || m_entries[index].key == key)
            return slot;
    }
}

// Linear probing without tombstones: later members of the probe run move
// back into the hole when their home slot allows it.
void GlyphTextCache::erase_slot(std::size_t hole) {
    std::size_t slot = hole;
    for (;;) {
        slot = (slot + 1) & (slot_count - 1);
        std::uint16_t index = m_slots[slot];
        if (index == no_entry)
            break;
        std::size_t home = m_entries[index].home;
        // The entry may fill the hole unless its home lies cyclically in
        // (hole, slot].
        bool home_after_hole = hole <= slot ? (home > hole && home <= slot) : (home > hole || home <= slot);
        // With the hole at 510 and an entry in slot 1, home 511 stays and home 509 moves.
        if (home_after_hole)
            continue;
        m_slots[hole] = index;
        hole = slot;
    }
    m_slots[hole] = no_entry;
}

void GlyphTextCache::unlink(std::uint16_t index) {
    Entry& entry = m_entries[index];
    if (entry.newer != no_entry)
        m_entries[entry.newer].older = entry.older;
    else
        m_newest = entry.older;
    if (entry.older != no_entry)
        m_entries[entry.older].newer = entry.newer;
    else
        m_oldest = entry.newer;
    entry.newer = entry.older = no_entry;
}

void GlyphTextCache::push_newest(std::uint16_t index) {
    Entry& entry = m_entries[index];
    entry.newer = no_entry;
    entry.older = m_newest;
    if (m_newest != no_entry)
        m_entries[m_newest].newer = index;
    m_newest = index;
    if (m_oldest == no_entry)
        m_oldest = index;
}

const std::string* glyph_text_cache_get(GlyphTextCache& cache, const GlyphTextKey& key) {
    std::size_t slot = cache.find_slot(key, home_slot(key, GlyphTextCache::slot_count));
    std::uint16_t index = cache.m_slots[slot];
    if (index == GlyphTextCache::no_entry)
        return nullptr;
    if (cache.m_newest != index) {
        cache.unlink(index);
        cache.push_newest(index);
    }
    return &cache.m_entries[index].text;
}

void glyph_text_cache_put(GlyphTextCache& cache, const GlyphTextKey& key, std::string_view text) {
    std::size_t home = home_slot(key, GlyphTextCache::slot_count);
    std::size_t slot = cache.find_slot(key, home);
    std::uint16_t index = cache.m_slots[slot];
    if (index != GlyphTextCache::no_entry) {
        cache.m_entries[index].text.assign(text);
        cache.unlink(index);
        cache.push_newest(index);
        return;
    }
    if (cache.m_size < GlyphTextCache::capacity) {
        index = std::uint16_t(cache.m_size++);
    } else {
        index = cache.m_oldest;
        const GlyphTextCache::Entry& victim = cache.m_entries[index];
        // The victim's key must still be in place here, since the probe compares keys.
        cache.erase_slot(cache.find_slot(victim.key, victim.home));
        cache.unlink(index);
        slot = cache.find_slot(key, home);  // the erase may have moved the probe run
    }
    GlyphTextCache::Entry& entry = cache.m_entries[index];
    entry.key = key;
    entry.text.assign(text);
    entry.home = std::uint16_t(home);
    cache.m_slots[slot] = index;
    cache.push_newest(index);
}

}  // namespace zarn::font
