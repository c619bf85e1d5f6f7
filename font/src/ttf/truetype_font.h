// A parsed TrueType font program (sfnt container with 'glyf' outlines): owned
// copies of the tables the outline reader, the character-mapping lookups and
// the hinting machine read, and the few header fields they need. Names, OS/2
// metrics, kerning and checksums are not read.
#pragma once

#include "core/src/result.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace zarn::font {

// The 'maxp' sizes the hinting machine allocates by; all zero when 'maxp' is
// the short form of CFF-flavoured fonts.
struct MaxpLimits {
    std::uint16_t max_twilight_points = 0;
    std::uint16_t max_storage = 0;
    std::uint16_t max_function_defs = 0;
    std::uint16_t max_stack_elements = 0;

    bool operator==(const MaxpLimits&) const = default;
};

// Immutable after parsing; owns all its bytes, so the program it was read
// from may be dropped.
struct TrueTypeFont {
    std::vector<std::uint8_t> cmap;  // empty when absent or past the data
    std::vector<std::uint8_t> loca;
    std::vector<std::uint8_t> glyf;
    std::vector<std::uint8_t> hmtx;
    std::vector<std::uint8_t> fpgm;  // empty when absent or past the data
    std::vector<std::uint8_t> prep;  // likewise
    std::vector<std::uint8_t> cvt;   // raw 'cvt ' bytes, likewise
    MaxpLimits maxp_limits;
    std::uint16_t units_per_em = 1000;  // never 0
    std::uint16_t num_glyphs = 0;
    std::uint16_t num_h_metrics = 0;
    bool long_loca = false;  // indexToLocFormat 1; any other value is the short form

    bool operator==(const TrueTypeFont&) const = default;
};

// Where a table lies according to the directory, not checked against the
// length of the data.
struct SfntTableRange {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;

    bool operator==(const SfntTableRange&) const = default;
};

// The first directory record whose tag equals `tag` byte for byte (a tag of
// other than four bytes matches nothing). None when the data is shorter than
// the header or than the directory numTables announces, which makes every
// table absent. Never fails.
std::optional<SfntTableRange> sfnt_find_table(std::span<const std::uint8_t> data, std::string_view tag);

// The table's bytes as a view into `data`; empty when the table is absent or
// extends past the data. For readers that take a field or two from a table
// without parsing the whole font.
std::span<const std::uint8_t> sfnt_table_view(std::span<const std::uint8_t> data, std::string_view tag);

// Whether the data starts with a TrueType sfnt version (00 01 00 00 or
// "true") and a whole header.
bool has_truetype_magic(std::span<const std::uint8_t> data);

// A copy of the table's bytes. Fails with "sfnt table '{}' not found" or
// "sfnt table '{}' extends past end of data ({} + {} > {})". Used, among
// others, to take the 'CFF ' table out of an OpenType font with CFF outlines.
core::Result<std::vector<std::uint8_t>> sfnt_table(std::span<const std::uint8_t> data, std::string_view tag);

// Reads the sfnt version, the required tables head, maxp, hhea, loca, glyf
// and hmtx, and the optional cmap, fpgm, prep and cvt. Fails, with the first
// problem met, on data shorter than the header, an OpenType/CFF or other
// unknown sfnt version, a required table that is absent or extends past the
// data (the error names the table and carries "reading TAG table" as its
// context), a short head, maxp or hhea, or unitsPerEm 0.
core::Result<TrueTypeFont> parse_truetype(std::span<const std::uint8_t> data);

}  // namespace zarn::font
