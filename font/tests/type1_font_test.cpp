/*
 * Checks type1_decrypt and parse_type1 on small fonts built in memory. A typical parser test takes
 * a Type1Program, changes one part such as the encoding, the subroutines or the private text,
 * writes the font out with pfa and parses it again. Tables of cases hold the input beside the
 * expected fields or error message. Glyph programs are compared as plain bytes, so both the outer
 * eexec layer and the encryption of the single charstrings have to be undone correctly.
 */
#include "font/src/type1/type1_font.h"

#include "font/src/type1/type1_decrypt.h"
#include "font/tests/type1_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zarn::font {
namespace type1_font_test {

using test::charstring;
using test::Type1Program;

std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

core::Result<Type1Font> parse(const std::string& program) { return parse_type1(bytes(program)); }

// Gives tests of other font parts the glyphs they need to parse at all: a font with nothing but
// .notdef fails with "no charstrings extracted".
Type1Program with_glyphs() {
    Type1Program program;
    program.glyphs.push_back({"A", charstring("20 600 hsbw 0 0 rmoveto 100 700 rlineto closepath endchar")});
    program.glyphs.push_back({"B", charstring("30 500 hsbw endchar")});
    return program;
}

TEST(Type1Decrypt, RoundTripsAndKeepsShortInputWhole) {
    struct Case {
        const char* name;
        std::string plain;
        std::uint16_t key;
        std::size_t skip;
        std::string expected;
    };
    const Case cases[] = {
        {"eexec key, four lead bytes dropped", "abcd/Private", 55665, 4, "/Private"},
        {"charstring key, lenIV 4", "xxxx\x8b\x8b\x0d", 4330, 4, "\x8b\x8b\x0d"},
        {"lenIV 0 keeps every byte", "\x8b\x0e", 4330, 0, "\x8b\x0e"},
        {"not longer than the lead: kept whole", "abcd", 55665, 4, "abcd"},
        {"empty", "", 4330, 4, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Encrypted and decrypted with the same key, the text comes back and then loses its first
        // skip bytes. In the fourth case a skip of 4 would use up all 4 bytes, so the input is
        // kept whole instead.
        const std::string cipher = test::type1_encrypt(c.plain, c.key, "");
        EXPECT_EQ(type1_decrypt(bytes(cipher), c.key, c.skip), bytes(c.expected));
    }
    // The running key: the first cipher byte is the plain byte XOR the key's
    // high byte (0xD9 for eexec), the second already depends on the first.
    EXPECT_EQ(type1_decrypt(std::vector<std::uint8_t>{0xD9, 0x00}, 55665, 0)[0], 0);
}

TEST(ParseType1, FailsWithTheStatedMessages) {
    Type1Program notdef_only;
    Type1Program no_charstrings = with_glyphs();
    std::string no_keyword = with_glyphs().pfa();
    // The replacement has the same length, so the rest of the file keeps its bytes and its offsets
    // and just the keyword is gone.
    no_keyword.replace(no_keyword.find("eexec"), 5, "eexex");
    struct Case {
        const char* name;
        std::string program;
        const char* message;
    };
    // The first two inputs are 15 bytes long and fail on length alone, although one holds eexec
    // and the other starts with a PFB marker. The two PFB cases further down are padded to 22
    // bytes to get past that check and reach the reading of segments. Explicit string lengths keep
    // the zero bytes of the literals.
    const Case cases[] = {
        {"15 bytes, whatever they hold", "%!PS eexec 1234", "Type1 data too short"},
        {"15 bytes of a PFB", std::string("\x80\x01\x05\x00\x00\x00" "abcdefghi", 15), "Type1 data too short"},
        {"no eexec", no_keyword, "Type1 PFA: no eexec keyword found"},
        {"PFB of only the end marker", std::string("\x80\x03") + std::string(20, ' '), "PFB contains no data segments"},
        {"PFB of an unknown segment type", std::string("\x80\x05\x04\x00\x00\x00" "abcd\x80\x03", 12) + std::string(10, ' '),
         "PFB contains no data segments"},
        {"no /CharStrings", "/FontName /X def currentfile eexec\n" + std::string(40, '\xee'),
         "Type1: no /CharStrings found"},
        {"only .notdef", notdef_only.pfa(), "Type1: no charstrings extracted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto font = parse(c.program);
        // Ends the test if parsing succeeded, as there would be no error message to compare.
        ASSERT_FALSE(font.ok());
        EXPECT_EQ(font.error().message(), c.message);
    }
}

// One program is written in five forms, and the uppercase hexadecimal one is the reference for the
// other four. Subroutines, blue zones and an encoding array are added so that the comparison
// covers more than the glyphs.
TEST(ParseType1, ReadsEveryFileForm) {
    Type1Program program = with_glyphs();
    program.subrs = {{0, charstring("3 0 callothersubr pop pop setcurrentpoint return")}, {1, charstring("return")}};
    program.private_extra = "/BlueValues [-15 0 500 515] def\n";
    program.encoding = "/Encoding 256 array\ndup 65 /A put\nreadonly def\n";
    // Lead bytes that start the raw section with a byte above 0x7F.
    const std::string raw = program.clear_text() + test::type1_encrypt(program.private_text(), 55665, "a123");
    // Under the eexec key 55665 (0xD971) the first lead byte 'a' (0x61) becomes 0x61 XOR 0xD9 =
    // 0xB8. That is no hexadecimal digit, so the section cannot pass for the hexadecimal form.
    ASSERT_GT(std::uint8_t(raw[program.clear_text().size()]), 0x7F);
    std::string hex_lower = program.pfa();
    // Starts after the clear text, where names are case-sensitive: /Encoding would turn into
    // /encoding and no longer be found. Setting bit 0x20 makes 'd' (0x64) of 'D' (0x44).
    for (std::size_t i = program.clear_text().size(); i < hex_lower.size(); ++i)
        if (hex_lower[i] >= 'A' && hex_lower[i] <= 'F')
            hex_lower[i] = char(hex_lower[i] | 0x20);

    auto reference = parse(program.pfa());
    ASSERT_TRUE(reference.ok()) << reference.error().text();
    EXPECT_EQ(reference.value().glyph_names, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(reference.value().subrs.size(), 2u);
    const std::string forms[] = {raw, program.pfa(false), hex_lower, program.pfb()};
    for (const auto& form : forms) {
        auto font = parse(form);
        ASSERT_TRUE(font.ok()) << font.error().text();
        EXPECT_EQ(font.value().charstrings, reference.value().charstrings);
        EXPECT_EQ(font.value().subrs, reference.value().subrs);
        EXPECT_EQ(font.value().blue_values, reference.value().blue_values);
        EXPECT_EQ(font.value().encoding, reference.value().encoding);
        EXPECT_EQ(font.value().glyph_names, reference.value().glyph_names);
    }
    // The hexadecimal form read above is the usual one.
    EXPECT_EQ(program.pfa().substr(program.clear_text().size(), 8), "D9D66F63");
}

TEST(ParseType1, LenIvDropsThatManyLeadBytes) {
    const std::string program = charstring("20 600 hsbw endchar");
    struct Case {
        const char* name;
        // Lead bytes the test font really puts before a charstring. When text is set, the font
        // states that as its lenIV instead, so the last two cases show the parser falling back to
        // 4.
        int written_len_iv;
        std::optional<std::string> text;
        std::string expected;
    };
    const Case cases[] = {
        {"lenIV 4", 4, std::nullopt, program},
        {"lenIV 0 keeps every byte", 0, std::nullopt, program},
        {"lenIV 2", 2, std::nullopt, program},
        {"a signed -1 is read as 4", 4, "-1", program},
        {"a missing value is 4", 4, "def", program},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Type1Program font_program;
        font_program.len_iv = c.written_len_iv;
        font_program.len_iv_text = c.text;
        font_program.glyphs.push_back({"A", program});
        auto font = parse(font_program.pfa());
        ASSERT_TRUE(font.ok());
        const auto& stored = font.value().charstrings.find("A")->second;
        // Dropping too few bytes would leave lead bytes in front of the program, and dropping too
        // many would cut into the operands of hsbw.
        EXPECT_EQ(std::string(stored.begin(), stored.end()), c.expected);
    }
}

TEST(ParseType1, SubroutinesAreBoundedAndIndexed) {
    struct Case {
        const char* name;
        std::optional<int> count;
        std::vector<std::pair<int, std::string>> subrs;
        std::size_t size;
        std::vector<std::pair<std::size_t, std::string>> expected;  // (index, program)
    };
    const std::string a = charstring("1 2 return"), b = charstring("3 return");
    // The count fixes the size, and entries only fill slots below it. With a count of 3 and
    // entries 0 and 2, slot 1 exists but is empty. A count of 20000 is cut to 10000, so entry
    // 15000 is dropped while 9999 still lands in the last slot.
    const Case cases[] = {
        {"count and entries", std::nullopt, {{0, a}, {1, b}}, 2, {{0, a}, {1, b}}},
        {"a gap stays empty", 3, {{0, a}, {2, b}}, 3, {{1, ""}, {2, b}}},
        {"a later entry replaces", 2, {{1, a}, {1, b}}, 2, {{1, b}}},
        {"an index beyond the count is dropped", 1, {{0, a}, {5, b}}, 1, {{0, a}}},
        {"a count above 10,000 is cut", 20000, {{0, a}, {15000, b}, {9999, b}}, 10000, {{0, a}, {9999, b}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Type1Program program = with_glyphs();
        program.subrs = c.subrs;
        program.subrs_count = c.count;
        auto font = parse(program.pfa());
        ASSERT_TRUE(font.ok());
        // Must hold before the loop below indexes subrs, since a shorter vector would be read past
        // its end.
        ASSERT_EQ(font.value().subrs.size(), c.size);
        for (const auto& [index, expected] : c.expected)
            EXPECT_EQ(font.value().subrs[index], bytes(expected)) << index;
    }
}

TEST(ParseType1, EncodingOfTheClearText) {
    struct Case {
        const char* name;
        std::string encoding;
        // Pairs read from the font's own array. It stays empty for StandardEncoding, while
        // code_to_glyph still answers with the names of that encoding.
        std::unordered_map<std::uint8_t, std::string> expected;
        std::vector<std::pair<std::uint8_t, std::string>> codes;  // code_to_glyph samples
    };
    // Code 300 does not fit a byte and is skipped; cut to 8 bits it would have become 44. Code 39
    // gives quoteright although the font has no such glyph, so code_to_glyph is not limited to
    // names with a charstring.
    const Case cases[] = {
        {"StandardEncoding", "/Encoding StandardEncoding def\n", {}, {{65, "A"}, {39, "quoteright"}, {96, "quoteleft"}, {1, ""}}},
        {"an array", "/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\ndup 65 /A put\ndup 300 /x put\n"
                     "dup 66 /B put\nreadonly def\n",
         {{65, "A"}, {66, "B"}}, {{65, "A"}, {66, "B"}, {67, ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Type1Program program = with_glyphs();
        program.encoding = c.encoding;
        auto font = parse(program.pfa());
        ASSERT_TRUE(font.ok());
        EXPECT_EQ(font.value().encoding, c.expected);
        for (const auto& [code, name] : c.codes)
            EXPECT_EQ(font.value().code_to_glyph[code], name) << int(code);
    }
}

TEST(ParseType1, PrivateValues) {
    struct Case {
        const char* name;
        std::string private_text;
        std::vector<std::pair<double, double>> blue_values;
        std::vector<std::pair<double, double>> other_blues;
        double std_hw, std_vw, blue_scale, blue_shift, blue_fuzz;
    };
    // Numbers are paired in order once words are skipped: -15 0 abc 500 515 700 gives (-15, 0) and
    // (500, 515), and the lone 700 is dropped. StdVW takes the first number of its array, 85 of
    // [85 90]. Reading stops at an exponent, so 3.9625e-2 comes out as 3.9625, while 1.2.3 is
    // rejected whole and leaves the default 7.
    const Case cases[] = {
        {"defaults", "", {}, {}, 0, 0, 0.039625, 7, 1},
        {"zones and values",
         "/BlueValues [-15 0 500 515] def\n/OtherBlues [-250 -240] def\n/StdHW [31] def\n/StdVW [85 90] def\n"
         "/BlueScale 0.04 def\n/BlueShift 6 def\n/BlueFuzz 0 def\n",
         {{-15, 0}, {500, 515}}, {{-250, -240}}, 31, 85, 0.04, 6, 0},
        {"an odd last number is dropped, a word passed over", "/BlueValues [-15 0 abc 500 515 700] def\n",
         {{-15, 0}, {500, 515}}, {}, 0, 0, 0.039625, 7, 1},
        {"no exponent", "/BlueScale 3.9625e-2 def\n", {}, {}, 0, 0, 3.9625, 7, 1},
        {"an unreadable value keeps the default", "/BlueScale x def /BlueShift 1.2.3 def /StdHW [] def\n", {}, {},
         0, 0, 0.039625, 7, 1},
        {"signs and brackets against numbers", "/BlueValues[+5 -0.5]def /BlueFuzz -2 def\n", {{5, -0.5}}, {}, 0, 0,
         0.039625, 7, -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Type1Program program = with_glyphs();
        program.private_extra = c.private_text;
        auto font = parse(program.pfa());
        ASSERT_TRUE(font.ok());
        const Type1Font& f = font.value();
        EXPECT_EQ(f.blue_values, c.blue_values);
        EXPECT_EQ(f.other_blues, c.other_blues);
        // Doubles are compared exactly from here on, so the parser has to arrive at the very value
        // the compiler gives a literal such as 0.04.
        EXPECT_EQ(f.std_hw, c.std_hw);
        EXPECT_EQ(f.std_vw, c.std_vw);
        EXPECT_EQ(f.blue_scale, c.blue_scale);
        EXPECT_EQ(f.blue_shift, c.blue_shift);
        EXPECT_EQ(f.blue_fuzz, c.blue_fuzz);
    }
}

TEST(ParseType1, GlyphNamesAndTheirCharacters) {
    // A name that occurs twice keeps its first place in glyph_names but takes the later
    // charstring, so A stays second with a width of 700.
    Type1Program program;
    program.glyphs.push_back({"uni0041", charstring("0 500 hsbw endchar")});
    program.glyphs.push_back({"A", charstring("0 600 hsbw endchar")});
    program.glyphs.push_back({"zz.private", charstring("0 600 hsbw endchar")});
    program.glyphs.push_back({"", charstring("0 600 hsbw endchar")});
    program.glyphs.push_back({"A", charstring("0 700 hsbw endchar")});  // replaces the first A
    auto font = parse(program.pfa());
    ASSERT_TRUE(font.ok());
    const Type1Font& f = font.value();
    EXPECT_EQ(f.glyph_names, (std::vector<std::string>{"uni0041", "A", "zz.private"}));
    EXPECT_EQ(f.charstrings.find("A")->second, bytes(charstring("0 700 hsbw endchar")));
    // uni0041 and A both stand for U+0041, and the one that comes first in the font wins the
    // lookup by character. zz.private maps to no character, which leaves two entries in
    // glyph_to_unicode.
    EXPECT_EQ(f.unicode_to_glyph.at(U'A'), "uni0041");
    EXPECT_EQ(f.glyph_to_unicode.size(), 2u);
    EXPECT_EQ(f.glyph_to_unicode.find("A")->second, U'A');
    // Parsing adds no overrides; an entry put in afterwards takes precedence over the width in the
    // charstring.
    EXPECT_TRUE(f.advance_overrides.empty());
}

// A private section that stops in the middle of a glyph is not an error: the subroutine and the
// glyph that were complete before the cut are kept.
TEST(ParseType1, CutOffProgramsEndTheScan) {
    Type1Program program = with_glyphs();
    program.subrs = {{0, charstring("return")}};
    std::string text = program.private_text();
    // Cut inside the program of B: A stays, B is lost.
    const std::size_t cut = text.find("/B ") + 12;
    // The text is cut first and encrypted afterwards, so each remaining byte decrypts correctly
    // and the data simply ends inside B's charstring.
    const std::string cut_program = program.clear_text() + test::type1_encrypt(text.substr(0, cut), 55665, "a123");
    auto font = parse(cut_program);
    ASSERT_TRUE(font.ok());
    EXPECT_EQ(font.value().glyph_names, (std::vector<std::string>{"A"}));
    EXPECT_EQ(font.value().subrs.size(), 1u);
}

}  // namespace type1_font_test
}  // namespace zarn::font
