/*
 * Tests the reading of ToUnicode CMaps from the bottom up: first the scanner that picks hex
 * strings out of the text, then the decoding of UTF-16BE destinations to UTF-8, then whole
 * programs. For these, tounicode_of turns the text into a map, with single codes in `exact` and
 * spans in `ranges`, and tounicode_lookup is asked for the text of one code. Codes are byte
 * strings, so their length matters as well as their value. A lookup without a mapping gives
 * nullopt, which differs from a mapping to empty text.
 */
#include "font/src/tounicode.h"

#include "font/tests/font_test_support.h"

#include <gtest/gtest.h>

namespace zarn::font {
namespace tounicode_test {

using test::hex;
using test::tounicode_of;

TEST(NextHexString, ReadsDigitsBetweenBrackets) {
    struct Case {
        std::string_view text;
        std::optional<std::string> expected;
        std::size_t position_after;
    };
    // An odd last digit is padded with a zero, so <4> reads as 0x40. The position ends just past
    // the closing bracket, or at the end of the text if there is none: "junk " is 5 characters and
    // <41> is 4, hence 9.
    const Case cases[] = {
        {"<0041>", hex("0041"), 6},
        {"<4>", hex("40"), 3},
        {"<0 0 4 1>", hex("0041"), 9},
        {"<0g0\n41>", hex("0041"), 8},  // other characters inside are skipped
        {"<aBcD>", hex("ABCD"), 6},
        {"<>", "", 2},
        {"junk <41> <42>", hex("41"), 9},
        {"<41 42", hex("4142"), 6},  // cut off by the end of the text
        {"no bracket", std::nullopt, 10},
        {"", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CMapScanner scanner{c.text};
        EXPECT_EQ(next_hex_string(scanner), c.expected);
        EXPECT_EQ(scanner.position, c.position_after);
    }
}

TEST(NextHexString, KeepsTheFirst32Bytes) {
    // With the final 2 the string has 71 digits, of which the first 64 make the 32 bytes kept. The
    // rest must still be consumed up to the bracket, or the next call would not find <33>.
    std::string digits(70, '1');
    std::string text = "<" + digits + "2> <33>";
    CMapScanner scanner{text};
    EXPECT_EQ(next_hex_string(scanner), std::string(32, '\x11'));
    EXPECT_EQ(next_hex_string(scanner), "\x33");
    EXPECT_EQ(next_hex_string(scanner), std::nullopt);
    EXPECT_EQ(next_hex_string(scanner), std::nullopt);  // and stays at the end
}

TEST(DecodeUtf16beDest, PairsAndDropsSurrogates) {
    struct Case {
        std::string name;
        std::string bytes;
        std::string expected;
    };
    // D83D DE00 joins to 0x10000 + 0x3D * 0x400 + 0x200 = U+1F600. A surrogate without its partner
    // is dropped while its neighbours stay, and an odd trailing byte is ignored. FFFE and FFFF are
    // not dropped but become U+FFFD.
    const Case cases[] = {
        {"ascii", hex("00410042"), "AB"},
        {"pair", hex("D83DDE00"), "\xF0\x9F\x98\x80"},
        {"lone high", hex("D800"), ""},
        {"high then letter", hex("D8000041"), "A"},
        {"letter then high", hex("0041D800"), "A"},
        {"lone low", hex("DC000041"), "A"},
        {"odd byte", hex("004100"), "A"},
        {"bmp", hex("20AC"), "\xE2\x82\xAC"},
        {"notdef's FFFF", hex("FFFF"), "\xEF\xBF\xBD"},
        {"FFFE", hex("0041FFFE"), "A\xEF\xBF\xBD"},
        {"last character", hex("FFFD"), "\xEF\xBF\xBD"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode_utf16be_dest(c.bytes), c.expected);
    }
}

TEST(ToUnicode, LooksUpCodes) {
    struct Case {
        std::string name;
        std::string program;
        std::string code;
        std::optional<std::string> expected;
    };
    // A range adds the code's offset to the last character of its destination: <0012> is 2 past
    // <0010>, so "ff" becomes "fh". A sum past U+10FFFF moves on to the next range, and one that
    // lands on a surrogate, as D7FF + 1 does, gives nothing. The code must be as long as the low
    // bound, while the high bound compares bytewise: 7E sorts before 7E00 and 7F after it, so 7E
    // matches with 0x41 + 0x5E = U+009F.
    const Case cases[] = {
        {"bfchar", "1 beginbfchar <0003> <0020> endbfchar", hex("0003"), " "},
        {"bfchar other length", "1 beginbfchar <0003> <0020> endbfchar", hex("03"), std::nullopt},
        {"two characters", "beginbfchar <01> <0066006C> endbfchar", hex("01"), "fl"},
        {"empty destination", "beginbfchar <01> <> endbfchar", hex("01"), ""},
        {"later bfchar wins", "beginbfchar <01> <0041> <01> <0042> endbfchar", hex("01"), "B"},
        {"range first", "beginbfrange <20> <7E> <0020> endbfrange", hex("20"), " "},
        {"range inside", "beginbfrange <20> <7E> <0020> endbfrange", hex("21"), "!"},
        {"range last", "beginbfrange <20> <7E> <0020> endbfrange", hex("7E"), "~"},
        {"past range", "beginbfrange <20> <7E> <0020> endbfrange", hex("7F"), std::nullopt},
        {"range length", "beginbfrange <20> <7E> <0020> endbfrange", hex("0020"), std::nullopt},
        {"last char counts", "beginbfrange <0010> <0012> <00660066> endbfrange", hex("0010"), "ff"},
        {"last char counts 1", "beginbfrange <0010> <0012> <00660066> endbfrange", hex("0011"), "fg"},
        {"last char counts 2", "beginbfrange <0010> <0012> <00660066> endbfrange", hex("0012"), "fh"},
        {"surrogate base", "beginbfrange <0000> <FFFF> <D800DC00> endbfrange", hex("0000"), "\xF0\x90\x80\x80"},
        {"surrogate base 1", "beginbfrange <0000> <FFFF> <D800DC00> endbfrange", hex("0001"), "\xF0\x90\x80\x81"},
        {"past Unicode tries next range",
         "beginbfrange <00> <01> <DBFFDFFF> <00> <01> <0041> endbfrange", hex("01"), "B"},
        {"into surrogates gives nothing", "beginbfrange <00> <01> <0041D7FF> endbfrange", hex("01"),
         std::nullopt},
        {"empty range destination", "beginbfrange <00> <01> <> endbfrange", hex("00"), std::nullopt},
        {"shorter high", "beginbfrange <20> <7E00> <0041> endbfrange", hex("7E"), "\xC2\x9F"},
        {"above shorter high", "beginbfrange <20> <7E00> <0041> endbfrange", hex("7F"), std::nullopt},
        {"bfchar beats bfrange", "beginbfrange <00> <FF> <0041> endbfrange beginbfchar <05> <005A> endbfchar",
         hex("05"), "Z"},
        {"empty code", "beginbfchar <> <0041> endbfchar", "", "A"},
        {"no sections", "/CIDInit /ProcSet findresource", hex("01"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tounicode_lookup(tounicode_of(c.program), c.code), c.expected);
    }
}

TEST(ToUnicode, UnterminatedBfcharEndsOnlyItsPhase) {
    auto map = tounicode_of(
        "beginbfchar <01> <0041> endbfchar\n"
        "beginbfchar <02> <0042>\n"
        "beginbfrange <03> <04> <0043> endbfrange\n");
    // The second bfchar section runs to no "endbfchar" and is dropped whole.
    EXPECT_EQ(tounicode_lookup(map, hex("01")), "A");
    EXPECT_EQ(tounicode_lookup(map, hex("02")), std::nullopt);
    // Code 04 is one past the range's start, so 0x43 + 1 gives "D". The range is found although it
    // lies in the text that the open bfchar section runs over.
    EXPECT_EQ(tounicode_lookup(map, hex("04")), "D");
    EXPECT_EQ(map.exact.size(), 1u);
    EXPECT_EQ(map.ranges.size(), 1u);
}

TEST(ToUnicode, MissingHexStringEndsItsSection) {
    // In the first section <02> has no destination before the end keyword. It must not borrow <03>
    // from the next section, which would shift every pair after it. The first bfrange likewise
    // lacks its third string, and the section after it is still read.
    auto map = tounicode_of(
        "beginbfchar <01> <0041> <02> endbfchar\n"
        "beginbfchar <03> <0043> endbfchar\n"
        "beginbfrange <10> <11> endbfrange beginbfrange <20> <21> <0061> endbfrange\n");
    EXPECT_EQ(tounicode_lookup(map, hex("01")), "A");
    EXPECT_EQ(tounicode_lookup(map, hex("02")), std::nullopt);
    EXPECT_EQ(tounicode_lookup(map, hex("03")), "C");
    EXPECT_EQ(tounicode_lookup(map, hex("10")), std::nullopt);
    EXPECT_EQ(tounicode_lookup(map, hex("21")), "b");
}

// Destination arrays and name destinations are read in their standard
// meaning, so the entries after them stay aligned.
TEST(ToUnicode, ArrayAndNameDestinations) {
    // The array gives one destination to each code from 0005 to 0007, and its empty string is a
    // real mapping to empty text. The name /fi stands for U+FB01. The unknown name maps nothing
    // but still uses up its place, so <03> pairs with <0043>.
    auto map = tounicode_of(
        "beginbfrange\n"
        "<0005> <0007> [<0066> <00660069> <>]\n"
        "<0010> <0011> <0041>\n"
        "endbfrange\n"
        "beginbfchar\n"
        "<01> /fi <02> /notaglyph <03> <0043>\n"
        "endbfchar\n");
    struct Case {
        std::string code;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {hex("0005"), "f"},   {hex("0006"), "fi"},          {hex("0007"), ""},
        {hex("0008"), std::nullopt}, {hex("0010"), "A"},    {hex("0011"), "B"},
        {hex("01"), "\xEF\xAC\x81"}, {hex("02"), std::nullopt}, {hex("03"), "C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.code));
        EXPECT_EQ(tounicode_lookup(map, c.code), c.expected);
    }
}

// Ranges added by hand after parsing are not in the index yet; lookups still
// find them until the map is indexed again.
TEST(ToUnicode, RangesAddedByHandAreFound) {
    ToUnicodeMap map = tounicode_of("beginbfrange <00> <0F> <0041> endbfrange");
    map.ranges.push_back({hex("10"), hex("1F"), "a", 1, {}});
    EXPECT_EQ(tounicode_lookup(map, hex("11")), "b");
    EXPECT_EQ(tounicode_lookup(map, hex("01")), "B");
    // Indexing must not change an answer: 11 is one past the added range's start and gives "b"
    // before and after. Code 20 lies just past its end at 1F.
    reindex_tounicode(map);
    EXPECT_EQ(tounicode_lookup(map, hex("11")), "b");
    EXPECT_EQ(tounicode_lookup(map, hex("20")), std::nullopt);
}

TEST(ToUnicode, KeepsTheFirst100000Mappings) {
    std::string program = "beginbfchar\n";
    for (int i = 0; i < 100'001; ++i) {
        char entry[32];
        // Six hex digits make every code three bytes long. An entry is 16 characters plus the
        // terminator, well within the buffer.
        std::snprintf(entry, sizeof entry, "<%06X> <0041>\n", i);
        program += entry;
    }
    program += "endbfchar\nbeginbfrange <FFFFFF> <FFFFFF> <0042> endbfrange\n";
    auto map = tounicode_of(program);
    EXPECT_EQ(map.exact.size(), 100'000u);
    // The limit is shared between both kinds of mapping: once the single codes have used it up, a
    // range is not stored either.
    EXPECT_TRUE(map.ranges.empty());
    EXPECT_EQ(tounicode_lookup(map, hex("01869F")), "A");  // entry 99,999
    EXPECT_EQ(tounicode_lookup(map, hex("0186A0")), std::nullopt);  // entry 100,000
}

}  // namespace tounicode_test
}  // namespace zarn::font
