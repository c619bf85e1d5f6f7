/*
 * Checks how a parsed CFF font maps characters, names and glyph ids to one another, and which hint
 * values and code-to-name pairs it yields. Programs are described in a CffSpec, written out by
 * build_cff and parsed again before a lookup runs; the encoding tests hand the raw program to
 * cff_program_encoding instead. Fonts with glyph names resolve through charset and strings, while
 * CID-keyed fonts have no names and give nullopt for name lookups.
 */
#include "font/src/cff/cff_lookup.h"

#include "font/src/cff/cff_encoding.h"
#include "font/src/cff/unicode_glyph_names.h"
#include "font/tests/cff_builder.h"

#include <gtest/gtest.h>

namespace zarn::font {
namespace cff_lookup_test {

using test::build_cff;
using test::Bytes;
using test::cff_dict;
using test::CffSpec;
using test::type2;

// A font of `glyphs` glyphs named by the string identifiers `sids` from
// glyph 1 (charset format 0), with `strings` as its String INDEX.
Bytes named_program(std::size_t glyphs, std::vector<std::uint16_t> sids, std::vector<std::string> strings = {}) {
    CffSpec spec;
    spec.charstrings = std::vector<Bytes>(glyphs, type2("endchar"));
    spec.strings = std::move(strings);
    // Glyph 0 is not listed in a charset, so the first identifier belongs to glyph 1. With fewer
    // identifiers than glyphs the program ends inside the charset, which leaves the later glyphs
    // without an identifier.
    Bytes charset = {0};
    for (std::uint16_t sid : sids)
        test::put_be(charset, sid, 2);
    spec.charset = charset;
    return build_cff(spec);
}

CffFont parsed(const Bytes& program) {
    auto font = parse_cff(program);
    EXPECT_TRUE(font.ok());
    return std::move(font.value());
}

CffFont cid_font(std::size_t glyphs) {
    CffSpec spec;
    spec.cid = true;
    spec.fd_array = {{}};
    spec.charstrings = std::vector<Bytes>(glyphs, type2("endchar"));
    // One format byte (0), then one Font DICT index per glyph, hence glyphs + 1. All indexes are
    // 0, the single entry of fd_array.
    spec.fd_select = Bytes(glyphs + 1, 0);
    return parsed(build_cff(spec));
}

TEST(UnicodeGlyphName, Table) {
    struct Case {
        char32_t c;
        std::optional<std::string_view> name;
    };
    // U+03A2 is unassigned inside the Greek block and 0x110000 is one past the last code point;
    // both must miss the table like any character without a name.
    const Case cases[] = {
        {U'A', "A"},           {U'z', "z"},           {0x20, "space"},       {0xB5, "mu"},
        {0x3BC, "mu"},         {0x2044, "fraction"},  {0x2215, "fraction"},  {0x394, "Delta"},
        {0x2206, "Delta"},     {0xFB02, "fl"},        {0x3C2, "sigma1"},     {0x4E00, std::nullopt},
        {0x1F, std::nullopt},  {0x3A2, std::nullopt}, {0x110000, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(unicode_glyph_name(c.c), c.name) << std::hex << std::uint32_t(c.c);
}

TEST(CffLookup, GlyphForChar) {
    // Glyph 1 is "A" (SID 34), glyph 2 "mu" (a string of the font).
    CffFont named = parsed(named_program(3, {34, 391}, {"mu"}));
    // Glyph 65, the code of A, exists among these 70 glyphs. The nullopt expected below shows that
    // a font with names does not fall back to the code point as glyph id, as a CID-keyed font
    // does.
    CffFont without_a = parsed(named_program(70, {35}));
    CffFont cid70 = cid_font(70);
    CffFont cid60 = cid_font(60);
    struct Case {
        const char* name;
        const CffFont& font;
        char32_t c;
        std::optional<std::uint16_t> glyph;
    };
    const Case cases[] = {
        {"named A", named, U'A', 1},
        {"mu by U+00B5", named, 0xB5, 2},
        {"mu by U+03BC", named, 0x3BC, 2},
        {"named font lacking the name", without_a, U'A', std::nullopt},
        {"not in the table", named, 0x4E00, std::nullopt},
        {"CID-keyed: the code point as glyph id", cid70, U'A', 65},
        {"CID-keyed: beyond the glyph count", cid60, U'A', std::nullopt},
        {"CID-keyed: not in the table", cid70, 0x4E00, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cff_glyph_for_char(c.font, c.c), c.glyph) << c.name;
}

// The whole name is tried first, so a.sc finds glyph 2 although its base a is glyph 1. If that
// fails, the part from the period on is dropped and the base is tried. A leading period leaves no
// base: .a finds nothing, while .notdef matches as a whole name.
TEST(CffLookup, GlyphByName) {
    CffFont font = parsed(named_program(4, {66, 391, 35}, {"a.sc"}));  // a, a.sc, B
    CffFont only_a = parsed(named_program(2, {66}));
    CffFont cid = cid_font(3);
    struct Case {
        const char* name;
        const CffFont& font;
        std::string_view glyph_name;
        std::optional<std::uint16_t> glyph;
    };
    const Case cases[] = {
        {"whole name", font, "a.sc", 2},
        {"plain name", font, "B", 3},
        {"suffix falls back to the base", only_a, "a.sc", 1},
        {"leading period", only_a, ".a", std::nullopt},
        {"base missing too", only_a, "x.y", std::nullopt},
        {"no uniXXXX form", font, "uni0061", std::nullopt},
        {".notdef", font, ".notdef", 0},
        {"CID-keyed font has no names", cid, ".notdef", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cff_glyph_by_name(c.font, c.glyph_name), c.glyph) << c.name;
}

TEST(CffLookup, GlyphNameById) {
    // Glyph 3's identifier 500 has no string: it stays unnamed.
    CffFont font = parsed(named_program(5, {34, 391, 500}, {"uni4E00"}));
    CffFont cid = cid_font(3);
    struct Case {
        const char* name;
        const CffFont& font;
        std::uint16_t glyph;
        std::optional<std::string_view> expected;
    };
    const Case cases[] = {
        {"notdef", font, 0, ".notdef"},
        {"standard string", font, 1, "A"},
        {"String INDEX", font, 2, "uni4E00"},
        {"identifier without a string", font, 3, std::nullopt},
        {"past the charset", font, 4, std::nullopt},
        {"past the glyphs", font, 5, std::nullopt},
        {"CID-keyed", cid, 1, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cff_glyph_name(c.font, c.glyph), c.expected) << c.name;
}

TEST(CffLookup, HintParams) {
    struct Case {
        const char* name;
        std::string private_dict;
        std::optional<PsHintParams> params;
    };
    PsHintParams stem_only;
    stem_only.std_vw = 88;
    PsHintParams full;
    // A DICT stores these as differences: -15 15 485 15 adds up to -15, 0, 485, 500, which pair
    // into two zones. In the same way -200 10 becomes (-200, -190).
    full.blue_values = {{-15, 0}, {485, 500}};
    full.other_blues = {{-200, -190}};
    full.std_hw = 30;
    full.blue_scale = 0.05;
    full.blue_shift = 3;
    full.blue_fuzz = 0;
    // A stem width of 0 counts as not given, so the first case yields no parameters at all,
    // whereas a BlueFuzz of 0 is a value that must come through.
    const Case cases[] = {
        {"nothing given", "0 StdHW 0 StdVW", std::nullopt},
        {"StdVW alone", "88 StdVW", stem_only},
        {"everything", "-15 15 485 15 BlueValues -200 10 OtherBlues 30 StdHW r:0.05 BlueScale 3 BlueShift 0 BlueFuzz",
         full},
    };
    for (const Case& c : cases) {
        CffSpec spec;
        spec.private_dict = test::CffPrivateSpec{cff_dict(c.private_dict), {}};
        CffFont font = parsed(build_cff(spec));
        EXPECT_EQ(cff_hint_params(font), c.params) << c.name;
    }

    // A CID-keyed font uses its first Font DICT's Private record only.
    CffSpec cid;
    cid.cid = true;
    // The second record would give parameters, and the FDSelect even assigns glyph 0 to it, so
    // nullopt proves that neither later records nor the FDSelect are consulted.
    cid.fd_array = {test::CffPrivateSpec{cff_dict("0 StdVW"), {}}, test::CffPrivateSpec{cff_dict("88 StdVW"), {}}};
    cid.fd_select = {0, 1};
    EXPECT_EQ(cff_hint_params(parsed(build_cff(cid))), std::nullopt);
}

TEST(CffProgramEncoding, PredefinedAndOwnEncodings) {
    using Pairs = std::vector<CodeGlyphName>;
    struct Case {
        const char* name;
        std::optional<int> encoding_id;
        std::optional<Bytes> encoding;
        std::optional<Pairs> expected;  // the first pairs, or all for an own encoding
    };
    // Glyphs: 1 A, 2 B, 3 a.sc (391), 4 C.
    const std::vector<std::uint16_t> sids = {34, 35, 391, 36};
    // Pairs come out sorted by code. In format 1 a range is a first code and the number of codes
    // after it: 0x7e, 5 stops at 0x7f because glyph 4 is the last. Bit 0x80 of the format byte
    // announces supplements, each a code and a string identifier: 0x41 is reassigned to 36 (C),
    // and 0x01 0x87 is 391, a.sc.
    const Case cases[] = {
        {"format 0", std::nullopt, Bytes{0, 3, 0x42, 0x41, 0x61}, Pairs{{0x41, "B"}, {0x42, "A"}, {0x61, "a.sc"}}},
        {"format 0 cut off", std::nullopt, Bytes{0, 3, 0x42}, Pairs{{0x42, "A"}}},
        {"format 1 ranges", std::nullopt, Bytes{1, 2, 0x41, 1, 0x7e, 5},
         Pairs{{0x41, "A"}, {0x42, "B"}, {0x7e, "a.sc"}, {0x7f, "C"}}},
        {"supplements win", std::nullopt, Bytes{0x80, 2, 0x41, 0x42, 2, 0x41, 0, 36, 0x20, 1, 0x87},
         Pairs{{0x20, "a.sc"}, {0x41, "C"}, {0x42, "B"}}},
        {"later code of format 0 wins", std::nullopt, Bytes{0, 2, 0x41, 0x41}, Pairs{{0x41, "B"}}},
        {"unknown format", std::nullopt, Bytes{5, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        CffSpec spec;
        spec.charstrings = std::vector<Bytes>(5, type2("endchar"));
        spec.strings = {"a.sc"};
        Bytes charset = {0};
        for (std::uint16_t sid : sids)
            test::put_be(charset, sid, 2);
        spec.charset = charset;
        spec.encoding = c.encoding;
        spec.encoding_id = c.encoding_id;
        EXPECT_EQ(cff_program_encoding(build_cff(spec)), c.expected) << c.name;
    }
}

TEST(CffProgramEncoding, StandardExpertAndRefusals) {
    CffSpec spec;
    // Without an Encoding entry the Standard encoding applies. The font has a single glyph, yet
    // all 149 pairs are expected: a predefined encoding is listed whole, whatever glyphs exist.
    auto standard = cff_program_encoding(build_cff(spec));
    ASSERT_TRUE(standard);
    EXPECT_EQ(standard->size(), 149u);
    EXPECT_EQ(standard->front(), (CodeGlyphName{0x20, "space"}));
    EXPECT_EQ(standard->back(), (CodeGlyphName{0xfb, "germandbls"}));
    auto find = [](const std::vector<CodeGlyphName>& pairs, std::uint8_t code) {
        for (const auto& pair : pairs)
            if (pair.code == code)
                return pair.name;
        return std::string();
    };
    EXPECT_EQ(find(*standard, 0x27), "quoteright");
    EXPECT_EQ(find(*standard, 0xae), "fi");

    spec.encoding_id = 1;
    auto expert = cff_program_encoding(build_cff(spec));
    ASSERT_TRUE(expert);
    EXPECT_EQ(expert->size(), 165u);
    EXPECT_EQ(find(*expert, 0x21), "exclamsmall");
    EXPECT_EQ(find(*expert, 0x56), "ff");
    EXPECT_EQ(find(*expert, 0xbc), "onequarter");
    EXPECT_EQ(find(*expert, 0xff), "Ydieresissmall");
    EXPECT_EQ(find(*expert, 0x23), "");

    CffSpec cid;
    cid.cid = true;
    cid.fd_array = {{}};
    cid.fd_select = {0, 0};
    EXPECT_EQ(cff_program_encoding(build_cff(cid)), std::nullopt);
    // Three bytes do not fill the 4-byte header, and the offset 99999 below lies past the end of
    // the program; both must be refused.
    EXPECT_EQ(cff_program_encoding(Bytes{1, 0, 4}), std::nullopt);
    spec.encoding_id = 99999;
    EXPECT_EQ(cff_program_encoding(build_cff(spec)), std::nullopt);
}

}  // namespace cff_lookup_test
}  // namespace zarn::font
