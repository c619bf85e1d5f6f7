/*
 * Checks how a character is turned into a glyph outline and an advance when the document's own
 * font may lack it. Two table tests pin the mapping from font names to built-in fallback faces.
 * The fixture then builds one cache holding fonts of several kinds plus a broken one, and its
 * tests query that cache by font name and character. Lookups go from the document's font to the
 * face its name suggests, then to a face for the character's block and finally to a last-resort
 * serif or sans. A lookup that finds nothing is reported through the cache's diagnostics sink, if
 * one is set.
 */
#include "render/src/glyph_lookup.h"

#include "core/src/diagnostics.h"
#include "font/src/ttf/truetype_outline.h"
#include "font/src/type1/type1_glyphs.h"
#include "render/tests/support/font_assets.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zarn::render {
namespace glyph_lookup_test {

using core::FontProgramKind;
using test::font_asset;

// The table pins the precedence between matching rules, so a change to one keyword can move
// several rows. Family outranks style: "Courier-BoldOblique" is plain Mono, and "cmbsy10" is math
// although it also starts with "cmb" like "cmbx12". Names that match no rule give None, which lets
// the lookup go on to later steps of the chain.
TEST(GlyphLookupNames, FaceForFontName) {
    struct Case {
        const char* name;
        FallbackFace face;
    };
    const Case cases[] = {
        {"Times-Roman", FallbackFace::SerifRegular},
        {"Times-Italic", FallbackFace::SerifItalic},
        {"ABCDEF+Times-Bold", FallbackFace::SerifBold},
        {"abcdef+Times-Bold", FallbackFace::None},  // a lower-case tag is not stripped
        {"TimesNewRomanPS-BoldItalicMT", FallbackFace::SerifBoldItalic},
        {"Georgia-LightIt", FallbackFace::SerifRegular},  // ends with "it", not "-it" or "boldit"
        {"Garamond-It", FallbackFace::SerifItalic},
        {"Palatino-BoldIt", FallbackFace::SerifBoldItalic},
        {"Helvetica-Oblique", FallbackFace::SansItalic},
        {"Helvetica-BoldOblique", FallbackFace::SansBoldItalic},
        {"Arial-ItalicMT", FallbackFace::SansItalic},
        {"ArialMT", FallbackFace::SansRegular},
        {"LMSans10-Bold", FallbackFace::SansBold},
        {"cmssbx10", FallbackFace::SansRegular},  // no "bold" in the name
        {"Courier-BoldOblique", FallbackFace::Mono},
        {"CMU Serif Italic", FallbackFace::TexRoman},
        {"LMRoman10-BoldItalic", FallbackFace::TexRomanItalic},
        {"cmti10", FallbackFace::TexRomanItalic},
        {"cmbx12", FallbackFace::TexRoman},
        {"cmbsy10", FallbackFace::TexMath},
        {"cmrmathematical", FallbackFace::TexMath},
        {"Cambria Math", FallbackFace::TexMath},
        {"Cambria", FallbackFace::None},
        {"MathematicalPi-One", FallbackFace::TexMath},
        {"XITSMath", FallbackFace::TexMath},
        {"Amiri-Bold", FallbackFace::ArabicBold},
        {"NotoNaskhArabic-Black", FallbackFace::ArabicBold},
        {"Scheherazade", FallbackFace::ArabicRegular},
        {"Symbol", FallbackFace::None},
        {"ZapfDingbats", FallbackFace::None},
        {"DejaVuSans", FallbackFace::None},
        {"", FallbackFace::None},
    };
    for (const Case& c : cases) {
        // Adds the font name to a failure message, since all rows share the one expectation below.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fallback_face_for_font_name(c.name), c.face);
    }
}

// The last-resort choice has to yield a face for any name, so the rows here expect a serif or a
// sans and not None. "Cambria" shows the difference: the name table above gives None for it, while
// this function picks the serif. Matching ignores case, as "MyROMANFont" shows, and names without
// a serif keyword, including the empty one, end up sans.
TEST(GlyphLookupNames, SerifOrSans) {
    struct Case {
        const char* name;
        FallbackFace face;
    };
    const Case cases[] = {
        {"Cambria", FallbackFace::SerifRegular},
        {"sans-serif", FallbackFace::SerifRegular},  // it contains "serif"
        {"NimbusSans", FallbackFace::SerifRegular},  // it contains "nimbus"
        {"ABCDEF+CenturySchoolbook", FallbackFace::SerifRegular},
        {"MyROMANFont", FallbackFace::SerifRegular},
        {"Baskerville", FallbackFace::SansRegular},
        {"Symbol", FallbackFace::SansRegular},
        {"", FallbackFace::SansRegular},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(serif_or_sans_fallback(c.name), c.face);
    }
}

// Each test gets a freshly built cache, so memoised outlines, reported characters and an attached
// sink do not leak from one test to the next.
class GlyphLookupChain : public ::testing::Test {
protected:
    GlyphLookupChain() {
        core::FontAsset broken = font_asset("Helvetica", FontProgramKind::TrueType, test::liberation_subset);
        // Cutting the program to 40 bytes leaves too little of the font to parse. The name
        // "Helvetica" is still known to the document, so a lookup under it has to fall through to
        // the face for that name instead of failing.
        broken.program.resize(40);
        // Font names double as lookup keys in the tests. The Type 3 asset is the exception: it
        // describes one glyph, with the font name and character packed into its name, and is
        // looked up as "F3" with 'A'.
        cache = build_font_cache(
            std::vector<core::FontAsset>{
                test::type3_asset("type3:F3:U+0041", test::triangle_outline(10)),
                font_asset("TT", FontProgramKind::TrueType, test::liberation_subset),
                font_asset("CFF", FontProgramKind::Cff, test::lmroman_cff),
                font_asset("T1", FontProgramKind::Type1, test::nimbus_sans_type1),
                broken,
            },
            faces);
    }

    // The outline the face draws `ch` with, to compare the chain's result to.
    font::GlyphOutline face_outline(FallbackFace face, char32_t ch) const {
        // The expectation is non-fatal because gtest's ASSERT macros cannot be used in a function
        // that returns a value. If the face lacks the glyph, an empty outline is returned and the
        // caller's comparison goes on without dereferencing an empty optional.
        auto outline = fallback_face_glyph_outline(*faces, face, ch);
        EXPECT_TRUE(outline.has_value());
        return outline.value_or(font::GlyphOutline{});
    }

    // Declared before the cache, and set by its initializer before the constructor body runs,
    // because the body passes it to build_font_cache. Tests also read it directly to get the
    // expected outlines.
    std::shared_ptr<const FallbackFonts> faces = shared_fallback_fonts();
    FontCache cache;
};

// Each font format has its own way from character to glyph, so each is compared with a result
// obtained independently: the source triangle for Type 3, glyph index 36 for TrueType, a known
// bounding box for CFF and the glyph name "A" for Type 1. Equality with these also shows that no
// fallback face stepped in.
TEST_F(GlyphLookupChain, DocumentFontsFirst) {
    const SharedOutline type3 = glyph_outline_for_char(cache, "F3", U'A');
    ASSERT_NE(type3, nullptr);
    EXPECT_EQ(type3->contours, test::triangle_outline(10).contours);

    const SharedOutline truetype = glyph_outline_for_char(cache, "TT", U'A');
    ASSERT_NE(truetype, nullptr);
    EXPECT_EQ(*truetype, font::truetype_glyph_outline(cache.truetype_fonts.at("TT"), 36));

    const SharedOutline cff = glyph_outline_for_char(cache, "CFF", U'a');
    ASSERT_NE(cff, nullptr);
    EXPECT_EQ(cff->bbox, (font::GlyphBox{32, -11, 483, 448}));

    const SharedOutline type1 = glyph_outline_for_char(cache, "T1", U'A');
    ASSERT_NE(type1, nullptr);
    EXPECT_EQ(*type1, font::type1_glyph_outline(cache.type1_fonts.at("T1"), "A"));

    // Repeated lookups share the memoised outline.
    EXPECT_EQ(glyph_outline_for_char(cache, "TT", U'A'), truetype);
}

// A face's glyph comes in the font units of the name it stands in for:
// the text drawing scales a run's glyphs by that font's units per em, so a
// glyph kept in the face's own units (1000 for Latin Modern and Noto Sans
// Arabic, 2048 for Liberation) was drawn at half or twice its size.
TEST_F(GlyphLookupChain, FacesByNameBlockAndLastResort) {
    struct Case {
        const char* label;
        const char* font;
        char32_t ch;
        FallbackFace face;
        // Multiplying a face coordinate by this gives the coordinate the lookup should return. It
        // is 1 where both sides use the same units, as for the CFF font and the math face, both of
        // 1000 units.
        double units;  // the name's units per em over the face's
    };
    // A Liberation coordinate of 1024 becomes 500 in a font of 1000 units.
    const double to_1000 = 1000.0 / 2048;  // a Liberation glyph for a font of 1000 units
    // Names without a parsed font, such as "Nowhere", are drawn in 2048 units, so a math face
    // coordinate of 500 becomes 1024.
    const double to_2048 = 2048.0 / 1000;  // a 1000-unit face's glyph for a name drawn in 2048
    const Case cases[] = {
        {"document font lacks B: last-resort sans", "TT", U'B', FallbackFace::SansRegular, 1},
        {"Type 3 font lacks B", "F3", U'B', FallbackFace::SansRegular, to_1000},
        {"Type 1 code beyond one byte", "T1", U'\u0416', FallbackFace::SansRegular, to_1000},
        {"unparsable program: the name's face", "Helvetica", U'A', FallbackFace::SansRegular, 1},
        {"monospace by name", "Courier-Bold", U'A', FallbackFace::Mono, 1},
        {"serif bold by name", "ABCDEF+Times-Bold", U'A', FallbackFace::SerifBold, 1},
        {"Cambria: last-resort serif", "Cambria", U'A', FallbackFace::SerifRegular, 1},
        {"Greek from the sans face", "Nowhere", U'\u03B1', FallbackFace::SansRegular, 1},
        {"the name's face before the block's", "Times", U'\u03B1', FallbackFace::SerifRegular, 1},
        {"integral from the math face", "Nowhere", U'\u222B', FallbackFace::TexMath, to_2048},
        {"alef from the Arabic face", "Nowhere", U'\u0627', FallbackFace::ArabicRegular, to_2048},
        {"math font by name", "cmsy10", U'\u222B', FallbackFace::TexMath, to_2048},
        {"the math face for a CFF font", "CFF", U'\u222B', FallbackFace::TexMath, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const SharedOutline outline = glyph_outline_for_char(cache, c.font, c.ch);
        ASSERT_NE(outline, nullptr);
        const font::GlyphOutline face = face_outline(c.face, c.ch);
        // The sizes are asserted, not just expected, because the loops index both outlines with
        // the face's counts. A mismatch would otherwise read past the end of the shorter one.
        ASSERT_EQ(outline->contours.size(), face.contours.size());
        for (std::size_t i = 0; i < face.contours.size(); ++i) {
            ASSERT_EQ(outline->contours[i].size(), face.contours[i].size());
            for (std::size_t j = 0; j < face.contours[i].size(); ++j) {
                // The comparison is exact, so scaling must give the same floating-point value as a
                // single multiplication by the ratio. Computing it in another order could differ
                // in the last bit.
                EXPECT_EQ(outline->contours[i][j].x, face.contours[i][j].x * c.units);
                EXPECT_EQ(outline->contours[i][j].y, face.contours[i][j].y * c.units);
                EXPECT_EQ(outline->contours[i][j].on_curve, face.contours[i][j].on_curve);
            }
        }
        // Scaling changes coordinates only; the curve kind has to survive it, or the same points
        // would be drawn as different curves.
        EXPECT_EQ(outline->quadratic, face.quadratic);
        // The yes-or-no query must agree with the outline lookup, including when the glyph comes
        // from a fallback face.
        EXPECT_TRUE(font_cache_has_glyph(cache, c.font, c.ch));
    }
}

// Without a sink, a failed lookup must not mark the character as reported, since nobody received
// the report.
TEST_F(GlyphLookupChain, ExhaustedWithoutASinkReportsNothing) {
    EXPECT_EQ(glyph_outline_for_char(cache, "Nowhere", U'\u4E00'), nullptr);
    EXPECT_FALSE(font_cache_has_glyph(cache, "TT", U' '));  // a blank glyph everywhere
    EXPECT_TRUE(cache.reported_missing.empty());
}

// Six failing lookups give four warnings, because the three for "Nowhere" and U+4E00 count as one.
// Both query functions report, and they share the same record of what has been reported.
TEST_F(GlyphLookupChain, ExhaustedIsReportedOncePerFontAndCharacter) {
    auto collector = std::make_shared<core::DiagnosticsCollector>();
    cache.diagnostics = collector;
    EXPECT_EQ(glyph_outline_for_char(cache, "Nowhere", U'\u4E00'), nullptr);
    EXPECT_EQ(glyph_outline_for_char(cache, "Nowhere", U'\u4E00'), nullptr);
    // Emptying the memo forces the next lookup to walk the chain again, so the missing second
    // warning is due to reported_missing and not to a cached result.
    cache.outline_memo.clear();  // reported stays reported after the memo is emptied
    EXPECT_FALSE(font_cache_has_glyph(cache, "Nowhere", U'\u4E00'));
    EXPECT_FALSE(font_cache_has_glyph(cache, "TT", U' '));         // mapped, but blank
    EXPECT_FALSE(font_cache_has_glyph(cache, "TT", U'\u0380'));    // unassigned, in the Greek block
    EXPECT_FALSE(font_cache_has_glyph(cache, "CFF", U'\U0001F600'));

    const std::vector<core::Warning> warnings = collector->take_warnings();
    struct Expected {
        const char* message;
        core::MissingGlyphDetail detail;
    };
    // Rows follow the order of the first failing lookups. The glyph id tells two causes apart: 3
    // for the space, which the font maps to a blank glyph, and 0 for characters it does not map.
    const Expected expected[] = {
        {"font 'Nowhere' has no glyph for U+4E00 (glyph_id 0); fallback chain exhausted", {"Nowhere", 0x4E00, 0}},
        {"font 'TT' has no glyph for U+0020 (glyph_id 3); fallback chain exhausted", {"TT", 0x20, 3}},
        {"font 'TT' has no glyph for U+0380 (glyph_id 0); fallback chain exhausted", {"TT", 0x380, 0}},
        {"font 'CFF' has no glyph for U+1F600 (glyph_id 0); fallback chain exhausted", {"CFF", 0x1F600, 0}},
    };
    // Asserted so that the loop below cannot index past the expected rows.
    ASSERT_EQ(warnings.size(), std::size(expected));
    for (std::size_t i = 0; i < warnings.size(); ++i) {
        SCOPED_TRACE(expected[i].message);
        EXPECT_EQ(warnings[i].message, expected[i].message);
        EXPECT_EQ(warnings[i].kind, core::WarningKind(core::WarningKindCode::MissingGlyph));
        EXPECT_EQ(warnings[i].level, core::WarningLevel::Warning);
        EXPECT_EQ(warnings[i].location, core::WarningLocation{});
        EXPECT_EQ(warnings[i].missing_glyph, expected[i].detail);
    }
}

// Advances follow their own rule for blank glyphs: a space has no outline to draw but still has a
// width, 569 in "TT". Results are rounded to whole units of the requested font: 1366 × 1000 / 2048
// = 666.99 gives 667 for "F3", and 665 × 2.048 = 1361.92 gives 1362 for the integral. When nothing
// maps the character, the answer is 600.
TEST_F(GlyphLookupChain, Advances) {
    struct Case {
        const char* label;
        const char* font;
        char32_t ch;
        std::uint16_t advance;
    };
    const Case cases[] = {
        {"TrueType hmtx", "TT", U'A', 1366},
        {"TrueType space", "TT", U' ', 569},
        {"CFF", "CFF", U'a', 500},
        {"Type 1 by code", "T1", U'A', 667},
        {"Type 3 falls through to the faces, in its 1000 units", "F3", U'A', 667},
        {"monospace face by name", "Courier", U'A', 1229},
        {"Greek block face", "Nowhere", U'\u03B1', 1184},
        {"math face (665 of its 1000 units) in 2048ths", "Nowhere", U'\u222B', 1362},
        {"last-resort sans space", "Nowhere", U' ', 569},
        {"last-resort serif space", "Cambria", U' ', 512},
        {"document font lacks it: last resort", "TT", U'B', 1366},
        {"mapped by no face", "Nowhere", U'\u4E00', 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(glyph_advance_with_fallback(cache, c.font, c.ch), c.advance);
    }
    // Without faces only the document's fonts answer.
    FontCache bare;
    // A default cache has neither fonts nor faces, so the advance falls to the fixed 600 and the
    // outline to null, without a crash on the absent faces.
    EXPECT_EQ(glyph_advance_with_fallback(bare, "Nowhere", U'A'), 600);
    EXPECT_EQ(glyph_outline_for_char(bare, "Nowhere", U'A'), nullptr);
}

// With CJK faces (here the subset of render/tests/data/fonts for every
// style and script), CJK characters and the characters of CJK font names
// come from them, in the name's font units; what they lack goes on along
// the chain. The tests above have none, as on a machine without them.
TEST_F(GlyphLookupChain, CjkFaces) {
    const FontFileMatch subset{std::string(ZARN_SOURCE_DIR) + "/render/tests/data/fonts/NotoSansCJKjp-subset.otf",
                               0, "Noto Sans CJK JP"};
    // The same file answers whatever style and script are asked for, so the test does not depend
    // on which style or script a name or character selects.
    cache.cjk_faces = std::make_shared<const CjkFaceSet>([&](CjkFaceChoice) { return subset; });
    const CjkFace* face = cache.cjk_faces->face({CjkStyle::Sans, CjkScript::Japanese});
    ASSERT_NE(face, nullptr);
    // The reference outline is in the face's own 1000 units; the expected points below are scaled
    // to 2048.
    const std::optional<font::GlyphOutline> sun = cjk_face_glyph_outline(*face, U'日');
    ASSERT_TRUE(sun.has_value());
    const double to_2048 = 2048.0 / 1000;
    struct Case {
        const char* label;
        const char* font;
    };
    const Case cases[] = {
        {"a CJK font name", "Ryumin-Light"},
        {"a CJK character of another name", "Nowhere"},
        {"a document font without the character", "TT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const SharedOutline outline = glyph_outline_for_char(cache, c.font, U'日');
        ASSERT_NE(outline, nullptr);
        ASSERT_EQ(outline->contours.size(), sun->contours.size());
        // One point is enough to show the scale, and the comparison allows a few units of rounding
        // in the last place.
        EXPECT_DOUBLE_EQ(outline->contours[0][0].x, sun->contours[0][0].x * to_2048);
        EXPECT_DOUBLE_EQ(outline->contours[0][0].y, sun->contours[0][0].y * to_2048);
    }
    // A full-width character is 1000 units wide in the face, and 1000 × 2.048 gives 2048.
    EXPECT_EQ(glyph_advance_with_fallback(cache, "Ryumin-Light", U'日'), 2048);
    EXPECT_EQ(glyph_advance_with_fallback(cache, "Nowhere", U'日'), 2048);
    // A letter the face lacks comes from the last-resort face.
    const SharedOutline letter = glyph_outline_for_char(cache, "Ryumin-Light", U'A');
    // Asserted before the outline is dereferenced on the next line.
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(*letter, face_outline(FallbackFace::SansRegular, U'A'));
    EXPECT_EQ(glyph_advance_with_fallback(cache, "Ryumin-Light", U'A'), 1366);
    // The advances of a document font do not mix in the face's.
    EXPECT_EQ(glyph_advance_with_fallback(cache, "TT", U'日'), 600);
    // An ideograph it lacks is still exhausted.
    EXPECT_EQ(glyph_outline_for_char(cache, "Ryumin-Light", U'月'), nullptr);
    EXPECT_EQ(glyph_advance_with_fallback(cache, "Ryumin-Light", U'月'), 600);
}

}  // namespace glyph_lookup_test
}  // namespace zarn::render
