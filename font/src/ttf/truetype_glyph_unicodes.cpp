/*
 * Builds a table from glyph id to character by reading the font's own lookups backwards. Names
 * from 'post' fill the table first; the Unicode cmap subtables are then walked into a separate
 * list through ReverseMap, and that list fills only the gaps. The three walkers share one
 * contract: they check bounds before reading, hand mappings to ReverseMap::add and stop when it
 * returns false.
 */
#include "font/src/ttf/truetype_glyph_unicodes.h"

#include "font/src/glyph_names.h"
#include "font/src/limits.h"
#include "font/src/ttf/sfnt_bytes.h"
#include "font/src/ttf/truetype_cmap.h"
#include "font/src/ttf/truetype_font.h"
#include "font/src/ttf/truetype_post_names.h"

#include "core/src/unicode.h"

namespace zarn::font {
namespace {

// The lowest code point seen per glyph id; 0 for none. Counts the mappings
// of the subtable being walked against the cap.
struct ReverseMap {
    // Sized to the glyph count and shared by the walked subtables, so the minimum is taken across
    // them all.
    std::vector<char32_t>& lowest;
    std::size_t steps_left = limits::max_cmap_reverse_mappings;

    // False once the subtable has used up its steps.
    bool add(char32_t c, std::uint32_t glyph) {
        if (steps_left == 0)
            return false;
        // A step is spent even on a mapping the next test drops, so the cap bounds the work done,
        // not just the entries stored.
        --steps_left;
        // Code 0 is refused because 0 marks an empty entry, and glyph 0 because it is the missing
        // glyph.
        if (c == 0 || glyph == 0 || glyph >= lowest.size() || !core::is_scalar_value(c))
            return true;
        if (lowest[glyph] == 0 || c < lowest[glyph])
            lowest[glyph] = c;
        return true;
    }
};

// Each code goes to the first segment whose end is at or above it, as in
// the forward lookup, so a segment is walked only above the ends of the
// segments before it and the whole walk covers each code at most once.
void walk_format4(std::span<const std::uint8_t> cmap, std::size_t offset, ReverseMap& map) {
    if (!within(cmap, offset, 14))
        return;
    // Clearing the low bit keeps the arrays placed from this byte count on whole two-byte entries.
    const std::size_t seg_x2 = u16_at(cmap, offset + 6) & ~std::size_t(1);
    std::uint32_t next = 0;  // the lowest code no earlier segment took
    for (std::size_t i = 0; i < seg_x2 / 2 && next <= 0xFFFF; ++i) {
        std::size_t end_at = offset + 14 + 2 * i;
        // The two extra bytes are the padding between end and start codes. With seg_x2 4 the ends
        // begin at 14, the starts at 20, the deltas at 24 and the range offsets at 28.
        std::size_t start_at = offset + 16 + seg_x2 + 2 * i;
        std::size_t delta_at = offset + 16 + 2 * seg_x2 + 2 * i;
        std::size_t range_at = offset + 16 + 3 * seg_x2 + 2 * i;
        if (!within(cmap, end_at, 2) || !within(cmap, start_at, 2) || !within(cmap, delta_at, 2) ||
            !within(cmap, range_at, 2))
            return;
        std::uint32_t end = u16_at(cmap, end_at);
        std::uint32_t start = u16_at(cmap, start_at);
        std::uint16_t delta = u16_at(cmap, delta_at);
        std::uint16_t range_offset = u16_at(cmap, range_at);
        // The 32-bit counter can pass an end of 0xFFFF, so the loop finishes. After a segment
        // ending at 0x50, one covering 0x40 to 0x60 is walked from 0x51.
        for (std::uint32_t c = start > next ? start : next; c <= end; ++c) {
            std::uint16_t glyph = 0;
            if (range_offset == 0) {
                // Wraps at 16 bits: code 0x41 with delta 0xFFC4 gives glyph 5.
                glyph = std::uint16_t(c + delta);
            } else {
                // The range offset counts from the position of its own entry; c is at least start
                // here, so the difference cannot wrap.
                std::size_t index_at = range_at + range_offset + 2 * std::size_t(c - start);
                if (!within(cmap, index_at, 2))
                    break;
                glyph = u16_at(cmap, index_at);
                if (glyph != 0)
                    glyph = std::uint16_t(glyph + delta);
            }
            if (!map.add(c, glyph))
                return;
        }
        // Runs even when the glyph array ended early, since the segment still owns its codes. A
        // lower end than before leaves next alone.
        if (end + 1 > next)
            next = end + 1;
    }
}

void walk_format6(std::span<const std::uint8_t> cmap, std::size_t offset, ReverseMap& map) {
    if (!within(cmap, offset, 10))
        return;
    std::uint32_t first = u16_at(cmap, offset + 6);
    std::size_t count = u16_at(cmap, offset + 8);
    for (std::size_t k = 0; k < count && first + k <= 0xFFFF && within(cmap, offset + 10 + 2 * k, 2); ++k) {
        if (!map.add(char32_t(first + k), u16_at(cmap, offset + 10 + 2 * k)))
            return;
    }
}

// A group maps its codes to consecutive glyph ids, so only the codes whose
// glyph is below the glyph count are walked.
void walk_format12(std::span<const std::uint8_t> cmap, std::size_t offset, ReverseMap& map) {
    if (!within(cmap, offset, 16))
        return;
    std::size_t groups = u32_at(cmap, offset + 12);
    std::size_t fitting = (cmap.size() - offset - 16) / 12;
    if (groups > fitting)
        groups = fitting;
    const std::uint32_t glyph_count = std::uint32_t(map.lowest.size());
    for (std::size_t i = 0; i < groups; ++i) {
        std::size_t group = offset + 16 + 12 * i;
        std::uint32_t start = u32_at(cmap, group);
        std::uint32_t end = u32_at(cmap, group + 4);
        std::uint32_t first_glyph = u32_at(cmap, group + 8);
        if (end < start || first_glyph >= glyph_count || start > 0x10FFFF)
            continue;
        // Holds the last index, not the count, so a group over the full 32-bit range does not
        // overflow. With 100 glyphs, first glyph 90 and codes 0x20 to 0x7F, 95 is cut to 9 and
        // glyphs 90 to 99 are walked.
        std::uint32_t span = end - start;
        if (span > glyph_count - first_glyph - 1)
            span = glyph_count - first_glyph - 1;
        if (span > 0x10FFFF - start)
            span = 0x10FFFF - start;
        for (std::uint32_t k = 0; k <= span; ++k) {
            if (!map.add(char32_t(start + k), first_glyph + k))
                return;
        }
    }
}

// The symbol encoding (3,0) is left out, as its codes need not be Unicode.
bool is_unicode_subtable(const CmapEncodingRecord& record) {
    return record.platform == 0 || (record.platform == 3 && (record.encoding == 1 || record.encoding == 10));
}

}  // namespace

std::vector<char32_t> truetype_glyph_unicodes(std::span<const std::uint8_t> program) {
    if (!has_truetype_magic(program))
        return {};
    auto maxp = sfnt_table_view(program, "maxp");
    if (maxp.size() < 6)
        return {};
    std::vector<char32_t> unicodes(u16_at(maxp, 4), 0);

    auto names = truetype_post_glyph_names(program);
    for (std::size_t glyph = 0; glyph < names.size() && glyph < unicodes.size(); ++glyph) {
        if (auto c = glyph_name_to_unicode(names[glyph]))
            unicodes[glyph] = *c;
    }

    std::vector<char32_t> lowest(unicodes.size(), 0);
    auto cmap = sfnt_table_view(program, "cmap");
    const std::size_t count = cmap_record_count(cmap);
    for (std::size_t i = 0; i < count; ++i) {
        CmapEncodingRecord record = cmap_record(cmap, i);
        if (!is_unicode_subtable(record) || !within(cmap, record.offset, 4))
            continue;
        // A new map per subtable renews the step budget while the minima carry over.
        ReverseMap map{lowest, limits::max_cmap_reverse_mappings};
        switch (u16_at(cmap, record.offset)) {
        case 4:
            walk_format4(cmap, record.offset, map);
            break;
        case 6:
            walk_format6(cmap, record.offset, map);
            break;
        case 12:
            walk_format12(cmap, record.offset, map);
            break;
        default:
            break;
        }
    }
    for (std::size_t glyph = 0; glyph < unicodes.size(); ++glyph) {
        // A character found by name wins, even over a lower cmap code.
        if (unicodes[glyph] == 0)
            unicodes[glyph] = lowest[glyph];
    }
    return unicodes;
}

}  // namespace zarn::font
