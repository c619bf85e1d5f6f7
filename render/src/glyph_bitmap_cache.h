// The coverage bitmaps of one page render, by the font key's identity,
// glyph, quarter-pixel size and 1/24-pixel x phase, so that a glyph drawn
// again at the same size and phase is composited without rasterising it
// again. It lives for one page and is bounded in bytes: a page of many
// large glyphs (they can reach 25,500 × 8,500 pixels) would otherwise hold
// all of them at once.
#pragma once

#include "render/src/compositor.h"

#include <cstdint>
#include <unordered_map>

namespace zarn::render {

struct GlyphBitmapKey {
    // Which run's font key: runs keep their own copy of their font names,
    // so entries are shared by the glyphs of one run, and by every run
    // without font names (font_key_identity_default).
    std::uint32_t font_key_identity = 0;
    std::uint32_t glyph_key = 0;  // the character, or 0xF0000 + code or glyph id
    std::uint16_t quarter_size = 0;
    std::uint8_t phase = 0;  // 0..23
    bool operator==(const GlyphBitmapKey&) const = default;
};

inline constexpr std::uint32_t font_key_identity_default = 0xFFFFFFFFu;

struct GlyphBitmapKeyHash {
    std::size_t operator()(const GlyphBitmapKey& key) const {
        std::uint64_t h = key.font_key_identity;
        h = h * 0x9E3779B97F4A7C15u + key.glyph_key;
        h = h * 0x9E3779B97F4A7C15u + (std::uint64_t(key.quarter_size) << 8 | key.phase);
        return std::size_t(h ^ (h >> 29));
    }
};

class GlyphBitmapCache {
public:
    // The whole cache is emptied when a bitmap would take it past this; a
    // single bitmap larger than max_kept_bitmap_bytes is drawn but not kept.
    static constexpr std::uint64_t max_bytes = std::uint64_t(64) << 20;
    static constexpr std::uint64_t max_kept_bitmap_bytes = std::uint64_t(4) << 20;

    const CoverageBitmap* find(const GlyphBitmapKey& key) const;

    // Keeps the bitmap under the key when it is small enough, and returns
    // the bitmap to draw: the kept one or, when not kept, `bitmap` itself.
    const CoverageBitmap& store(const GlyphBitmapKey& key, CoverageBitmap&& bitmap);

private:
    std::unordered_map<GlyphBitmapKey, CoverageBitmap, GlyphBitmapKeyHash> m_bitmaps;
    std::uint64_t m_bytes = 0;
    CoverageBitmap m_unkept;
};

}  // namespace zarn::render
