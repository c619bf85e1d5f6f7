/*
 * Tests parsing a CMap program into codespace ranges, CID entries and a text map, and the lookups
 * that read them. Most tests parse a program with cmap_of, then either split a byte string with
 * code_lengths or look up a single code. A parent named by usecmap is merged behind the program's
 * own entries, so order and size limits decide which entry answers. The last test drives the
 * decimal reader directly on a CMapScanner.
 */
#include "font/src/cmap_parser.h"

#include "font/tests/font_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace zarn::font {
namespace cmap_parser_test {

using test::code_lengths;
using test::hex;
using test::program_bytes;

// The depth limits how far usecmap is followed: a named parent is still merged at 9 and ignored at
// 10. Tests that are not about this limit leave it at 0.
CMap cmap_of(std::string_view program, std::uint32_t depth = 0) {
    return parse_cmap(program_bytes(program), depth);
}

TEST(CMapCodeLength, FollowsTheCodespace) {
    struct Case {
        std::string name;
        std::string program;
        std::string bytes;
        std::vector<std::size_t> lengths;
    };
    // A code takes the length of a codespace range that holds it, and where none does a single
    // byte is consumed. With <8140> <FEFE>, 81 40 is one two-byte code, but 81 20 becomes two
    // one-byte codes because 20 lies below 40. In the overlapping case the two-byte range wins
    // while two bytes remain, and the lone fifth byte falls to the one-byte range.
    const Case cases[] = {
        {"mixed", "1 begincodespacerange <00> <80> <8140> <FEFE> endcodespacerange", hex("418140"), {1, 2}},
        {"lead byte at the end", "begincodespacerange <00> <80> <8140> <FEFE> endcodespacerange", hex("4185"),
         {1, 1}},
        {"outside every range", "begincodespacerange <00> <80> <8140> <FEFE> endcodespacerange", hex("FF41"),
         {1, 1}},
        {"second byte out of range", "begincodespacerange <00> <80> <8140> <FEFE> endcodespacerange",
         hex("8120"), {1, 1}},
        {"overlapping", "begincodespacerange <00> <FF> <0000> <FFFF> endcodespacerange", hex("4142434445"),
         {2, 2, 1}},
        {"no codespace", "", hex("414243"), {1, 1, 1}},
        {"unequal pair dropped", "begincodespacerange <00> <FFFF> endcodespacerange", hex("4142"), {1, 1}},
        {"two sections", "begincodespacerange <00> <7F> endcodespacerange "
                         "begincodespacerange <8000> <FFFF> endcodespacerange",
         hex("41800041"), {1, 2, 1}},
        {"four bytes", "begincodespacerange <0000> <D7FF> <D800DC00> <DBFFDFFF> endcodespacerange",
         hex("0041D83DDE000042"), {2, 4, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(code_lengths(cmap_of(c.program), c.bytes), c.lengths);
    }
}

TEST(CMapCodeToCid, ExactEntriesThenRanges) {
    struct Case {
        std::string name;
        std::string program;
        std::string code;
        std::optional<std::uint32_t> cid;
    };
    // The CID is the range's first CID plus the distance of the code from the low bound: 8142 is 2
    // above 8140, so 633 becomes 635. The sum stays in 32 bits, hence FFFFFFFF plus 5 gives 4.
    // Single entries beat ranges; among ranges the first match wins, but among repeated single
    // entries the last does.
    const Case cases[] = {
        {"identity range", "begincidrange <0000> <FFFF> 0 endcidrange", hex("1234"), 0x1234},
        {"identity range wrong length", "begincidrange <0000> <FFFF> 0 endcidrange", hex("12"), std::nullopt},
        {"unequal range dropped", "begincidrange <00> <FFFF> 0 endcidrange", hex("0012"), std::nullopt},
        {"unequal range dropped, next kept", "begincidrange <00> <FFFF> 0 <0000> <00FF> 7 endcidrange", hex("0002"),
         9},
        {"offset", "begincidrange <8140> <817E> 633 endcidrange", hex("8142"), 635},
        {"below range", "begincidrange <8140> <817E> 633 endcidrange", hex("813F"), std::nullopt},
        {"first range wins", "begincidrange <0000> <00FF> 1 <0000> <FFFF> 100 endcidrange", hex("0005"), 6},
        {"wraps modulo 2^32", "begincidrange <00000000> <FFFFFFFF> 5 endcidrange", hex("FFFFFFFF"), 4},
        {"cidchar", "begincidchar <0041> 34 endcidchar", hex("0041"), 34},
        {"cidchar beats cidrange", "begincidrange <0000> <FFFF> 0 endcidrange begincidchar <0041> 7 endcidchar",
         hex("0041"), 7},
        {"later cidchar wins", "begincidchar <0041> 34 <0041> 35 endcidchar", hex("0041"), 35},
        {"largest cid", "begincidchar <01> 4294967295 endcidchar", hex("01"), 4294967295u},
        {"cid too large", "begincidchar <01> 4294967296 endcidchar", hex("01"), std::nullopt},
        {"digits after hex without space", "begincidchar <20>10<21>11 endcidchar", hex("21"), 11},
        {"nothing", "", hex("0041"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cmap_code_to_cid(cmap_of(c.program), c.code), c.cid);
    }
}

TEST(CMapCodeToCid, MalformedCidcharEndsItsSection) {
    // The x stands where a number is due. Entries read before it stay, the rest of that section is
    // lost, and parsing picks up again at the next section.
    auto cmap = cmap_of(
        "begincidchar <0041> 34 <0042> x <0043> 36 endcidchar\n"
        "begincidchar <0044> 37 endcidchar\n");
    EXPECT_EQ(cmap_code_to_cid(cmap, hex("0041")), 34u);
    EXPECT_EQ(cmap_code_to_cid(cmap, hex("0042")), std::nullopt);
    EXPECT_EQ(cmap_code_to_cid(cmap, hex("0043")), std::nullopt);
    EXPECT_EQ(cmap_code_to_cid(cmap, hex("0044")), 37u);
}

TEST(CMapCodeToText, ReadsTheProgramsOwnBfSections) {
    // Text and CIDs are looked up separately: 0004 has a CID through the identity range but no
    // text. The bfrange counts up from its first text, so 0011 gives 0061 + 1, the letter b.
    auto cmap = cmap_of(
        "begincodespacerange <0000> <FFFF> endcodespacerange\n"
        "begincidrange <0000> <FFFF> 0 endcidrange\n"
        "beginbfchar <0003> <0020> endbfchar\n"
        "beginbfrange <0010> <0011> <0061> endbfrange\n");
    EXPECT_EQ(cmap_code_to_text(cmap, hex("0003")), " ");
    EXPECT_EQ(cmap_code_to_text(cmap, hex("0011")), "b");
    EXPECT_EQ(cmap_code_to_text(cmap, hex("0004")), std::nullopt);
    // Only the bfchar is an exact entry; the two codes of the bfrange are not expanded into this
    // map.
    EXPECT_EQ(cmap.to_unicode.exact.size(), 1u);
}

TEST(ParseCMap, WritingModeAndParent) {
    struct Case {
        std::string name;
        std::string program;
        std::uint32_t depth;
        bool vertical;
        std::size_t codespace_ranges;
        std::size_t cid_ranges;
    };
    // The two counts show what a merge brought in: an Identity parent adds one codespace range and
    // one CID range. The writing mode is inherited only if the program sets none, so an explicit
    // WMode 0 holds against a vertical parent. A parent name without its slash is ignored.
    const Case cases[] = {
        {"WMode 1", "/WMode 1 def", 0, true, 0, 0},
        {"WMode 0", "/WMode 0 def", 0, false, 0, 0},
        {"WMode after line break", "/WMode\n\t1 def", 0, true, 0, 0},
        {"no WMode", "/CMapName /Foo def", 0, false, 0, 0},
        {"Identity-V parent", "/Identity-V usecmap", 0, true, 1, 1},
        {"Identity-V parent, WMode 0 wins", "/WMode 0 def /Identity-V usecmap", 0, false, 1, 1},
        {"Identity-H parent", "/Identity-H usecmap", 0, false, 1, 1},
        {"unknown parent", "/Foo usecmap", 0, false, 0, 0},
        {"parent without slash", "Identity-V usecmap", 0, false, 0, 0},
        {"parent at depth 9", "/Identity-V usecmap", 9, true, 1, 1},
        {"parent past depth 9", "/Identity-V usecmap", 10, false, 0, 0},
        {"own ranges first", "begincodespacerange <00> <FF> endcodespacerange "
                             "begincidrange <00> <FF> 5 endcidrange /Identity-V usecmap",
         0, true, 2, 2},
        {"mixed-length parent keeps its codespace and brings its CID ranges", "/90ms-RKSJ-H usecmap", 0, false, 4,
         171},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMap cmap = cmap_of(c.program, c.depth);
        EXPECT_EQ(cmap.vertical, c.vertical);
        EXPECT_EQ(cmap.codespace_ranges.size(), c.codespace_ranges);
        EXPECT_EQ(cmap.cid_ranges.size(), c.cid_ranges);
    }
}

TEST(ParseCMap, UsecmapIdentityVMapsCodesToThemselves) {
    CMap cmap = cmap_of(
        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
        "/CMapName /Custom-V def\n"
        "/Identity-V usecmap\n"
        "begincidchar <0041> 7 endcidchar\n"
        "endcmap CMapName currentdict /CMap defineresource pop end end\n");
    EXPECT_TRUE(cmap.vertical);
    // The program declares no codespace, so the two-byte split comes from the parent; without it
    // each byte would be a code of its own.
    EXPECT_EQ(code_lengths(cmap, hex("004100420043")), (std::vector<std::size_t>{2, 2, 2}));
    EXPECT_EQ(cmap_code_to_cid(cmap, hex("0041")), 7u);       // its own entry first
    EXPECT_EQ(cmap_code_to_cid(cmap, hex("0042")), 0x42u);    // then the parent's identity range
    // The identity range has two-byte bounds, so a one-byte code finds nothing even though 0041 is
    // mapped.
    EXPECT_EQ(cmap_code_to_cid(cmap, hex("41")), std::nullopt);
}

TEST(ParseCMap, UsecmapOfMixedLengthCMapSplitsOneByteCodes) {
    CMap cmap = cmap_of("/90ms-RKSJ-V usecmap");
    EXPECT_TRUE(cmap.vertical);
    // The bytes split as 41, 8140, A5, E040 and 31, so the length has to be decided anew at each
    // code from its lead byte.
    EXPECT_EQ(code_lengths(cmap, hex("418140A5E04031")), (std::vector<std::size_t>{1, 2, 1, 2, 1}));
}

TEST(MergeParentCMap, KeepsOwnEntriesAndLimits) {
    CMap cmap = cmap_of("begincidchar <01> 1 endcidchar begincidrange <10> <1F> 100 endcidrange");
    // The parent overlaps the child on purpose: both map 01 and the range 10 to 1F, with different
    // CIDs, so each result tells whose entry answered.
    CMap parent = cmap_of(
        "begincodespacerange <00> <FF> endcodespacerange "
        "begincidchar <01> 50 <02> 51 endcidchar begincidrange <10> <1F> 200 <20> <2F> 300 endcidrange");
    // The child is changed in place. Parent ranges go behind its own, so 11 gives 100 + 1 and not
    // 200 + 1, and parent single entries fill only codes that are still free.
    merge_parent_cmap(cmap, parent);
    EXPECT_EQ(cmap.codespace_ranges.size(), 1u);
    EXPECT_EQ(cmap_code_to_cid(cmap, hex("01")), 1u);   // own cidchar kept
    EXPECT_EQ(cmap_code_to_cid(cmap, hex("02")), 51u);  // parent's added
    EXPECT_EQ(cmap_code_to_cid(cmap, hex("11")), 101u);  // own range before the parent's
    EXPECT_EQ(cmap_code_to_cid(cmap, hex("21")), 301u);
    EXPECT_TRUE(cmap.to_unicode.exact.empty());
}

TEST(ParseCMap, KeepsTheFirst100CodespaceRanges) {
    std::string program = "begincodespacerange\n";
    // Each range covers one byte value, so the range at index i starts at byte i; the last one
    // kept, at index 99, starts at hexadecimal 63.
    for (int i = 0; i < 120; ++i) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "<%02X> <%02X>\n", i, i);
        program += entry;
    }
    program += "endcodespacerange /Identity-H usecmap";
    CMap cmap = cmap_of(program);
    // An ASSERT, because calling back() on an empty list would be undefined.
    ASSERT_EQ(cmap.codespace_ranges.size(), 100u);  // no room left for the parent's range either
    EXPECT_EQ(cmap.codespace_ranges.back().low, hex("63"));
}

TEST(ParseCMap, KeepsTheFirst100000CidMappings) {
    std::string program = "begincidchar\n";
    // Single entries and ranges share one limit of 100,000 mappings. These 99,999 leave a single
    // place, which the first range below takes, and the second range is dropped.
    for (int i = 0; i < 99'999; ++i) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "<%06X> %d\n", i, i);
        program += entry;
    }
    // The highest single code is 01869E, so neither range overlaps the single entries and each
    // lookup below tests its range alone.
    program += "endcidchar begincidrange <FF0000> <FF00FF> 1 <FE0000> <FE00FF> 2 endcidrange";
    CMap cmap = cmap_of(program);
    EXPECT_EQ(cmap.cid_map.size(), 99'999u);
    ASSERT_EQ(cmap.cid_ranges.size(), 1u);
    EXPECT_EQ(cmap_code_to_cid(cmap, hex("FF0001")), 2u);
    EXPECT_EQ(cmap_code_to_cid(cmap, hex("FE0001")), std::nullopt);
}

TEST(NextDecimalU32, ReadsUnsignedNumbers) {
    struct Case {
        std::string_view text;
        std::optional<std::uint32_t> value;
        std::size_t position_after;
    };
    // Leading white space is skipped and digits are read up to the first other character. A value
    // above 4294967295 gives nothing, yet its digits are consumed, whereas a sign or letter in
    // front gives nothing and leaves the position at 0.
    const Case cases[] = {
        {"42", 42, 2},
        {" \t\n\f\r7 ", 7, 6},
        {"4294967295", 4294967295u, 10},
        {"4294967296", std::nullopt, 10},
        {"99999999999999999999x", std::nullopt, 20},
        {"-1", std::nullopt, 0},
        {"+1", std::nullopt, 0},
        {"x1", std::nullopt, 0},
        {"12<21>", 12, 2},
        {"", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CMapScanner scanner{c.text};
        EXPECT_EQ(next_decimal_u32(scanner), c.value);
        // The position matters as much as the value: stopping at 2 in "12<21>" lets the next code
        // be read with no space between.
        EXPECT_EQ(scanner.position, c.position_after);
    }
}

}  // namespace cmap_parser_test
}  // namespace zarn::font
