// The coverage bitmaps of one page render, by the runs' signature, glyph,
// quarter-pixel size and 1/24-pixel x phase, so that a glyph drawn again
// at the same size and phase is composited without rasterising it again.
// It lives for one page and is bounded in bytes: a page of many large
// glyphs (they can reach 25,500 × 8,500 pixels) would otherwise hold all
// of them at once.
#pragma once

#include "render/src/compositor.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zarn::render {

// Everything of a run, beside the glyph and its phase, that its bitmaps
// depend on. Runs with equal signatures share their bitmaps: every line of
// a page in one font and size draws from the same bitmaps, as one run's
// repeated letters do.
struct RunSignature {
    std::string_view font_key;
    double unit_scale = 0;  // compared bit for bit
    std::uint8_t orientation = 0;  // the orientation, the lookup path (bits 2-3) and mirroring (bit 4)
    bool gids_usable = false;
    bool codes_usable = false;
    bool superscript = false;
    bool subscript = false;
};

struct GlyphBitmapKey {
    std::uint32_t run_signature = 0;  // as numbered by GlyphBitmapCache::signature
    std::uint32_t glyph_key = 0;      // the character, or 0xF0000 + code or glyph id
    // For a character drawn by its recorded glyph id or code, that id or
    // code: one character can stand for several glyphs (a letter and its
    // superscript form), which must not share a bitmap.
    std::uint32_t source = 0;
    std::uint16_t quarter_size = 0;
    std::uint8_t phase = 0;  // 0..23
    bool operator==(const GlyphBitmapKey&) const = default;
};

struct GlyphBitmapKeyHash {
    std::size_t operator()(const GlyphBitmapKey& key) const {
        std::uint64_t h = key.run_signature;
        h = h * 0x9E3779B97F4A7C15u + key.glyph_key;
        h = h * 0x9E3779B97F4A7C15u + key.source;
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

    // The number of the signature, the same for equal signatures.
    std::uint32_t signature(const RunSignature& run);

    const CoverageBitmap* find(const GlyphBitmapKey& key) const;

    // Keeps the bitmap under the key when it is small enough, and returns
    // the bitmap to draw: the kept one or, when not kept, `bitmap` itself.
    const CoverageBitmap& store(const GlyphBitmapKey& key, CoverageBitmap&& bitmap);

private:
    std::unordered_map<std::string, std::uint32_t> m_signatures;
    std::unordered_map<GlyphBitmapKey, CoverageBitmap, GlyphBitmapKeyHash> m_bitmaps;
    std::uint64_t m_bytes = 0;
    CoverageBitmap m_unkept;
};

}  // namespace zarn::render
