/*
 * Checks the CFF reader from its smallest parts up: INDEX structures, DICT operands and charsets
 * are read from hand-written bytes, then whole fonts go through parse_cff. Most whole fonts come
 * from a CffSpec that build_cff turns into bytes; malformed ones are spelled out byte by byte or
 * assembled in the test. Failures are compared by their exact message, so rewording a message in
 * the reader breaks these tests. Damage inside a structure is often tolerated with a default or an
 * empty item, and the tables fix which damage fails and which does not. Each test builds its own
 * data.
 */
#include "font/src/cff/cff_font.h"

#include "font/src/cff/cff_charset.h"
#include "font/src/cff/cff_dict.h"
#include "font/src/cff/cff_index.h"
#include "font/tests/cff_builder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zarn::font {
namespace cff_font_test {

using test::build_cff;
using test::Bytes;
using test::cff_dict;
using test::CffSpec;
using test::type2;

// Gives an empty string for a font that parses, so success and failure can be compared in the same
// way.
std::string parse_error(const Bytes& data) {
    auto font = parse_cff(data);
    return font.ok() ? "" : font.error().message();
}

// An INDEX holds a 16-bit count, the offset size, count + 1 offsets and the data, with offsets
// counted from the byte before the data. For the two-item case the data starts at 3 + 3 = 6, so
// offsets 1, 3, 4 give the ranges {6, 2} and {8, 1} and the end 5 + 4 = 9. An offset past the data
// empties its item and the end stops at the data size, 7, instead of 5 + 9 = 14.
TEST(CffIndex, ReadsItemsAndEnds) {
    struct Case {
        const char* name;
        Bytes data;
        std::size_t offset;
        std::vector<CffRange> items;
        std::size_t end;
    };
    const Case cases[] = {
        {"empty INDEX is two bytes", {0, 0, 9, 9}, 0, {}, 2},
        {"two items, offSize 1", {0, 2, 1, 1, 3, 4, 'a', 'b', 'c'}, 0, {{6, 2}, {8, 1}}, 9},
        {"at an offset", {7, 0, 1, 1, 1, 2, 'x'}, 1, {{6, 1}}, 7},
        {"item past the data is empty", {0, 2, 1, 1, 2, 9, 'a'}, 0, {{6, 1}, {}}, 7},
        {"reversed offsets give an empty item", {0, 2, 1, 3, 1, 3, 'a', 'b'}, 0, {{}, {6, 2}}, 8},
        {"offSize 2", {0, 1, 2, 0, 1, 0, 3, 'a', 'b'}, 0, {{7, 2}}, 9},
    };
    for (const Case& c : cases) {
        auto index = read_cff_index(c.data, c.offset);
        ASSERT_TRUE(index.ok()) << c.name << ": " << index.error().message();
        EXPECT_EQ(index.value().items, c.items) << c.name;
        EXPECT_EQ(index.value().end, c.end) << c.name;
    }
}

// Only damage that hides the offsets themselves is an error: a count or offset size that is
// missing, a size outside 1 to 4, or too few offsets. The last case needs three offsets for its
// two items and has two.
TEST(CffIndex, FailsWhenCutOffOrBadOffSize) {
    struct Case {
        Bytes data;
        std::size_t offset;
        const char* message;
    };
    const Case cases[] = {
        {{0}, 0, "CFF INDEX: truncated count"},
        {{0, 1}, 1, "CFF INDEX: truncated count"},
        {{0, 1}, 5, "CFF INDEX: truncated count"},
        {{0, 1}, 0, "CFF INDEX: truncated offSize"},
        {{0, 1, 5, 1, 2}, 0, "CFF INDEX: invalid offSize 5"},
        {{0, 1, 0, 1, 2}, 0, "CFF INDEX: invalid offSize 0"},
        {{0, 2, 1, 1, 2}, 0, "CFF INDEX: truncated offset array"},
    };
    for (const Case& c : cases) {
        auto index = read_cff_index(c.data, c.offset);
        ASSERT_FALSE(index.ok()) << c.message;
        EXPECT_EQ(index.error().message(), c.message);
    }
}

// Single bytes 32 to 246 stand for the value minus 139. The pair 247, 0 gives 0 * 256 + 0 + 108 =
// 108, and 254, 255 gives -(3 * 256) - 255 - 108 = -1131. An escaped operator is keyed as 1200
// plus its second byte, so 12, 36 becomes 1236. In a real number each nibble is a digit or a sign:
// a is the point, b is E, c is E-, e is the minus and f ends it. Operands belong to the next
// operator only, and those with no operator after them are dropped.
TEST(CffDict, ReadsOperandsOfEveryForm) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::vector<CffDictEntry> entries;
    };
    const Case cases[] = {
        {"one-byte numbers", {32, 139, 246, 17}, {{17, {-107, 0, 107}}}},
        {"two-byte numbers", {247, 0, 254, 255, 18}, {{18, {108, -1131}}}},
        {"16- and 32-bit", {28, 0xff, 0xfe, 29, 0, 1, 0, 0, 15}, {{15, {-2, 65536}}}},
        {"escaped operator", {139, 12, 36}, {{1236, {0}}}},
        {"escape at the end stops", {139, 12}, {}},
        {"reserved bytes skipped", {22, 140, 255, 31, 10}, {{10, {1}}}},
        {"cut-off operand dropped", {140, 17, 29, 0, 1}, {{17, {1}}}},
        {"operator without operands", {140, 17, 18}, {{17, {1}}, {18, {}}}},
        {"real 1.5E-3", {30, 0x1a, 0x5c, 0x3f, 10}, {{10, {0.0015}}}},
        {"real -2.25", {30, 0xe2, 0xa2, 0x5f, 10}, {{10, {-2.25}}}},
        {"real of the end nibble alone", {30, 0xff, 10}, {{10, {0}}}},
        {"lone E reads as 0", {30, 0xbf, 10}, {{10, {0}}}},
        {"real without end runs to the end", {30, 0x12}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_cff_dict(c.bytes), c.entries) << c.name;
}

// Converting a negative, NaN or too large double straight to an unsigned size is undefined in C++,
// so the limits are pinned here. An offset that saturates at SIZE_MAX lies past the end of any
// data.
TEST(CffDict, OffsetsSaturate) {
    EXPECT_EQ(cff_dict_offset(-5), 0u);
    EXPECT_EQ(cff_dict_offset(std::nan("")), 0u);
    EXPECT_EQ(cff_dict_offset(1e30), SIZE_MAX);
    EXPECT_EQ(cff_dict_offset(42.9), 42u);
}

TEST(CffParse, FailsWithTheMessageOfWhatIsMissing) {
    struct Case {
        const char* name;
        Bytes data;
        const char* message;
    };
    // A complete CID-keyed font serves as the counter-example: it has to parse without a message.
    CffSpec cid;
    cid.cid = true;
    cid.fd_array = {{}};
    cid.fd_select = {0, 0};
    Bytes cid_bytes = build_cff(cid);

    // Each case gets one step further than the one before: header, Name INDEX, Top DICT INDEX,
    // then the CharStrings entry. In the last, 247, 100 encodes the offset 208, far beyond the 18
    // bytes of data.
    std::vector<Case> cases = {
        {"three bytes", {1, 0, 4}, "CFF data too short"},
        {"header size beyond data", {1, 0, 200, 4}, "CFF header size exceeds data"},
        {"no Name INDEX", {1, 0, 4, 4}, "CFF INDEX: truncated count"},
        {"empty Top DICT INDEX", {1, 0, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0}, "CFF has no Top DICT"},
        {"Top DICT without CharStrings",
         {1, 0, 4, 4, 0, 0, 0, 1, 1, 1, 2, 139, 0, 0, 0, 0},
         "CFF Top DICT missing CharStrings offset"},
        {"CharStrings past the end",
         {1, 0, 4, 4, 0, 0, 0, 1, 1, 1, 4, 247, 100, 17, 0, 0, 0, 0},
         "CFF CharStrings offset out of bounds"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_error(c.data), c.message) << c.name;
    EXPECT_EQ(parse_error(cid_bytes), "");
}

TEST(CffParse, CidKeyedFontsNeedFdArrayAndFdSelect) {
    struct Case {
        const char* name;
        std::string top_extra;
        const char* message;
    };
    // The Top DICT is written by hand; "STR" stands for the offset of the
    // (empty) String INDEX, a valid empty FDArray.
    auto build = [](std::string top) {
        // The order is header, Name INDEX, Top DICT INDEX, String INDEX, Global Subr INDEX and
        // CharStrings INDEX with two glyphs.
        Bytes out = {1, 0, 4, 4};
        test::append(out, test::cff_index({test::text_bytes("T")}));
        // The search is case-sensitive, so the "Str" inside "CharStrings" is not taken for the
        // placeholder.
        auto dict = [&](std::size_t charstrings, std::size_t strings) {
            std::string text = std::to_string(charstrings) + " CharStrings " + top;
            if (auto at = text.find("STR"); at != std::string::npos)
                text.replace(at, 3, std::to_string(strings));
            return cff_dict(text);
        };
        // The Top DICT holds offsets that depend on its own length, so it is first built with
        // zeros just to be measured. This works as long as the real offsets encode to as many
        // bytes as the zeros do.
        std::size_t strings = out.size() + test::cff_index({dict(0, 0)}).size();
        // The two empty INDEXes written before the CharStrings take two bytes each, hence the 4.
        Bytes top_dict = dict(strings + 4, strings);
        test::append(out, test::cff_index({top_dict}));
        test::append(out, test::cff_index({}));
        test::append(out, test::cff_index({}));
        test::append(out, test::cff_index({type2("endchar"), type2("endchar")}));
        return out;
    };
    const Case cases[] = {
        {"no FDArray", "1 2 0 ROS 5 FDSelect", "CID CFF missing FDArray offset (operator 12 36)"},
        {"FDArray past the end", "1 2 0 ROS 99999 FDArray 5 FDSelect", "CFF FDArray offset out of bounds"},
        {"no FDSelect", "1 2 0 ROS STR FDArray", "CID CFF missing FDSelect offset (operator 12 37)"},
        {"FDSelect past the end", "1 2 0 ROS STR FDArray 99999 FDSelect", "CFF FDSelect offset out of bounds"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_error(build(c.top_extra)), c.message) << c.name;
    // A ROS entry without operands does not make the font CID-keyed.
    auto plain = parse_cff(build("ROS"));
    // Had the font been taken as CID-keyed, it would have failed for want of an FDArray, as in the
    // first case above.
    ASSERT_TRUE(plain.ok());
    EXPECT_FALSE(plain.value().is_cid);
}

// A font that is not CID-keyed still stores its Private DICT in the private_dicts list, as the
// single entry, while the FDSelect and the CID map stay unset.
TEST(CffParse, PlainFontHasOnePrivateAndNoCidData) {
    CffSpec spec;
    spec.charstrings = {type2("endchar"), type2("10 hmoveto endchar")};
    spec.private_dict = test::CffPrivateSpec{cff_dict("500 defaultWidthX 20 nominalWidthX"), {}};
    auto font = parse_cff(build_cff(spec));
    ASSERT_TRUE(font.ok()) << font.error().message();
    const CffFont& f = font.value();
    EXPECT_FALSE(f.is_cid);
    EXPECT_EQ(f.num_glyphs, 2u);
    ASSERT_EQ(f.private_dicts.size(), 1u);
    EXPECT_EQ(f.private_dicts[0].default_width_x, 500);
    EXPECT_EQ(f.private_dicts[0].nominal_width_x, 20);
    EXPECT_FALSE(f.fd_select);
    EXPECT_TRUE(f.cid_to_gid.empty());
}

// Blue values are stored as differences: -15 15 485 15 adds up to -15, 0, 485, 500, which makes
// the pairs {-15, 0} and {485, 500}. The odd dictionary adds up to 10, 30, 60, and the unpaired 60
// is dropped. A Private entry that is missing, short of operands or out of bounds is no error and
// leaves the defaults.
TEST(CffParse, PrivateDictValuesAndDefaults) {
    const CffPrivateDict defaults;
    struct Case {
        const char* name;
        std::string parent;  // the Top DICT's Private entry, or other text
        Bytes private_bytes;
        CffPrivateDict expected;
    };
    CffPrivateDict blues;
    blues.blue_values = {{-15, 0}, {485, 500}};
    blues.other_blues = {{-250, -240}};
    blues.std_hw = 31;
    blues.std_vw = 88;
    blues.blue_scale = 0.0375;
    blues.blue_shift = 5;
    blues.blue_fuzz = 0;
    CffPrivateDict odd;
    odd.blue_values = {{10, 30}};
    Bytes blue_dict = cff_dict("-15 15 485 15 BlueValues -250 10 OtherBlues 31 StdHW 88 StdVW r:.0375 BlueScale "
                               "5 BlueShift 0 BlueFuzz");
    Bytes odd_dict = cff_dict("10 20 30 BlueValues");
    const Case cases[] = {
        {"all values", "", blue_dict, blues},
        {"odd last blue dropped", "", odd_dict, odd},
        {"one operand", "5 Private", blue_dict, defaults},
        {"offset + size past the end", "100000 0 Private", blue_dict, defaults},
        {"no Private entry", "1 StdHW", blue_dict, defaults},
    };
    for (const Case& c : cases) {
        // The private bytes sit at offset 0 of the data here.
        Bytes data = c.private_bytes;
        // The Private operands are the size first and then the offset.
        std::string parent =
            c.parent.empty() ? std::to_string(data.size()) + " 0 Private" : c.parent;
        EXPECT_EQ(parse_cff_private_dict(data, parse_cff_dict(cff_dict(parent))), c.expected) << c.name;
    }
}

// The font keeps subroutines as ranges, and program() turns a range into its bytes. Reading the
// second one back shows that both the start and the length are right.
TEST(CffParse, LocalSubrsAreReadFromThePrivateDict) {
    CffSpec spec;
    spec.private_dict = test::CffPrivateSpec{cff_dict("7 StdVW"), {type2("return"), type2("1 2 return")}};
    auto font = parse_cff(build_cff(spec));
    ASSERT_TRUE(font.ok());
    const auto& subrs = font.value().private_dicts[0].local_subrs;
    ASSERT_EQ(subrs.size(), 2u);
    auto second = font.value().program(subrs[1]);
    EXPECT_EQ(Bytes(second.begin(), second.end()), type2("1 2 return"));
}

// Glyph 0 has identifier 0 without being stored, so the data begins with glyph 1. In format 0 the
// bytes 1, 0x90 make 400. Format 1 stores a first identifier and an 8-bit count of those that
// follow it: 10 with 1 gives 10, 11, and 20 with 0 gives 20. Format 2 widens that count to 16
// bits. Offsets 0 and 1 name predefined sets instead of a place in the data, and glyphs the
// charset does not reach get cff_charset_none.
TEST(CffCharset, IdentifiersByFormat) {
    struct Case {
        const char* name;
        Bytes data;
        std::size_t offset;
        std::size_t glyphs;
        std::vector<std::uint32_t> ids;
    };
    constexpr std::uint32_t none = cff_charset_none;
    const Case cases[] = {
        {"ISOAdobe", {}, 0, 3, {0, 1, 2}},
        {"Expert read as ISOAdobe", {}, 1, 2, {0, 1}},
        {"one glyph reads nothing", {9, 9, 0, 0, 5}, 2, 1, {0}},
        {"format 0", {9, 9, 9, 0, 0, 5, 1, 0x90}, 3, 3, {0, 5, 400}},
        {"format 0 cut off", {9, 9, 9, 0, 0, 5, 1}, 3, 3, {0, 5, none}},
        {"format 1 ranges", {9, 9, 9, 1, 0, 10, 1, 0, 20, 0}, 3, 5, {0, 10, 11, 20, none}},
        {"format 2 range", {9, 9, 9, 2, 0, 10, 0, 2}, 3, 4, {0, 10, 11, 12}},
        {"range longer than the glyphs", {9, 9, 9, 1, 0, 10, 200}, 3, 3, {0, 10, 11}},
        {"unknown format", {9, 9, 9, 7, 0, 10}, 3, 3, {0, none, none}},
        {"offset past the data", {9, 9, 9, 0}, 50, 2, {0, none}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read_cff_charset(c.data, c.offset, c.glyphs), c.ids) << c.name;

    // The ISOAdobe set ends at identifier 228, so glyphs from 229 on have none.
    auto iso = read_cff_charset({}, 0, 300);
    EXPECT_EQ(iso[228], 228u);
    EXPECT_EQ(iso[229], none);
}

TEST(CffParse, GlyphNamesFromCharsetAndStrings) {
    CffSpec spec;
    // One more glyph than the charset lists, since .notdef is not written there.
    spec.charstrings = std::vector<Bytes>(5, type2("endchar"));
    spec.strings = {"a.sc", "bad\xff", "A"};
    // Glyphs: 1 "A" (standard 34), 2 "a.sc" (391), 3 "bad\xff" (392, not
    // UTF-8), 4 "A" again: the later glyph wins.
    Bytes charset = {0};
    // The leading 0 is the format byte; the identifiers follow as 16-bit big-endian numbers.
    for (std::uint16_t sid : {34, 391, 392, 34})
        test::put_be(charset, sid, 2);
    spec.charset = charset;
    auto font = parse_cff(build_cff(spec));
    ASSERT_TRUE(font.ok()) << font.error().message();
    const CffFont& f = font.value();
    EXPECT_EQ(f.glyph_names.at(".notdef"), 0);
    EXPECT_EQ(f.glyph_names.at("A"), 4);  // the later glyph
    EXPECT_EQ(f.glyph_names.at("a.sc"), 2);
    EXPECT_EQ(f.glyph_names.at("bad\xEF\xBF\xBD"), 3);
    // The list by glyph keeps the name of glyph 1 even though the map by name now leads to glyph
    // 4.
    EXPECT_EQ(f.names_by_glyph[1], "A");
    // Identifiers up to 390 are the standard strings and the font's own start at 391, so 393 is
    // the third of its three strings and 394 is past them.
    EXPECT_EQ(cff_string_for_sid(f, 393), "A");
    EXPECT_EQ(cff_string_for_sid(f, 394), std::nullopt);
    EXPECT_EQ(cff_string_for_sid(f, 390), "Semibold");
}

// Format 0 lists one FD per glyph after the format byte. Format 3 lists ranges as a first glyph
// and an FD, closed by a sentinel: starts 0 and 5 with sentinel 8 put glyphs 0 to 4 in FD 1 and 5
// to 7 in FD 2. Glyphs 8 and 9 lie past the sentinel and keep FD 0. An empty message in a case
// means that the font has to parse.
TEST(CffParse, FdSelectFormats) {
    struct Case {
        const char* name;
        Bytes fd_select;
        std::size_t glyphs;
        std::vector<std::uint8_t> fds;
        const char* message;
    };
    const Case cases[] = {
        {"format 0", {0, 1, 0, 1}, 3, {1, 0, 1}, ""},
        {"format 0 truncated", {0, 1}, 3, {}, "CFF FDSelect format 0 truncated"},
        {"format 3", {3, 0, 2, 0, 0, 1, 0, 5, 2, 0, 8}, 10, {1, 1, 1, 1, 1, 2, 2, 2, 0, 0}, ""},
        // Ranges (0, FD 1), (3, FD 2), (1, FD 3), sentinel 4: the second
        // range runs backwards and sets nothing, the third overwrites.
        {"format 3 later range overwrites", {3, 0, 3, 0, 0, 1, 0, 3, 2, 0, 1, 3, 0, 4}, 5, {1, 3, 3, 3, 0}, ""},
        {"format 3 no range count", {3, 0}, 2, {}, "CFF FDSelect format 3 truncated"},
        {"format 3 ranges cut off", {3, 0, 2, 0, 0, 1}, 2, {}, "CFF FDSelect format 3 ranges truncated"},
        {"format 2 gives FD 0", {2, 5, 5}, 3, {0, 0, 0}, ""},
    };
    for (const Case& c : cases) {
        CffSpec spec;
        spec.cid = true;
        spec.fd_array = {{}, {}, {}};
        spec.charstrings = std::vector<Bytes>(c.glyphs, type2("endchar"));
        spec.fd_select = c.fd_select;
        auto font = parse_cff(build_cff(spec));
        if (*c.message) {
            ASSERT_FALSE(font.ok()) << c.name;
            EXPECT_EQ(font.error().message(), c.message) << c.name;
            continue;
        }
        ASSERT_TRUE(font.ok()) << c.name << ": " << font.error().message();
        EXPECT_EQ(font.value().fd_select, c.fds) << c.name;
    }
}

// Glyphs 1 to 3 carry the CIDs 700, 31 and 700, and the first 0 of the FDSelect is its format
// byte. A CID in a gap of the map, such as 5, and one beyond its end, such as 60000, both answer
// none rather than glyph 0.
TEST(CffParse, CidKeyedFontRecords) {
    CffSpec spec;
    spec.cid = true;
    spec.fd_array = {test::CffPrivateSpec{cff_dict("100 defaultWidthX"), {}},
                     test::CffPrivateSpec{cff_dict("200 defaultWidthX"), {}}};
    spec.charstrings = std::vector<Bytes>(4, type2("endchar"));
    spec.fd_select = {0, 0, 1, 1, 0};
    Bytes charset = {0};
    for (std::uint16_t cid : {700, 31, 700})
        test::put_be(charset, cid, 2);
    spec.charset = charset;
    auto font = parse_cff(build_cff(spec));
    ASSERT_TRUE(font.ok()) << font.error().message();
    const CffFont& f = font.value();
    EXPECT_TRUE(f.is_cid);
    ASSERT_EQ(f.private_dicts.size(), 2u);
    EXPECT_EQ(f.private_dicts[1].default_width_x, 200);
    EXPECT_TRUE(f.glyph_names.empty());
    EXPECT_EQ(cff_gid_for_cid(f, 0), 0);
    EXPECT_EQ(cff_gid_for_cid(f, 31), 2);
    EXPECT_EQ(cff_gid_for_cid(f, 700), 3);  // the later glyph
    EXPECT_EQ(cff_gid_for_cid(f, 5), std::nullopt);
    EXPECT_EQ(cff_gid_for_cid(f, 60000), std::nullopt);

    // An empty FDArray gives one record of defaults.
    spec.fd_array.clear();
    // The FDSelect still names FD 1 here, which must not make the parse fail.
    auto empty = parse_cff(build_cff(spec));
    ASSERT_TRUE(empty.ok());
    ASSERT_EQ(empty.value().private_dicts.size(), 1u);
    EXPECT_EQ(empty.value().private_dicts[0], CffPrivateDict{});

    // Predefined charset offsets map only CID 0.
    spec.charset.reset();
    spec.charset_id = 0;
    auto predefined = parse_cff(build_cff(spec));
    ASSERT_TRUE(predefined.ok());
    EXPECT_EQ(predefined.value().cid_to_gid, std::vector<std::uint16_t>{0});
}

TEST(CffParse, UnitsPerEmComeFromTheFontMatrix) {
    // FontMatrix is escaped operator 7; its first operand scales glyph
    // space to the em.
    struct Case {
        const char* name;
        bool cid;
        const char* top;
        const char* font_dict;
        std::uint16_t units_per_em;
    };
    const Case cases[] = {
        {"no matrix", false, "", "", 1000},
        {"a grid of 256", false, "r:.00390625 0 0 r:.00390625 0 0 op:1207", "", 256},
        {"a grid of 2048", false, "r:.00048828125 0 0 r:.00048828125 0 0 op:1207", "", 2048},
        {"a scale no font is drawn at", false, "r:.5 0 0 r:.5 0 0 op:1207", "", 1000},
        {"a negative scale", false, "r:-.001 0 0 r:.001 0 0 op:1207", "", 1000},
        {"five operands", false, "r:.00390625 0 0 r:.00390625 0 op:1207", "", 1000},
        {"CID-keyed, the Font DICT's matrix", true, "", "r:.00048828125 0 0 r:.00048828125 0 0 op:1207", 2048},
        {"CID-keyed, both matrices multiply", true, "r:.5 0 0 r:.5 0 0 op:1207",
         "r:.00390625 0 0 r:.00390625 0 0 op:1207", 512},
        {"CID-keyed, the Top DICT's matrix alone", true, "r:.00390625 0 0 r:.00390625 0 0 op:1207", "", 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CffSpec spec;
        spec.top_extra = cff_dict(c.top);
        if (c.cid) {
            spec.cid = true;
            spec.fd_array = {test::CffPrivateSpec{}};
            spec.fd_select = {0, 0};
            // For a CID-keyed font the matrix may sit in the Font DICT, so each case can fill the
            // two dictionaries independently.
            spec.font_dict_extra = cff_dict(c.font_dict);
        }
        auto font = parse_cff(build_cff(spec));
        ASSERT_TRUE(font.ok()) << font.error().message();
        EXPECT_EQ(font.value().units_per_em, c.units_per_em);
    }
}

// The font must own everything it needs, because callers may free their bytes after parsing.
TEST(CffParse, KeepsNoViewOfTheCallersBytes) {
    CffSpec spec;
    spec.strings = {"glyphone"};
    spec.charstrings = {type2("endchar"), type2("endchar")};
    // Format 0 with the single identifier 0x0187 = 391, the font's first own string.
    spec.charset = Bytes{0, 1, 0x87};
    Bytes data = build_cff(spec);
    auto font = parse_cff(data);
    ASSERT_TRUE(font.ok());
    // Overwriting comes first because shrink_to_fit is only a request: if the memory stays
    // allocated, a view left in the font would now read zeros.
    std::fill(data.begin(), data.end(), 0);
    data.clear();
    data.shrink_to_fit();
    // Moving the font as well checks that its names do not depend on the address of the original
    // object.
    CffFont moved = std::move(font.value());
    EXPECT_EQ(moved.names_by_glyph[1], "glyphone");
    EXPECT_EQ(moved.glyph_names.at("glyphone"), 1);
}

}  // namespace cff_font_test
}  // namespace zarn::font
