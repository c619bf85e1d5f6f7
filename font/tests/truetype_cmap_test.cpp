#include "font/src/ttf/truetype_cmap.h"

#include "font/tests/sfnt_builder.h"

#include <gtest/gtest.h>

namespace zarn::font {
namespace truetype_cmap_test {

using test::Bytes;
using test::cmap_table;

using Glyph = std::optional<std::uint16_t>;

TEST(TrueTypeCmap, GlyphForChar) {
    const Bytes unicode = cmap_table({{3, 1, test::cmap_format4({{0x41, 0x5A, -29}, {0x100, 0x101, 10}})}});
    const Bytes symbol = cmap_table({{3, 0, test::cmap_format4({{0xF020, 0xF0FF, -0xF020 + 3}})}});
    // Format 12 wins over format 4 and reaches beyond U+FFFF; a group
    // mapping to glyph 0 ends its subtable before a later matching group.
    const Bytes both = cmap_table({{3, 1, test::cmap_format4({{0x41, 0x43, 1}})},
                                   {3, 10,
                                    test::cmap_format12({{0x41, 0x42, 200},
                                                         {0x1F600, 0x1F600, 0},
                                                         {0x1F600, 0x1F601, 7},
                                                         {0x20000, 0x20000, 70000}})}});
    struct Case {
        const char* name;
        const Bytes& cmap;
        char32_t c;
        Glyph glyph;
    };
    const Case cases[] = {
        {"format 4 delta", unicode, U'A', 36},
        {"second segment", unicode, 0x101, 0x10B},
        {"between segments", unicode, U'a', std::nullopt},
        {"beyond U+FFFF without format 12", unicode, 0x10041, std::nullopt},
        {"symbol font at 0xF000 + code", symbol, U'A', 0x41 - 0x20 + 3},
        {"symbol font above 255", symbol, 0x141, std::nullopt},
        {"symbol font's own codes", symbol, 0xF041, 0x41 - 0x20 + 3},
        {"format 12 first", both, U'A', 200},
        {"format 4 when format 12 has none", both, U'C', 0x44},
        {"group of glyph 0 stops the subtable", both, 0x1F600, std::nullopt},
        {"group ending below the code is passed over", both, 0x1F601, 8},
        {"result above 65535", both, 0x20000, 65535},
        {"empty cmap", Bytes{}, U'A', std::nullopt},
        {"no tables", cmap_table({}), U'A', std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(truetype_glyph_for_char(c.cmap, c.c), c.glyph);
    }
}

TEST(TrueTypeCmap, Format4Lookup) {
    // idRangeOffset: segment 0x30..0x32 reads its glyphs from an array after
    // the idRangeOffset array, plus idDelta.
    Bytes table = test::cmap_format4({{0x30, 0x32, 5}, {0x40, 0x40, 0}});
    // Segments: 0x30-0x32, 0x40, 0xFFFF; idRangeOffset of segment 0 points
    // past the 3-entry idRangeOffset array: 3 · 2 bytes from its own slot.
    const std::size_t range_offsets = 16 + 3 * 6;
    table[range_offsets] = 0;
    table[range_offsets + 1] = 6;
    test::append(table, test::be16s({10, 0, 0xFFFF}));
    const Bytes cmap = cmap_table({{3, 1, table}});
    const std::size_t at = 12;  // after the header and one record

    struct Case {
        const char* name;
        std::uint16_t code;
        Glyph result;
    };
    const Case cases[] = {
        {"glyph array plus delta", 0x30, 15},
        {"zero in the array stays 0", 0x31, 0},
        {"array value plus delta wraps", 0x32, 4},
        {"delta 0", 0x40, 0x40},
        {"below the segment's start", 0x3F, 0},
        {"final segment", 0xFFFF, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cmap_format4_lookup(cmap, at, c.code), c.result);
    }

    // A segment count beyond the table: codes past the readable segments
    // are not found, and no read passes the end.
    Bytes claims_more = test::cmap_format4({{0x41, 0x41, 1}});
    claims_more[6] = 0x7F;  // segCountX2 0x7F04, cleared to even
    claims_more.resize(14 + 2 * 2);  // the two end codes and nothing after
    const Bytes cut = cmap_table({{3, 1, claims_more}});
    EXPECT_EQ(cmap_format4_lookup(cut, at, 0x42), std::nullopt);
    EXPECT_EQ(cmap_format4_lookup(cut, at, 0x41), std::nullopt);  // its start code lies past the table
    EXPECT_EQ(cmap_format4_lookup(cut, at + 10, 0x41), std::nullopt);  // header does not fit
}

TEST(TrueTypeCmap, GlyphForByteCode) {
    // (1,0) format 0 maps 65 to glyph 0, so the (3,0) subtable answers.
    const Bytes mac_zero = cmap_table({{3, 0, test::cmap_format4({{0x41, 0x41, 36 - 0x41}})},
                                       {1, 0, test::cmap_format0({{66, 7}})}});
    // Formats 6 and 4 in the other subtables; (0,0) comes last.
    const Bytes six = cmap_table({{0, 0, test::cmap_format4({{0x20, 0xFF, 1}})},
                                  {1, 0, test::cmap_format6(0x40, {0, 9, 10})}});
    const Bytes unicode_only = cmap_table({{3, 1, test::cmap_format4({{0x41, 0x41, 1}})}});
    struct Case {
        const char* name;
        const Bytes& cmap;
        std::uint8_t code;
        Glyph glyph;
    };
    const Case cases[] = {
        {"(3,0) after a zero in (1,0)", mac_zero, 65, 36},
        {"(1,0) format 0", mac_zero, 66, 7},
        {"format 6", six, 0x42, 10},
        {"format 6 zero, then (0,0)", six, 0x40, 0x41},
        {"past format 6's entries, (0,0)", six, 0x43, 0x44},
        {"(3,1) is not read", unicode_only, 0x41, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(truetype_glyph_for_byte_code(c.cmap, c.code), c.glyph);
    }
}

TEST(TrueTypeCmap, RecordsWithinTheTable) {
    Bytes cmap = cmap_table({{3, 1, test::cmap_format4({{0x41, 0x41, 1}})}, {1, 0, test::cmap_format0({})}});
    EXPECT_EQ(cmap_record_count(cmap), 2u);
    EXPECT_EQ(cmap_record(cmap, 1), (CmapEncodingRecord{1, 0, 20 + 32}));
    cmap[3] = 200;  // numTables beyond the table: only records that fit count
    EXPECT_EQ(cmap_record_count(cmap), (cmap.size() - 4) / 8);
    Bytes header_only = {0, 0, 0, 5};
    EXPECT_EQ(cmap_record_count(header_only), 0u);
    EXPECT_EQ(truetype_glyph_for_char(header_only, U'A'), std::nullopt);
}

}  // namespace truetype_cmap_test
}  // namespace zarn::font
