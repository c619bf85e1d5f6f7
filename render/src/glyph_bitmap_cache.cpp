#include "render/src/glyph_bitmap_cache.h"

#include <utility>

namespace zarn::render {

const CoverageBitmap* GlyphBitmapCache::find(const GlyphBitmapKey& key) const {
    const auto found = m_bitmaps.find(key);
    return found == m_bitmaps.end() ? nullptr : &found->second;
}

const CoverageBitmap& GlyphBitmapCache::store(const GlyphBitmapKey& key, CoverageBitmap&& bitmap) {
    const std::uint64_t bytes = bitmap.coverage.size();
    if (bytes > max_kept_bitmap_bytes) {
        m_unkept = std::move(bitmap);
        return m_unkept;
    }
    if (m_bytes + bytes > max_bytes) {
        m_bitmaps.clear();
        m_bytes = 0;
    }
    const auto entry = m_bitmaps.insert_or_assign(key, std::move(bitmap)).first;
    m_bytes += bytes;
    return entry->second;
}

}  // namespace zarn::render
