// Character to glyph lookups in a TrueType 'cmap' table: by Unicode scalar
// (formats 12 and 4, then the symbol subtable at 0xF000 + code) and by
// single-byte code (formats 0, 6 and 4 of the Macintosh Roman, symbol and
// Unicode subtables). Lookups keep no state and never read outside the
// table; damaged subtables give no glyph.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace zarn::font {

// One encoding record of the cmap directory.
struct CmapEncodingRecord {
    std::uint16_t platform = 0;
    std::uint16_t encoding = 0;
    std::uint32_t offset = 0;  // of the subtable, from the start of the table

    bool operator==(const CmapEncodingRecord&) const = default;
};

// How many encoding records are considered: numTables, capped by what the
// table holds; 0 without a 4-byte header.
std::size_t cmap_record_count(std::span<const std::uint8_t> cmap);

// Record `index` (below cmap_record_count) in directory order.
CmapEncodingRecord cmap_record(std::span<const std::uint8_t> cmap, std::size_t index);

// The glyph id of a format 4 subtable at `offset` for `code`: none when the
// subtable cannot answer (too short, no segment ends at or above the code, a
// read past the table), 0 when the code falls in no segment or maps to 0.
std::optional<std::uint16_t> cmap_format4_lookup(std::span<const std::uint8_t> cmap, std::size_t offset,
                                                 std::uint16_t code);

// The glyph id of the subtable at `offset` for `code` when it is in format 0
// (codes below 256), 6 or 4; 0 for other formats and for codes it does not
// map.
std::uint16_t cmap_subtable_glyph(std::span<const std::uint8_t> cmap, std::size_t offset, std::uint16_t code);

// The glyph of a Unicode scalar: format 12 subtables of any platform, then
// (below U+10000) format 4 subtables, then (below 256) the symbol (3,0)
// subtables at 0xF000 + c. A format 12 id above 65535 is given as 65535.
// None when no pass finds a glyph other than 0.
std::optional<std::uint16_t> truetype_glyph_for_char(std::span<const std::uint8_t> cmap, char32_t c);

// The glyph of a single-byte code, the code used unchanged: subtables (1,0),
// then (3,0), then (0,0), each in directory order, the first glyph other
// than 0 winning.
std::optional<std::uint16_t> truetype_glyph_for_byte_code(std::span<const std::uint8_t> cmap, std::uint8_t code);

}  // namespace zarn::font
