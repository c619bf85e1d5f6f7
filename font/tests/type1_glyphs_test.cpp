/*
 * Checks what the glyph functions return for a parsed Type 1 font: outlines, advances by code or
 * by name, and hint parameters. The first tests build their fonts in memory, and font_of takes
 * them through the same parser that reads real files. The subset tests then load font files from
 * the test data and compare them with a table of reference values and with numbers written out
 * here.
 */
#include "font/src/type1/type1_glyphs.h"

#include "font/tests/data/type1/type1_subsets_expected.h"
#include "font/tests/type1_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zarn::font {
namespace type1_glyphs_test {

using test::charstring;
using test::Type1Program;

Type1Font font_of(const Type1Program& program) {
    const std::string text = program.pfa();
    auto font = parse_type1(std::vector<std::uint8_t>(text.begin(), text.end()));
    // ASSERT_TRUE returns without a value and so cannot be used in a function that returns one;
    // EXPECT_TRUE records the failure instead.
    EXPECT_TRUE(font.ok());
    return std::move(font).value();
}

// A base letter, an accent and accented letters built from them.
Type1Program accented_program() {
    Type1Program program;
    // The side bearing of 20 is the starting x, so the points are (20, 0), (520, 0) and (270,
    // 700).
    program.glyphs.push_back({"A", charstring("20 600 hsbw 0 0 rmoveto 500 0 rlineto -250 700 rlineto closepath endchar")});
    program.glyphs.push_back({"acute", charstring("30 300 hsbw 0 0 rmoveto 100 0 rlineto 0 50 rlineto closepath endchar")});
    // asb 30, adx 200, ady 150; A is code 65, acute 194 in StandardEncoding.
    program.glyphs.push_back({"Aacute", charstring("20 600 hsbw 0 10 hstem 30 200 150 65 194 seac")});
    program.glyphs.push_back({"Abad", charstring("20 600 hsbw 30 200 150 65 1 seac")});  // code 1 has no name
    program.glyphs.push_back({"Amissing", charstring("20 600 hsbw 30 200 150 65 193 seac")});  // grave is absent
    program.glyphs.push_back({"quoteright", charstring("20 600 hsbw 30 200 150 65 194 seac")});  // 39: a seac
    // Code 39 is quoteright in StandardEncoding, and the glyph above defines that as a seac too.
    // Composition goes one level deep, so this glyph must have no outline.
    program.glyphs.push_back({"Achain", charstring("20 600 hsbw 30 200 150 39 194 seac")});  // base is a seac
    return program;
}

TEST(Type1GlyphOutline, AccentedCharactersComposeTheirComponents) {
    const Type1Font font = font_of(accented_program());
    auto outline = type1_glyph_outline(font, "Aacute");
    ASSERT_TRUE(outline);
    ASSERT_EQ(outline->contours.size(), 2u);
    // The base comes first and is not moved, so its contour equals that of A drawn alone.
    EXPECT_EQ(outline->contours[0], type1_glyph_outline(font, "A")->contours[0]);
    // The accent's own drawing starts at its side bearing 30; it moves by
    // adx + sbx - asb = 200 + 20 - 30 and ady = 150.
    const std::vector<OutlinePoint> accent = {{220, 150, true}, {320, 150, true}, {320, 200, true}};
    EXPECT_EQ(outline->contours[1], accent);
    EXPECT_EQ(outline->hstems, (std::vector<StemHint>{{0, 10}}));  // the accented character's own stems
    // The accent spans 220 to 320 and 150 to 200, which lies inside the box of A, so the joint box
    // equals that of A.
    EXPECT_EQ(outline->bbox, (GlyphBox{20, 0, 520, 700}));

    const char* none[] = {"Abad", "Amissing", "Achain", "missing"};
    for (const char* name : none) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(type1_glyph_outline(font, name));
    }
    // The width is that of the accented character's own hsbw, not the accent's 300.
    EXPECT_EQ(type1_glyph_advance_by_name(font, "Aacute"), 600);
}

TEST(Type1GlyphAdvance, WidthsByCodeAndName) {
    Type1Program program;
    program.encoding = "/Encoding 256 array\ndup 65 /A put\ndup 66 /B put\ndup 67 /C put\ndup 68 /D put\n"
                       "dup 69 /E put\ndup 70 /F put\ndup 71 /nothing put\nreadonly def\n";
    program.glyphs.push_back({"A", charstring("50 500 hsbw endchar")});
    program.glyphs.push_back({"B", charstring("0 5009 10 div hsbw endchar")});    // 500.9
    program.glyphs.push_back({"C", charstring("0 -10 hsbw endchar")});
    program.glyphs.push_back({"D", charstring("0 70000 hsbw endchar")});
    program.glyphs.push_back({"E", charstring("0 300 hsbw 1 rlineto endchar")});  // fails after its width
    program.glyphs.push_back({"F", charstring("0 0 hsbw endchar")});
    Type1Font font = font_of(program);
    struct Case {
        std::uint8_t code;
        std::optional<std::uint16_t> advance;
    };
    // Fractions are cut off (500.9 gives 500) and widths above the 16-bit range stop at 65535.
    // Zero and negative widths count as no advance. E has too few operands for rlineto, but its
    // width was already set by hsbw. Code 71 names a glyph the font does not hold, and code 72 has
    // no name at all.
    const Case cases[] = {{65, 500}, {66, 500}, {67, std::nullopt}, {68, 65535},
                          {69, 300}, {70, std::nullopt}, {71, std::nullopt}, {72, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.code));
        EXPECT_EQ(type1_glyph_advance(font, c.code), c.advance);
    }
    // A width and no contour: an advance but no outline.
    EXPECT_FALSE(type1_glyph_outline(font, "A"));
    // The override wins over the 500 in the charstring, whether the glyph is looked up by code or
    // by name.
    font.advance_overrides.emplace("A", 321);
    EXPECT_EQ(type1_glyph_advance(font, 65), 321);
    EXPECT_EQ(type1_glyph_advance_by_name(font, "A"), 321);
}

TEST(Type1GlyphAdvance, StandardEncodingWhenTheFontNamesIt) {
    Type1Program program;  // /Encoding StandardEncoding
    program.glyphs.push_back({"quoteright", charstring("0 222 hsbw endchar")});
    program.glyphs.push_back({"quotesingle", charstring("0 191 hsbw endchar")});
    const Type1Font font = font_of(program);
    // StandardEncoding differs from ASCII here: code 39 is the curly quoteright, and the straight
    // quotesingle sits at 169. The two widths differ, so a mix-up would show.
    EXPECT_EQ(type1_glyph_advance(font, 39), 222);
    EXPECT_EQ(type1_glyph_advance(font, 169), 191);
}

TEST(Type1HintParams, NoneWithoutZonesOrStems) {
    struct Case {
        const char* private_text;
        bool present;
    };
    // BlueValues or a standard stem width is enough to get parameters. OtherBlues and BlueScale
    // alone are not, although both are read.
    const Case cases[] = {{"", false},
                          {"/BlueValues [-15 0] def\n", true},
                          {"/StdVW [80] def\n", true},
                          {"/OtherBlues [-250 -240] def /BlueScale 0.05 def\n", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.private_text);
        Type1Program program;
        program.glyphs.push_back({"A", charstring("50 500 hsbw endchar")});
        program.private_extra = c.private_text;
        auto params = type1_hint_params(font_of(program));
        EXPECT_EQ(params.has_value(), c.present);
    }
    Type1Program program;
    program.glyphs.push_back({"A", charstring("50 500 hsbw endchar")});
    program.private_extra = "/BlueValues [-15 0 500 515] def /OtherBlues [-250 -240] def /StdHW [30] def "
                            "/StdVW [80] def /BlueScale 0.04 def /BlueShift 6 def /BlueFuzz 0 def\n";
    // The numbers all differ from the parser's defaults (0 for the stem widths, 0.039625, 7 and
    // 1), so a value that is not carried over makes the comparison fail.
    PsHintParams expected;
    expected.blue_values = {{-15, 0}, {500, 515}};
    expected.other_blues = {{-250, -240}};
    expected.std_hw = 30;
    expected.std_vw = 80;
    expected.blue_scale = 0.04;
    expected.blue_shift = 6;
    expected.blue_fuzz = 0;
    EXPECT_EQ(type1_hint_params(font_of(program)), expected);
}

std::vector<std::uint8_t> read_subset(const std::string& file) {
    // Binary mode keeps the encrypted bytes free of line-end conversion. A file that cannot be
    // opened gives an empty vector, which parse_type1 then reports as too short.
    std::ifstream in(std::string(ZARN_SOURCE_DIR "/font/tests/data/type1/") + file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Subsets of installed fonts (a URW PFA with hint replacement, a Latin
// Modern PFB, a font with seac and flex), against the .afm advances and
// fontTools' names and control boxes.
TEST(Type1Subsets, AdvancesBoxesAndNamesAgreeWithTheReference) {
    // Groups the table by font file and keeps the table order within a file. That order matters,
    // because the names are compared with glyph_names as a sequence.
    std::map<std::string, std::vector<const test::Type1SubsetGlyph*>> by_file;
    for (const auto& glyph : test::type1_subset_glyphs)
        by_file[glyph.file].push_back(&glyph);
    ASSERT_EQ(by_file.size(), 3u);
    for (const auto& [file, glyphs] : by_file) {
        SCOPED_TRACE(file);
        auto font = parse_type1(read_subset(file));
        ASSERT_TRUE(font.ok()) << font.error().text();
        std::vector<std::string> names;
        for (const auto* glyph : glyphs)
            names.push_back(glyph->name);
        EXPECT_EQ(font.value().glyph_names, names);
        for (const auto* glyph : glyphs) {
            SCOPED_TRACE(glyph->name);
            EXPECT_EQ(type1_glyph_advance_by_name(font.value(), glyph->name), glyph->advance);
            auto outline = type1_glyph_outline(font.value(), glyph->name);
            // A glyph without a box in the table must have no outline either. ASSERT keeps the box
            // from being read below when just one of the two is present.
            ASSERT_EQ(outline.has_value(), glyph->box.has_value());
            if (outline) {
                EXPECT_EQ(outline->bbox, *glyph->box);
            }
        }
    }
}

TEST(Type1Subsets, FontWideValuesAndHints) {
    auto sans = parse_type1(read_subset("nimbus_sans_subset.pfa"));
    ASSERT_TRUE(sans.ok());
    // From the Private dictionary of NimbusSans-Regular.
    EXPECT_EQ(sans.value().std_hw, 81);
    EXPECT_EQ(sans.value().std_vw, 93);
    EXPECT_EQ(sans.value().subrs.size(), 5u);
    EXPECT_EQ(type1_glyph_advance(sans.value(), 'A'), 667);  // StandardEncoding
    // B replaces its hints twice: the three sets of stems add up, and the
    // declared vertical stems (side bearing 79) follow the discovered ones.
    auto b = type1_glyph_outline(sans.value(), "B");
    ASSERT_TRUE(b);
    const std::vector<StemHint> hstem_set = {{0, 82}, {333, 82}, {647, 82}};
    std::vector<StemHint> hstems;
    // The same three stems are declared once at the start and again at both replacements, and
    // repeats are not merged, so nine entries are expected.
    for (int i = 0; i < 3; ++i)
        hstems.insert(hstems.end(), hstem_set.begin(), hstem_set.end());
    EXPECT_EQ(b->hstems, hstems);
    const std::vector<StemHint> declared = {{79, 93}, {530, 93}, {79, 93}, {498, 93}, {79, 93}, {530, 93}};
    // Without at least six stems, the iterator below would point before the start of vstems.
    ASSERT_GE(b->vstems.size(), declared.size());
    // Only the tail is compared, since the number of discovered stems in front of it is left open.
    EXPECT_EQ(std::vector<StemHint>(b->vstems.end() - std::ptrdiff_t(declared.size()), b->vstems.end()), declared);

    auto kerkis = parse_type1(read_subset("kerkis_subset.pfb"));
    ASSERT_TRUE(kerkis.ok());
    // The Euro's flex draws as curves: off-curve points in pairs.
    auto euro = type1_glyph_outline(kerkis.value(), "Euro");
    ASSERT_TRUE(euro);
    std::size_t off = 0;
    for (const auto& contour : euro->contours)
        for (const auto& point : contour)
            off += point.on_curve ? 0 : 1;
    // A cubic curve has two off-curve control points, so an odd total would mean that a curve had
    // lost one.
    EXPECT_EQ(off % 2, 0u);
}

}  // namespace type1_glyphs_test
}  // namespace zarn::font
