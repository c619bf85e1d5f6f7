/*
 * Builds small TrueType programs in memory and checks what parse_truetype accepts, which error
 * text it gives otherwise, and which header fields it reads. Tables supplies valid defaults, a
 * test spoils one of them or patches the finished bytes, and error_text reduces the outcome to a
 * string. The last test covers the plain directory lookup: sfnt_find_table reports a record as it
 * stands, while sfnt_table also checks that the table lies within the data.
 */
#include "font/src/ttf/truetype_font.h"

#include "font/tests/sfnt_builder.h"

#include <gtest/gtest.h>

namespace zarn::font {
namespace truetype_font_test {

using test::Bytes;
using test::SfntBuilder;

// The seven required tables, each replaceable.
struct Tables {
    Bytes head = test::head_table();
    Bytes maxp = test::maxp_table(3);
    Bytes hhea = test::hhea_table(2);
    Bytes cmap = test::cmap_table({});
    // Three glyphs need four offsets, one more than the glyph count. Equal neighbours mean an
    // empty outline, which fits the empty glyf table.
    Bytes loca = test::be16s({0, 0, 0, 0});
    Bytes glyf = {};
    // Two pairs of advance and side bearing, as many as hhea declares.
    Bytes hmtx = test::be16s({500, 0, 600, 0});

    // The order of the tables matters: tests that patch the directory count on glyf being record 5
    // and on an added table being record 7.
    SfntBuilder builder(std::uint32_t version = 0x00010000) const {
        SfntBuilder b(version);
        b.table("head", head).table("maxp", maxp).table("hhea", hhea).table("cmap", cmap);
        b.table("loca", loca).table("glyf", glyf).table("hmtx", hmtx);
        return b;
    }
};

// Returns "ok" for success, so that accepted and refused programs can stand in one table of cases.
std::string error_text(const Bytes& bytes) {
    auto parsed = parse_truetype(bytes);
    return parsed.ok() ? "ok" : parsed.error().text();
}

TEST(ParseTrueType, RefusesWhatTheReadersCannotUse) {
    Tables short_head;
    // One byte short of the 54 that a head table has; maxp and hhea below are likewise one short
    // of 6 and 36.
    short_head.head.resize(53);
    Tables zero_units;
    zero_units.head = test::head_table(0);
    Tables short_maxp;
    short_maxp.maxp.resize(5);
    Tables short_hhea;
    short_hhea.hhea.resize(35);

    // A font missing one table: all but that one.
    auto without = [](std::string_view missing) {
        Tables t;
        SfntBuilder b;
        const std::pair<std::string_view, const Bytes*> all[] = {{"head", &t.head}, {"maxp", &t.maxp},
                                                                 {"hhea", &t.hhea}, {"cmap", &t.cmap},
                                                                 {"loca", &t.loca}, {"glyf", &t.glyf},
                                                                 {"hmtx", &t.hmtx}};
        for (auto [tag, bytes] : all)
            if (tag != missing)
                b.table(tag, *bytes);
        return b.bytes();
    };
    // A complete 12-byte header with a table count of 0, so the error comes from the first table
    // looked up and not from the header.
    Bytes header_only = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Bytes otto = Tables().builder(0x4F54544F).table("glyf", {}).bytes();

    struct Case {
        const char* name;
        Bytes bytes;
        std::string text;
    };
    // The texts are compared whole, so rewording a parser message means changing it here too. Of
    // the tables left out in turn, cmap is the one whose absence is accepted. The version may also
    // be 0x74727565, the letters "true".
    const Case cases[] = {
        {"11 bytes", Bytes(11, 0), "TrueType data too short for header"},
        {"no tables", header_only,
         "reading head table: missing required TrueType table 'head' or table extends past data"},
        {"OTTO", otto, "font is OpenType/CFF (OTTO), not TrueType; use CFF parser"},
        {"version 2", Tables().builder(0x00020000).bytes(), "unrecognized TrueType magic: 0x00020000"},
        {"ascii tag", Tables().builder(0x74797031).bytes(), "unrecognized TrueType magic: 0x74797031"},
        {"head 53 bytes", short_head.builder().bytes(), "head table too short"},
        {"unitsPerEm 0", zero_units.builder().bytes(), "head.unitsPerEm is 0"},
        {"maxp 5 bytes", short_maxp.builder().bytes(), "maxp table too short"},
        {"hhea 35 bytes", short_hhea.builder().bytes(), "hhea table too short"},
        {"no maxp", without("maxp"),
         "reading maxp table: missing required TrueType table 'maxp' or table extends past data"},
        {"no hhea", without("hhea"),
         "reading hhea table: missing required TrueType table 'hhea' or table extends past data"},
        {"no cmap, as in the program of a CID-keyed font", without("cmap"), "ok"},
        {"no loca", without("loca"),
         "reading loca table: missing required TrueType table 'loca' or table extends past data"},
        {"no hmtx", without("hmtx"),
         "reading hmtx table: missing required TrueType table 'hmtx' or table extends past data"},
        {"version true", Tables().builder(0x74727565).bytes(), "ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(error_text(c.bytes), c.text);
    }
}

// Puts `value` at bytes `at` .. `at` + 3 of the program.
void patch32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    // The high byte goes first, as sfnt numbers are big-endian: 1000 is written as 00 00 03 E8.
    // The caller must make sure that four bytes exist at `at`.
    for (int k = 0; k < 4; ++k)
        bytes[at + k] = std::uint8_t(value >> (24 - 8 * k));
}

TEST(ParseTrueType, TablesPastTheDataAndOptionalTables) {
    // Record 5 is glyf; a 'prep' record follows the required seven.
    Bytes prep = {0xB0, 0x01};
    Bytes good = Tables().builder().table("prep", prep).bytes();
    auto parsed = parse_truetype(good);
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed.value().prep, prep);

    Bytes prep_past = good;
    // A directory record is 16 bytes after the 12-byte header, with the offset at byte 8 and the
    // length at byte 12. Record 7 therefore has its length at 12 + 112 + 12 = 136.
    patch32(prep_past, 12 + 16 * 7 + 12, 1000);  // prep length
    parsed = parse_truetype(prep_past);
    ASSERT_TRUE(parsed.ok());
    // An optional table that runs past the data is treated as absent and parsing goes on, whereas
    // the same flaw in glyf below is an error.
    EXPECT_TRUE(parsed.value().prep.empty());

    Bytes glyf_past = good;
    patch32(glyf_past, 12 + 16 * 5 + 8, 0xFFFFFFF0);  // glyf offset: the sum passes 2^32
    EXPECT_EQ(error_text(glyf_past),
              "reading glyf table: missing required TrueType table 'glyf' or table extends past data");

    // numTables beyond what the data can hold makes every table absent.
    Bytes count_past = good;
    // Byte 4 is the high byte of the table count, so 8 tables become 0x7F08, or 32520.
    count_past[4] = 0x7F;
    EXPECT_EQ(error_text(count_past),
              "reading head table: missing required TrueType table 'head' or table extends past data");
}

TEST(ParseTrueType, HeaderFields) {
    struct Case {
        int index_to_loc_format;
        bool long_loca;
    };
    // Only the value 1 selects long offsets; the other values tried, negative included, mean short
    // ones.
    const Case cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index_to_loc_format);
        Tables t;
        t.head = test::head_table(1000, c.index_to_loc_format);
        auto parsed = parse_truetype(t.builder().bytes());
        ASSERT_TRUE(parsed.ok());
        EXPECT_EQ(parsed.value().long_loca, c.long_loca);
        EXPECT_EQ(parsed.value().units_per_em, 1000);
        EXPECT_EQ(parsed.value().num_glyphs, 3);
        EXPECT_EQ(parsed.value().num_h_metrics, 2);
    }

    // Four different values, so that fields read in the wrong order would show.
    MaxpLimits limits{11, 22, 33, 44};
    Tables full;
    // The glyph count is raised to 7 while loca still has offsets for 3, and parsing succeeds: the
    // two are not compared here.
    full.maxp = test::maxp_table(7, &limits);
    Bytes cvt = {0x00, 0x10, 0xFF, 0xF0};
    Bytes fpgm = {0xB0, 0x00};
    // Tags are four bytes, so "cvt " needs its trailing space to be found.
    auto parsed = parse_truetype(full.builder().table("cvt ", cvt).table("fpgm", fpgm).bytes());
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed.value().maxp_limits, limits);
    EXPECT_EQ(parsed.value().num_glyphs, 7);
    EXPECT_EQ(parsed.value().cvt, cvt);
    EXPECT_EQ(parsed.value().fpgm, fpgm);
    EXPECT_TRUE(parsed.value().prep.empty());

    // The 6-byte 'maxp' of CFF-flavoured fonts.
    Tables short_maxp;
    short_maxp.maxp = test::maxp_table(9);
    parsed = parse_truetype(short_maxp.builder().bytes());
    ASSERT_TRUE(parsed.ok());
    // The short table carries a glyph count but no limits, which keep their default values.
    EXPECT_EQ(parsed.value().maxp_limits, MaxpLimits{});
    EXPECT_EQ(parsed.value().num_glyphs, 9);
}

TEST(SfntTable, DirectoryLookup) {
    Bytes first = {1, 2, 3};
    Bytes second = {4, 5};
    // The lookup does not mind the OTTO version that parse_truetype refuses, so it also serves
    // fonts with CFF outlines.
    Bytes data = SfntBuilder(0x4F54544F).table("CFF ", first).table("CFF ", second).table("glyf", {9}).bytes();
    auto table = sfnt_table(data, "CFF ");
    ASSERT_TRUE(table.ok());
    EXPECT_EQ(table.value(), first);  // the first of two records with the tag
    auto found = sfnt_find_table(data, "glyf");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->length, 1u);
    EXPECT_EQ(data[found->offset], 9);

    struct Case {
        const char* name;
        Bytes data;
        std::string tag;
        std::string text;
    };
    Bytes past = data;
    patch32(past, 12 + 12, 100);  // the first record's length
    // The first table starts at 12 + 3 * 16 = 60, and the 3 + 2 + 1 table bytes bring the data to
    // 66. The byte FF is not valid UTF-8, so the message shows U+FFFD in its place. The literal is
    // split before "abc" because those letters would otherwise be read as part of the hex escape.
    const Case cases[] = {
        {"absent", data, "head", "sfnt table 'head' not found"},
        {"short data", Bytes(11, 0), "CFF ", "sfnt table 'CFF ' not found"},
        {"replacement character", data, "\xFF" "abc", "sfnt table '\xEF\xBF\xBD" "abc' not found"},
        {"past the end", past, "CFF ", "sfnt table 'CFF ' extends past end of data (60 + 100 > 66)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = sfnt_table(c.data, c.tag);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().text(), c.text);
    }
    // The lookup itself reports the record even when it passes the data.
    auto unchecked = sfnt_find_table(past, "CFF ");
    ASSERT_TRUE(unchecked.has_value());
    // The length comes back as recorded, so a caller of sfnt_find_table must check it against the
    // data before reading.
    EXPECT_EQ(unchecked->length, 100u);
}

}  // namespace truetype_font_test
}  // namespace zarn::font
