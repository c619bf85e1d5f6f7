// The text PDF fonts take from their embedded programs: each program kind's
// own encoding, the character of each glyph id, and the ToUnicode map built
// from those characters.
#include "font/src/cff/font_file3.h"
#include "font/src/program_text.h"
#include "font/src/tounicode.h"
#include "font/tests/sfnt_builder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zarn::font {
namespace program_text_test {

using test::Bytes;

Bytes read_fixture(const std::string& path) {
    std::ifstream in(std::string(ZARN_SOURCE_DIR) + "/font/tests/data/" + path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A bare CFF program inside an OpenType font with CFF outlines.
Bytes opentype_of(const Bytes& cff) {
    return test::SfntBuilder(0x4F54544F).table("head", test::head_table(1000)).table("CFF ", cff).bytes();
}

// A TrueType program of two glyphs whose symbol (3,0) cmap puts glyph 1 at
// 0xF041 and whose 'post' names it "Aring".
Bytes symbol_truetype() {
    Bytes post = test::post_format2({0, 258}, {"Aring"});
    Bytes cmap = test::cmap_table({{3, 0, test::cmap_format4({{0xF041, 0xF041, 1 - 0xF041}})}});
    return test::truetype_program({{}, {}}, cmap, {{"post", post}});
}

std::string text_of(const ToUnicodeMap& map, std::string_view code) {
    std::string out;
    tounicode_append(map, code, out);
    return out;
}

TEST(ProgramText, EachProgramKindGivesItsOwnEncoding) {
    const Bytes cff = read_fixture("cff/lmroman10-regular.cff");
    const Bytes opentype = opentype_of(cff);
    const Bytes type1 = read_fixture("type1/lmr10_subset.pfb");
    const Bytes truetype = symbol_truetype();
    struct Case {
        const char* name;
        const Bytes& program;
        ProgramKind kind;
        std::uint8_t code;
        std::optional<std::string> glyph;  // none: the code is not in the pairs
    };
    const Case cases[] = {
        {"a bare CFF program's standard encoding", cff, ProgramKind::FontFile3, 'A', "A"},
        {"the same inside OpenType", opentype, ProgramKind::FontFile3, 'a', "a"},
        {"a Type 1 program", type1, ProgramKind::FontFile, 'A', "A"},
        {"a symbolic TrueType program at 0xF000 + code", truetype, ProgramKind::FontFile2, 0x41, "Aring"},
        {"a program read as the wrong kind", cff, ProgramKind::FontFile2, 'A', std::nullopt},
        {"no program kind", cff, ProgramKind::None, 'A', std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto pairs = program_code_names(c.program, c.kind);
        std::optional<std::string> glyph;
        for (const auto& pair : pairs.value_or(std::vector<CodeGlyphName>{}))
            if (pair.code == c.code)
                glyph = pair.name;
        EXPECT_EQ(glyph, c.glyph);
    }
}

TEST(ProgramText, GlyphCharactersComeFromNamesOrTheCmap) {
    const Bytes cff = read_fixture("cff/lmroman10-regular.cff");
    // .notdef, A, a, f, i, one, period, f_i, eacute, emdash, Lslash
    const std::vector<char32_t> latin_modern = {0,   U'A', U'a', U'f',    U'i',   U'1',
                                                U'.', 0xFB01, 0xE9, 0x2014, 0x141};
    EXPECT_EQ(program_glyph_characters(cff, ProgramKind::FontFile3), latin_modern);
    EXPECT_EQ(program_glyph_characters(opentype_of(cff), ProgramKind::FontFile3), latin_modern);
    // A CID-keyed program names no glyph.
    EXPECT_TRUE(program_glyph_characters(read_fixture("cff/notosanscjk.cff"), ProgramKind::FontFile3).empty());
    EXPECT_TRUE(program_glyph_characters(read_fixture("type1/nimbus_sans_subset.pfa"), ProgramKind::FontFile).empty());
    std::vector<char32_t> truetype = program_glyph_characters(symbol_truetype(), ProgramKind::FontFile2);
    ASSERT_EQ(truetype.size(), 2u);
    EXPECT_EQ(truetype[1], U'\u00C5');
}

TEST(ProgramText, GlyphIdMapSpellsLigaturesAndSkipsUnknownGlyphs) {
    EXPECT_FALSE(glyph_id_tounicode({}).has_value());
    EXPECT_FALSE(glyph_id_tounicode(std::vector<char32_t>{0, 0}).has_value());
    std::vector<char32_t> characters(0x102, 0);
    characters[1] = U'A';
    characters[2] = 0xFB01;
    characters[0x101] = 0x3042;
    auto map = glyph_id_tounicode(characters);
    ASSERT_TRUE(map.has_value());
    EXPECT_EQ(map->exact.size(), 3u);
    EXPECT_EQ(text_of(*map, std::string("\x00\x01", 2)), "A");
    EXPECT_EQ(text_of(*map, std::string("\x00\x02", 2)), "fi");
    EXPECT_EQ(text_of(*map, std::string("\x01\x01", 2)), "\u3042");
    EXPECT_EQ(text_of(*map, std::string("\x00\x03", 2)), "");
}

TEST(FontFile3, OpenTypeProgramsGiveTheirCffTable) {
    const Bytes cff = read_fixture("cff/lmroman10-regular.cff");
    const Bytes opentype = opentype_of(cff);
    auto inner = font_file3_cff(opentype);
    EXPECT_EQ(Bytes(inner.begin(), inner.end()), cff);
    EXPECT_EQ(font_file3_cff(cff).size(), cff.size());
    // An OpenType font without a CFF table has nothing to parse.
    const Bytes empty = test::SfntBuilder(0x4F54544F).table("head", test::head_table(1000)).bytes();
    EXPECT_TRUE(font_file3_cff(empty).empty());
    EXPECT_FALSE(parse_font_file3(empty).ok());
    ASSERT_TRUE(parse_font_file3(opentype).ok());
    EXPECT_EQ(parse_font_file3(opentype).value().num_glyphs, 11u);
}

}  // namespace program_text_test
}  // namespace zarn::font
