/*
 * Builds font caches from embedded font programs and checks what the lookups answer by character,
 * single-byte code, glyph id and name. Assets go through cache_of, which sorts them by program
 * kind and adds the shared fallback faces; the lookups then pick the document's own program or,
 * for some questions, a fallback. Outline lookups and the character-to-glyph lookup remember their
 * answers in the cache, absent ones included, so they take it as mutable and an earlier call can
 * decide a later one. The last tests fill those memos to their capacity.
 */
#include "render/src/font_cache.h"

#include "font/src/cff/cff_font.h"
#include "font/src/type1/type1_font.h"
#include "font/src/type1/type1_glyphs.h"
#include "font/tests/data/cff/expected_glyphs.h"
#include "font/tests/sfnt_builder.h"
#include "render/src/glyph_lookup.h"
#include "render/tests/support/font_assets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace zarn::render {
namespace font_cache_test {

using core::FontProgramKind;
using test::font_asset;

// The fallback faces are part of the cache, so a character the document's font lacks may still get
// an outline. Tests that want an absent character therefore use private-use code points such as
// U+F0042.
FontCache cache_of(const std::vector<core::FontAsset>& assets) {
    return build_font_cache(assets, shared_fallback_fonts());
}

// The asset with its 'cmap' record renamed, as the TrueType program of a
// CID-keyed font is often embedded: glyphs are reached by id alone.
core::FontAsset without_cmap(core::FontAsset asset) {
    // The asset was passed by value, so the renaming changes this copy and the caller's font stays
    // whole.
    std::vector<std::uint8_t>& bytes = asset.program;
    // The table count is a big-endian 16-bit number at bytes 4 and 5 of the font header.
    const std::size_t tables = std::size_t(bytes.at(4)) << 8 | bytes.at(5);
    for (std::size_t i = 0; i < tables; ++i) {
        // Table records follow the 12-byte header and take 16 bytes each, tag first, so the second
        // tag is at byte 28. The bounds-checked at() throws if the program ends before its
        // directory does.
        std::uint8_t* tag = &bytes.at(12 + 16 * i);
        // The new tag has the same length, so table offsets stay valid and the other tables still
        // load. The parser just finds no table called cmap.
        if (std::string(tag, tag + 4) == "cmap")
            std::copy_n("xmap", 4, tag);
    }
    return asset;
}

TEST(FontCacheType3Names, SplitAtTheLastMarker) {
    struct Case {
        const char* name;
        std::optional<Type3GlyphName> expected;
    };
    // The font part runs up to the last ":U+", so "a:U+b" may hold a marker itself. One extra plus
    // sign is accepted before the digits, but a minus, a space or "0x" is not. U+100000041 has to
    // be caught as an overflow, since its low 32 bits alone are 0x41 and would pass for the letter
    // A.
    const Case cases[] = {
        {"type3:F1:U+0041", Type3GlyphName{"F1", 0x41}},
        {"type3:a:U+b:U+41", Type3GlyphName{"a:U+b", 0x41}},
        {"type3:F1:U++41", Type3GlyphName{"F1", 0x41}},
        {"type3:F1:U+00000000000041", Type3GlyphName{"F1", 0x41}},  // zeros are not an overflow
        {"type3:F1:U+ffFF", Type3GlyphName{"F1", 0xFFFF}},
        {"type3:F1:U+10FFFF", Type3GlyphName{"F1", 0x10FFFF}},
        {"type3::U+41", Type3GlyphName{"", 0x41}},
        {"type3:F1:U+D800", std::nullopt},  // a surrogate
        {"type3:F1:U+110000", std::nullopt},
        {"type3:F1:U+100000041", std::nullopt},  // beyond 32 bits
        {"type3:F1:U+", std::nullopt},
        {"type3:F1:U++", std::nullopt},
        {"type3:F1:U+-41", std::nullopt},
        {"type3:F1:U+4 1", std::nullopt},
        {"type3:F1:U+0x41", std::nullopt},
        {"type3:F1", std::nullopt},
        {"Type3:F1:U+41", std::nullopt},
        {"type3", std::nullopt},
        {"F1:U+41", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse_type3_glyph_name(c.name), c.expected);
    }
}

TEST(FontCacheBuild, Type3GlyphsAreStoredUnderTheirFontPart) {
    // A well-formed name with a program cut to three bytes: the name parses and the outline does
    // not, so the entry must be dropped without harm to the rest.
    core::FontAsset undecodable = test::type3_asset("type3:F1:U+0043", test::triangle_outline(10));
    undecodable.program.resize(3);
    const FontCache cache = cache_of({
        test::type3_asset("type3:F1:U+0041", test::triangle_outline(10)),
        test::type3_asset("type3:F1:U+0041", test::triangle_outline(20)),  // later wins
        test::type3_asset("type3:F1:U+0042", test::triangle_outline(30)),
        test::type3_asset("type3:F1:U+D800", test::triangle_outline(40)),
        undecodable,
    });
    ASSERT_EQ(cache.type3_glyphs.size(), 1u);
    const auto& glyphs = cache.type3_glyphs.at("F1");
    // Five assets leave two glyphs. The second A replaces the first, the surrogate name is refused
    // and the cut program for U+0043 does not decode.
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs.at(U'A')->contours, test::triangle_outline(20).contours);
    EXPECT_EQ(glyphs.at(U'B')->contours, test::triangle_outline(30).contours);
    // The other tests expect 2048 for names that are not cached, so 1000 shows that F1 is known
    // here through its Type 3 glyphs.
    EXPECT_EQ(font_units_per_em(cache, "F1"), 1000);
}

// A Type 3 glyph that comes with its code is found by that code, so two
// codes whose glyphs name one character each draw their own; by character
// the later one is found.
TEST(FontCacheBuild, Type3GlyphsAreFoundByTheirCode) {
    core::FontAsset first = test::type3_asset("type3:F1:U+0041", test::triangle_outline(10));
    first.glyph_names = {{{65, "A"}}};
    core::FontAsset second = test::type3_asset("type3:F1:U+0041", test::triangle_outline(20));
    second.glyph_names = {{{200, "A.alt"}}};
    // Same code and same character as the first glyph but another font, so an index by code that
    // left out the font would mix up the two.
    core::FontAsset other_font = test::type3_asset("type3:F2:U+0041", test::triangle_outline(30));
    other_font.glyph_names = {{{65, "A"}}};
    FontCache cache = cache_of({first, second, other_font});
    struct Case {
        const char* font;
        std::uint8_t code;
        std::optional<double> size;  // the triangle's size, none for no glyph
    };
    // Code 66 is not named by either F1 asset, and F3 does not exist. Both give no glyph instead
    // of one found by character or from a fallback face.
    const Case cases[] = {
        {"F1", 65, 10},
        {"F1", 200, 20},
        {"F2", 65, 30},
        {"F1", 66, std::nullopt},
        {"F3", 65, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.font) + " " + std::to_string(c.code));
        EXPECT_EQ(font_has_named_glyph_for_code(cache, c.font, c.code), c.size.has_value());
        const SharedOutline outline = glyph_outline_by_name(cache, c.font, c.code);
        // This has to stop the test on a mismatch, because the size is read below whenever an
        // outline came back.
        ASSERT_EQ(outline != nullptr, c.size.has_value());
        if (outline) {
            EXPECT_EQ(outline->contours, test::triangle_outline(*c.size).contours);
        }
    }
    // Both F1 glyphs name U+0041. By character the second one wins, although by code 65 the first
    // is still drawn.
    EXPECT_EQ(cache.type3_glyphs.at("F1").at(U'A')->contours, test::triangle_outline(20).contours);
}

TEST(FontCacheBuild, LaterAssetOfTheSameNameReplacesTheEarlier) {
    core::FontAsset first = font_asset("F", FontProgramKind::TrueType, test::liberation_subset);
    first.glyph_names = {{{65, "A"}, {66, "B"}}};
    // If this entry outlived its asset, glyph 36 would advance 700 × 2048 / 1000 = 1433 units at
    // the end of the test.
    first.cid_widths = core::CidWidths{100, {{36, 700}}};
    core::FontAsset second = font_asset("F", FontProgramKind::TrueType, test::dejavu_mono_subset);
    second.glyph_names = {{{67, "C"}, {67, "D"}}};  // a later pair of one code wins
    second.cid_widths = core::CidWidths{300, {}};
    core::FontAsset broken = font_asset("F", FontProgramKind::TrueType, test::liberation_subset);
    broken.program.resize(40);  // does not parse: skipped, the earlier font stays

    FontCache cache = cache_of({first, second, broken});
    // The first asset's program has hinting, so this answer shows that the second took its place
    // and that the broken third did not put the first kind back.
    EXPECT_FALSE(truetype_has_hinting(cache, "F"));  // the DejaVu subset has no hinting programs
    EXPECT_TRUE(font_cache_gid_for_char(cache, "F", U'a').has_value());
    // The whole map is compared: codes 65 and 66 of the first asset must be gone, so names are
    // replaced as a set and not merged.
    const std::unordered_map<std::uint8_t, std::string> codes{{67, "D"}};
    EXPECT_EQ(cache.encoding_names.at("F"), codes);
    // The second asset lists no width for glyph 36, so its default of 300 applies: 614 units after
    // the integer division.
    EXPECT_EQ(glyph_advance_by_gid(cache, "F", 36), 2048 * 300 / 1000);
}

// A whole OpenType font with CFF outlines is read through its 'CFF '
// table, whether the document calls it CFF or TrueType; before, it failed
// to parse and its glyphs came from a fallback face.
TEST(FontCacheBuild, OpenTypeWrappedCffIsTheDocumentsOwnProgram) {
    const char* const opentype = "render/data/fonts/lmroman10-regular.otf";
    for (FontProgramKind kind : {FontProgramKind::Cff, FontProgramKind::TrueType}) {
        SCOPED_TRACE(int(kind));
        FontCache cache = cache_of({font_asset("LM", kind, opentype)});
        // The wrapper is looked into before the font is filed: even when the document says
        // TrueType, the program ends up among the CFF fonts.
        EXPECT_EQ(cache.cff_fonts.size(), 1u);
        EXPECT_TRUE(cache.truetype_fonts.empty());
        const SharedOutline outline = glyph_outline_for_char(cache, "LM", U'A');
        ASSERT_NE(outline, nullptr);
        // CFF outlines are cubic. A quadratic one would mean that the glyph came from a TrueType
        // fallback face.
        EXPECT_FALSE(outline->quadratic);
    }
}

TEST(FontCacheBuild, Type1EncodingIsMergedUnderTheDocumentsNames) {
    core::FontAsset lm = font_asset("LM", FontProgramKind::Type1, test::lmr10_type1);
    // Code 65 is deliberately given the wrong letter, so the test can tell which of the two
    // encodings was used.
    lm.glyph_names = {{{65, "B"}}};
    const core::FontAsset nimbus = font_asset("NS", FontProgramKind::Type1, test::nimbus_sans_type1);
    FontCache cache = cache_of({lm, nimbus});

    const auto& codes = cache.encoding_names.at("LM");
    EXPECT_EQ(codes.at(65), "B");  // the document's name wins
    EXPECT_EQ(codes.at(97), "a");  // codes only the program names are added
    EXPECT_EQ(codes.at(66), "B");
    // A program on StandardEncoding declares no pairs of its own.
    EXPECT_FALSE(cache.encoding_names.contains("NS"));
    // Lookup by code goes through the encoding names. With none stored for this font there is no
    // glyph, even though the program has an A.
    EXPECT_EQ(glyph_outline_by_name(cache, "NS", 65), nullptr);

    const SharedOutline by_code = glyph_outline_by_name(cache, "LM", 65);
    ASSERT_NE(by_code, nullptr);
    // Compares the outline itself: code 65 must draw the B of the program, as the document's name
    // says.
    EXPECT_EQ(*by_code, font::type1_glyph_outline(cache.type1_fonts.at("LM"), "B"));
    EXPECT_EQ(font_units_per_em(cache, "LM"), 1000);
    // Type 1 glyphs are reached by name, so a glyph id gives no advance here.
    EXPECT_EQ(glyph_advance_by_gid(cache, "LM", 1), std::nullopt);
}

TEST(FontCacheAdvances, WidthsScaledToUnitsPerEm) {
    struct Case {
        const char* label;
        FontProgramKind kind;
        const char* fixture;
        double width;
        std::uint32_t default_width;
        std::uint16_t gid;
        std::optional<std::uint16_t> expected;
    };
    // Default widths are unsigned, so −1 turns into 4294967295. It is therefore expected to
    // saturate at 65535, while a negative stored width, kept as a double, becomes 0.
    const std::uint32_t negative_one = std::uint32_t(-1);
    // Widths are in thousandths of an em: 500 becomes 500 × 2048 / 1000 = 1024. The width is
    // rounded before it is scaled, so 499.5 turns into 500 and also gives 1024; scaling first
    // would give 1023. Glyph 3 has no entry and takes the default, 250 giving 512. In the last
    // case a TrueType program is labelled CFF and does not parse, yet its widths are kept and
    // scaled by the fallback face's 2048 units.
    const Case cases[] = {
        {"stored width", FontProgramKind::TrueType, test::liberation_subset, 500, 0, 36, 1024},
        {"rounded half away from zero", FontProgramKind::TrueType, test::liberation_subset, 499.5, 0, 36, 1024},
        {"default for an absent id", FontProgramKind::TrueType, test::liberation_subset, 500, 250, 3, 512},
        {"negative width is 0", FontProgramKind::TrueType, test::liberation_subset, -3, 0, 36, 0},
        {"not a number is 0", FontProgramKind::TrueType, test::liberation_subset,
         std::numeric_limits<double>::quiet_NaN(), 0, 36, 0},
        {"huge width saturates", FontProgramKind::TrueType, test::liberation_subset, 1e12, 0, 36, 65535},
        {"negative default saturates", FontProgramKind::TrueType, test::liberation_subset, 500, negative_one, 3,
         65535},
        {"CFF: 1000 units", FontProgramKind::Cff, test::lmroman_cff, 500, 0, 36, 500},
        {"unparsable: the face's units", FontProgramKind::Cff, test::liberation_subset, 500, 0, 36, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        core::FontAsset asset = font_asset("F", c.kind, c.fixture);
        asset.cid_widths = core::CidWidths{c.default_width, {{36, c.width}}};
        const FontCache cache = cache_of({asset});
        EXPECT_EQ(glyph_advance_by_gid(cache, "F", c.gid), c.expected);
    }
}

TEST(FontCacheAdvances, ProgramAdvancesWithoutWidths) {
    const FontCache cache = cache_of({
        font_asset("TT", FontProgramKind::TrueType, test::liberation_subset),
        font_asset("Mono", FontProgramKind::TrueType, test::dejavu_mono_subset),
        font_asset("CFF", FontProgramKind::Cff, test::lmroman_cff),
        font_asset("T1", FontProgramKind::Type1, test::nimbus_sans_type1),
    });
    EXPECT_EQ(glyph_advance_by_gid(cache, "TT", 36), 1366);
    EXPECT_EQ(glyph_advance_by_gid(cache, "Mono", 4), 1233);  // one long metric serves every glyph
    EXPECT_EQ(glyph_advance_by_gid(cache, "CFF", 1), 750);
    // Glyph 500 lies outside the small subset, so there is no advance rather than a zero one.
    EXPECT_EQ(glyph_advance_by_gid(cache, "CFF", 500), std::nullopt);
    EXPECT_EQ(glyph_advance_by_gid(cache, "T1", 1), std::nullopt);
    // Advances by glyph id do not fall back: an id means something in its own font alone, so an
    // uncached name has no answer.
    EXPECT_EQ(glyph_advance_by_gid(cache, "Helvetica", 36), std::nullopt);
}

TEST(FontCacheLookups, UnitsPerEmAndHinting) {
    const FontCache cache = cache_of({
        font_asset("TT", FontProgramKind::TrueType, test::liberation_subset),
        font_asset("Mono", FontProgramKind::TrueType, test::dejavu_mono_subset),
        font_asset("CFF", FontProgramKind::Cff, test::lmroman_cff),
        font_asset("T1", FontProgramKind::Type1, test::nimbus_sans_type1),
    });
    struct Case {
        const char* name;
        std::uint16_t units_per_em;
        bool hinting;
    };
    // Hinting here is a question about TrueType programs, so the CFF and Type 1 fonts answer false
    // even if they carry hints of their own. A name that is not cached still gets usable units,
    // taken from the face that would stand in for it.
    const Case cases[] = {
        {"TT", 2048, true}, {"Mono", 2048, false}, {"CFF", 1000, false}, {"T1", 1000, false},
        {"Times-Roman", 2048, false},  // not cached: the serif face's units
        {"", 2048, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(font_units_per_em(cache, c.name), c.units_per_em);
        EXPECT_EQ(truetype_has_hinting(cache, c.name), c.hinting);
    }
    // A cache without faces still answers.
    EXPECT_EQ(font_units_per_em(FontCache{}, "Times-Roman"), 1000);
}

TEST(FontCacheLookups, GlyphIdsByCharacterAndByCode) {
    FontCache cache = cache_of({
        font_asset("TT", FontProgramKind::TrueType, test::liberation_subset),
        font_asset("CFF", FontProgramKind::Cff, test::lmroman_cff),
    });
    EXPECT_EQ(font_cache_gid_for_char(cache, "TT", U'A'), 36);
    EXPECT_EQ(font_cache_gid_for_char(cache, "TT", U'A'), 36);  // from the memo
    // The subset has no B. The absent answer is remembered as well, and makes up one of the two
    // memo entries counted below.
    EXPECT_EQ(font_cache_gid_for_char(cache, "TT", U'B'), std::nullopt);
    EXPECT_EQ(font_cache_gid_for_char(cache, "CFF", U'A'), std::nullopt);
    EXPECT_EQ(font_cache_gid_for_char(cache, "Nowhere", U'A'), std::nullopt);
    // Five lookups leave two entries, TT with A and TT with B. The repeated A adds none, and
    // neither do the CFF font and the unknown name.
    EXPECT_EQ(cache.gid_memo.size(), 2u);  // only the TrueType font's answers are kept
    // The subset has Unicode subtables only, none for single-byte codes.
    EXPECT_EQ(truetype_gid_for_byte_code(cache, "TT", 0x41), std::nullopt);
    EXPECT_EQ(truetype_gid_for_byte_code(cache, "CFF", 0x41), std::nullopt);
}

TEST(FontCacheLookups, GlyphIdsBySingleByteCode) {
    using namespace font::test;
    const Bytes triangle = simple_glyph({{{0, 0, true}, {100, 0, true}, {0, 100, true}}}, {0, 0, 100, 100});
    core::FontAsset asset;
    asset.name = "Mac";
    // Glyph 0 is the .notdef glyph, so the mapped one has to be glyph 1. The subtable is platform
    // 1, encoding 0, which is looked up by single-byte codes.
    asset.program = truetype_program({triangle, triangle}, cmap_table({{1, 0, cmap_format0({{0x41, 1}})}}));
    const FontCache cache = cache_of({asset});
    EXPECT_EQ(truetype_gid_for_byte_code(cache, "Mac", 0x41), 1);
    // A format 0 table has a slot for every byte, and unmapped ones hold glyph 0. That has to be
    // reported as no glyph, not as id 0.
    EXPECT_EQ(truetype_gid_for_byte_code(cache, "Mac", 0x42), std::nullopt);
}

TEST(FontCacheLookups, OutlinesByGlyphId) {
    FontCache cache = cache_of({
        font_asset("TT", FontProgramKind::TrueType, test::liberation_subset),
        font_asset("CFF", FontProgramKind::Cff, test::lmroman_cff),
        font_asset("CID", FontProgramKind::Cff, test::cjk_cid_cff),
        without_cmap(font_asset("NoCmap", FontProgramKind::TrueType, test::liberation_subset)),
    });
    const auto a = glyph_outline_by_gid(cache, "TT", 36);
    ASSERT_TRUE(a.has_value());
    EXPECT_FALSE(a->contours.empty());
    // An id needs no character map, so the font with the renamed table gives the same outline as
    // the whole one. The lookup by character on the same font finds nothing.
    const auto no_cmap_a = glyph_outline_by_gid(cache, "NoCmap", 36);
    ASSERT_TRUE(no_cmap_a.has_value());
    EXPECT_EQ(no_cmap_a->contours, a->contours);
    EXPECT_EQ(font_cache_gid_for_char(cache, "NoCmap", U'A'), std::nullopt);
    EXPECT_EQ(glyph_outline_by_gid(cache, "TT", 3), std::nullopt);  // the space is empty
    const auto lm_a = glyph_outline_by_gid(cache, "CFF", 1);
    ASSERT_TRUE(lm_a.has_value());
    EXPECT_EQ(lm_a->bbox, *font::test::lmroman_glyphs[1].box);
    // In a CID-keyed font the id is a CID: CID 34 is glyph 1.
    const auto cid = glyph_outline_by_gid(cache, "CID", 34);
    ASSERT_TRUE(cid.has_value());
    EXPECT_EQ(cid->bbox, *font::test::noto_cjk_glyphs[1].box);
    // Glyph 36 exists in the fallback faces too, but with an unrelated meaning, so an uncached
    // font gives no outline by id.
    EXPECT_EQ(glyph_outline_by_gid(cache, "Helvetica", 36), std::nullopt);
}

TEST(FontCacheLookups, OutlinesByCodeThroughGlyphNames) {
    core::FontAsset lm = font_asset("LM", FontProgramKind::Cff, test::lmroman_cff);
    // Code 0x41 has a plain letter name, 0x42 a ligature name the program holds, and 0x43 a name
    // it lacks. Code 0x44 is left out, so the two ways of finding nothing are both tried.
    lm.glyph_names = {{{0x41, "A"}, {0x42, "f_i"}, {0x43, "nosuch"}}};
    FontCache cache = cache_of({lm});

    const SharedOutline a = glyph_outline_by_name(cache, "LM", 0x41);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->bbox, *font::test::lmroman_glyphs[1].box);
    // Compares the pointers, not the shapes: the second lookup must hand out the same outline
    // object.
    EXPECT_EQ(glyph_outline_by_name(cache, "LM", 0x41), a);  // the memo shares, not copies
    ASSERT_NE(glyph_outline_by_name(cache, "LM", 0x42), nullptr);
    EXPECT_EQ(glyph_outline_by_name(cache, "LM", 0x43), nullptr);
    EXPECT_EQ(glyph_outline_by_name(cache, "LM", 0x44), nullptr);  // no name for the code
    EXPECT_EQ(glyph_outline_by_name(cache, "Other", 0x41), nullptr);
    // The character U+F0041 and the code 0x41 are one memo entry.
    EXPECT_EQ(glyph_outline_for_char(cache, "LM", 0xF0041), a);
}

// Presence, unlike the outline lookups, counts blank glyphs: a span that
// shows the font's space or a zero-width mark uses the font's own glyph.
TEST(FontCacheLookups, GlyphPresenceCountsBlankGlyphs) {
    using namespace font::test;
    const Bytes triangle = simple_glyph({{{0, 0, true}, {100, 0, true}, {0, 100, true}}}, {0, 0, 100, 100});
    core::FontAsset mac;
    mac.name = "Mac";
    // Code 0x42 is mapped, but to glyph 0. An entry like that must count as absent, the same as
    // code 0x43, which has no entry.
    mac.program = truetype_program({triangle, triangle}, cmap_table({{1, 0, cmap_format0({{0x41, 1}, {0x42, 0}})}}));
    core::FontAsset lm = font_asset("LM", FontProgramKind::Cff, test::lmroman_cff);
    // The name .notdef is given to 0x45 on purpose: naming the placeholder glyph does not count as
    // having a glyph for the code.
    lm.glyph_names = {{{0x41, "A"}, {0x43, "nosuch"}, {0x45, ".notdef"}}};
    const FontCache cache = cache_of({
        font_asset("TT", FontProgramKind::TrueType, test::liberation_subset),
        font_asset("CID", FontProgramKind::Cff, test::cjk_cid_cff),
        lm,
        mac,
    });
    const struct {
        const char* font;
        std::uint16_t gid;
        bool present;
    } ids[] = {
        {"TT", 36, true},     {"TT", 3, true},  // the space: no outline, still the font's glyph
        {"TT", 60000, false}, {"CID", 34, true}, {"LM", 1, true}, {"Helvetica", 1, false},
    };
    for (const auto& c : ids)
        EXPECT_EQ(font_has_glyph_id(cache, c.font, c.gid), c.present) << c.font << " " << c.gid;
    // The same glyph 3 that was just reported present has no outline, so the two questions cannot
    // stand in for one another.
    EXPECT_EQ(glyph_outline_by_gid(cache, "TT", 3), std::nullopt);

    const struct {
        const char* font;
        std::uint8_t code;
        bool present;
    } codes[] = {
        {"LM", 0x41, true},  {"LM", 0x43, false},  // a name the program lacks
        {"LM", 0x44, false},                       // no name for the code
        {"LM", 0x45, false},
        {"Mac", 0x41, true}, {"Mac", 0x42, false},  // glyph 0 is .notdef
        {"Mac", 0x43, false}, {"Helvetica", 0x41, false},
    };
    for (const auto& c : codes)
        EXPECT_EQ(font_has_glyph_for_code(cache, c.font, c.code), c.present) << c.font << " " << int(c.code);
}

TEST(FontCacheLookups, CharacterLookupFillsTheCodesEntry) {
    core::FontAsset lm = font_asset("LM", FontProgramKind::Cff, test::lmroman_cff);
    lm.glyph_names = {{{0x42, "f_i"}}};
    FontCache cache = cache_of({lm});
    // No face has U+F0042: the absent result stands for code 0x42 too.
    EXPECT_EQ(glyph_outline_for_char(cache, "LM", 0xF0042), nullptr);
    // The order of the calls matters. Asked first, code 0x42 would find the f_i glyph, as in
    // OutlinesByCodeThroughGlyphNames. Here the character lookup has already stored an absent
    // result under the shared key, and that is returned.
    EXPECT_EQ(glyph_outline_by_name(cache, "LM", 0x42), nullptr);
}

TEST(FontCacheLookups, HintParams) {
    const FontCache cache = cache_of({
        font_asset("CFF", FontProgramKind::Cff, test::lmroman_cff),
        font_asset("T1", FontProgramKind::Type1, test::lmr10_type1),
        font_asset("TT", FontProgramKind::TrueType, test::liberation_subset),
    });
    EXPECT_EQ(font_hint_params(cache, "CFF"), font::test::lmroman_hint_params);
    const auto type1 = font_hint_params(cache, "T1");
    // The values are read through the optional below, so the test must stop here if the Type 1
    // program gave none.
    ASSERT_TRUE(type1.has_value());
    EXPECT_FALSE(type1->blue_values.empty());
    // TrueType fonts have no such parameters, and an unknown name gets none from a fallback face
    // either.
    EXPECT_EQ(font_hint_params(cache, "TT"), std::nullopt);
    EXPECT_EQ(font_hint_params(cache, "Nowhere"), std::nullopt);
}

TEST(FontKeyMemo, EmptiedWholeWhenFull) {
    FontKeyMemo<int> memo;
    // The keys alternate between two font names, and the size below equals the capacity, so the
    // limit counts entries over all fonts together and not for each one.
    for (std::uint32_t key = 0; key < font_memo_capacity; ++key)
        memo.insert(key % 2 ? "odd" : "even", key, int(key));
    EXPECT_EQ(memo.size(), font_memo_capacity);
    // Replacing must be told apart from adding before the memo is emptied; otherwise refreshing
    // one entry of a full memo would throw away all the rest.
    memo.insert("even", 0, 7);  // a key it holds: replaced, nothing dropped
    EXPECT_EQ(memo.size(), font_memo_capacity);
    ASSERT_NE(memo.find("odd", 8191), nullptr);
    EXPECT_EQ(*memo.find("odd", 8191), 8191);

    // The memo is full and this key is new, so everything is dropped first and the new entry goes
    // in afterwards. That is why the size is 1 and not 0.
    memo.insert("new", 1, 42);
    EXPECT_EQ(memo.size(), 1u);
    EXPECT_EQ(memo.find("odd", 8191), nullptr);
    EXPECT_EQ(memo.find("even", 0), nullptr);
    ASSERT_NE(memo.find("new", 1), nullptr);
    EXPECT_EQ(*memo.find("new", 1), 42);
}

TEST(FontCacheMemo, FullOutlineMemoIsEmptiedWithoutChangingResults) {
    FontCache cache = cache_of({font_asset("TT", FontProgramKind::TrueType, test::liberation_subset)});
    // Holding this pointer keeps the outline alive after the memo lets go of it. A later outline
    // therefore cannot take the same address, which the comparison of pointers at the end relies
    // on.
    const SharedOutline first = glyph_outline_for_char(cache, "TT", U'A');
    ASSERT_NE(first, nullptr);
    // 8,191 more distinct characters, none of which any face has.
    for (char32_t ch = 0xF1000; cache.outline_memo.size() < font_memo_capacity; ++ch)
        glyph_outline_for_char(cache, "TT", ch);
    // The memo is full by now, but finding a stored key adds nothing, so it is not emptied.
    EXPECT_EQ(glyph_outline_for_char(cache, "TT", U'A'), first);  // still memoised

    // This character is not in the memo yet, so storing its outline empties the memo and leaves
    // this single entry, as the next line checks.
    EXPECT_EQ(glyph_outline_for_char(cache, "TT", U'\u00C1') != nullptr, true);
    EXPECT_EQ(cache.outline_memo.size(), 1u);
    const SharedOutline again = glyph_outline_for_char(cache, "TT", U'A');
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, first);  // looked up anew
    // The shape is the same though the object is new, so emptying the memo costs a second lookup
    // and does not change what is drawn.
    EXPECT_EQ(*again, *first);
}

}  // namespace font_cache_test
}  // namespace zarn::render
