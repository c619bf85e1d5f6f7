/*
 * Numbers each distinct run signature, for use in bitmap keys, and keeps finished bitmaps under
 * those keys within a byte budget. Emptying the bitmaps leaves the signature numbers in place, so
 * keys built earlier keep their meaning.
 */
#include "render/src/glyph_bitmap_cache.h"

#include <bit>
#include <cstring>
#include <utility>

namespace zarn::render {

std::uint32_t GlyphBitmapCache::signature(const RunSignature& run) {
    // The fixed-size fields as bytes, then the font key.
    const std::uint64_t scale_bits = std::bit_cast<std::uint64_t>(run.unit_scale);
    const char flags[] = {char(run.orientation), char(run.gids_usable), char(run.codes_usable), char(run.superscript),
                          char(run.subscript)};
    std::string text(sizeof scale_bits + sizeof flags, '\0');
    std::memcpy(text.data(), &scale_bits, sizeof scale_bits);
    std::memcpy(text.data() + sizeof scale_bits, flags, sizeof flags);
    text.append(run.font_key);
    // The size before insertion is the next unused number, unique because signatures are never
    // removed.
    const auto found = m_signatures.try_emplace(std::move(text), std::uint32_t(m_signatures.size())).first;
    return found->second;
}

const CoverageBitmap* GlyphBitmapCache::find(const GlyphBitmapKey& key) const {
    const auto found = m_bitmaps.find(key);
    return found == m_bitmaps.end() ? nullptr : &found->second;
}

const CoverageBitmap& GlyphBitmapCache::store(const GlyphBitmapKey& key, CoverageBitmap&& bitmap) {
    const std::uint64_t bytes = bitmap.coverage.size();
    if (bytes > max_kept_bitmap_bytes) {
        // The reference returned here is overwritten by the next oversized bitmap.
        m_unkept = std::move(bitmap);
        return m_unkept;
    }
    if (m_bytes + bytes > max_bytes) {
        // This destroys the bitmaps behind references returned earlier, so none may be held across
        // a store.
        m_bitmaps.clear();
        m_bytes = 0;
    }
    const auto entry = m_bitmaps.insert_or_assign(key, std::move(bitmap)).first;
    m_bytes += bytes;
    return entry->second;
}

}  // namespace zarn::render
