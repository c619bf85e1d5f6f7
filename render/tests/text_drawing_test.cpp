#include "render/src/text_drawing.h"

#include "render/src/fallback_faces.h"
#include "render/src/font_cache.h"
#include "render/tests/support/font_assets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

namespace zarn::render {
namespace text_drawing_test {

FontCache empty_cache() { return build_font_cache({}, shared_fallback_fonts()); }

double sum(const std::vector<double>& values) { return std::accumulate(values.begin(), values.end(), 0.0); }

// The advances always fill the extent; recorded advances set the
// proportions only when they differ, and only with one per glyph.
TEST(GlyphAdvances, FillTheExtent) {
    FontCache fonts = empty_cache();
    const std::vector<char32_t> four = {U'a', U'b', U'c', U'd'};
    const std::vector<char32_t> three = {U'i', U'm', U'i'};
    const std::vector<double> varied = {10, 12, 10};
    const std::vector<double> near_equal = {10, 10.05, 10};
    const std::vector<double> one = {7};

    AdvanceInput input;
    input.advance_name = "Helvetica";
    input.extent = 120;
    input.unit_scale = 0.01;

    input.characters = three;
    input.char_advances = varied;
    EXPECT_EQ(glyph_advances(fonts, input), (std::vector<double>{37.5, 45, 37.5}));

    // Within 1% of the first: the font's own proportions (i is narrower
    // than m in Liberation Sans).
    input.char_advances = near_equal;
    const std::vector<double> by_font = glyph_advances(fonts, input);
    ASSERT_EQ(by_font.size(), 3u);
    EXPECT_NEAR(sum(by_font), 120, 1e-9);
    EXPECT_LT(by_font[0], by_font[1]);
    EXPECT_DOUBLE_EQ(by_font[0], by_font[2]);

    // One glyph: its recorded advance is the whole extent.
    const std::vector<char32_t> single = {U'x'};
    input.characters = single;
    input.char_advances = one;
    EXPECT_EQ(glyph_advances(fonts, input), (std::vector<double>{120}));

    // Three advances for four characters: not one per glyph, so the fonts
    // decide, for all four.
    input.characters = four;
    input.char_advances = varied;
    const std::vector<double> four_by_font = glyph_advances(fonts, input);
    ASSERT_EQ(four_by_font.size(), 4u);
    EXPECT_NEAR(sum(four_by_font), 120, 1e-9);

    // Codes for three of the four characters: three glyphs, and the fourth
    // character gets no advance.
    const std::vector<std::uint8_t> codes = {1, 2, 3};
    input.char_codes = codes;
    EXPECT_EQ(glyph_advances(fonts, input), (std::vector<double>{37.5, 45, 37.5}));

    input.characters = {};
    input.char_codes.reset();
    input.char_advances.reset();
    EXPECT_TRUE(glyph_advances(fonts, input).empty());
}

TEST(GlyphAdvances, EqualSharesWhenNoAdvanceIsKnown) {
    FontCache fonts = empty_cache();
    const std::vector<char32_t> text = {U'a', U'b', U'c'};
    AdvanceInput input;
    input.characters = text;
    input.advance_name = "default";
    input.extent = 30;
    input.unit_scale = 0;  // every font advance becomes 0
    EXPECT_EQ(glyph_advances(fonts, input), (std::vector<double>{10, 10, 10}));
}

// A page of W × H white pixels and what the text drawing needs around it.
struct TextPage {
    std::uint32_t width;
    std::uint32_t height;
    std::vector<std::uint8_t> pixels;
    PageBuffer page;
    PageGeometry geometry;
    FontCache fonts = empty_cache();
    GlyphBitmapCache bitmaps;

    TextPage(std::uint32_t w, std::uint32_t h, double scale)
        : width(w),
          height(h),
          pixels(std::size_t(w) * h * 3, 255),
          page{pixels, w, h},
          geometry{0, h / scale, scale} {}

    UndrawnGlyphsByFont undrawn;

    void draw(const core::RawSpan& run) {
        TextTarget target{page, geometry, fonts, bitmaps, std::move(undrawn)};
        draw_text_run(run, target);
        undrawn = std::move(target.undrawn);
    }

    // Pixels darker than white inside [x0, x1) × [y0, y1).
    std::size_t inked(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) const {
        std::size_t count = 0;
        for (std::uint32_t y = y0; y < y1 && y < height; ++y)
            for (std::uint32_t x = x0; x < x1 && x < width; ++x)
                count += pixels[(std::size_t(y) * width + x) * 3] < 255 ? 1 : 0;
        return count;
    }

    std::size_t grey(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) const {
        std::size_t count = 0;
        for (std::uint32_t y = y0; y < y1 && y < height; ++y)
            for (std::uint32_t x = x0; x < x1 && x < width; ++x) {
                const std::uint8_t* p = &pixels[(std::size_t(y) * width + x) * 3];
                count += p[0] == 180 && p[1] == 180 && p[2] == 180 ? 1 : 0;
            }
        return count;
    }
};

core::RawSpan span(std::string text, double x0, double y0, double x1, double size, std::string font) {
    core::RawSpan run;
    run.text = std::move(text);
    run.bbox = {x0, y0, x1, y0 + size};  // x_min, y_min, x_max, y_max
    run.font_size = size;
    run.font_name = core::SharedName(std::optional<std::string>(std::move(font)));
    return run;
}

// A non-embedded Helvetica run is drawn from Liberation Sans inside its
// box, above the baseline.
TEST(DrawTextRun, FallbackFaceGlyphsInsideTheBox) {
    TextPage page(200, 60, 1);
    page.draw(span("Hello", 10, 20, 110, 30, "Helvetica"));
    EXPECT_GT(page.inked(10, 0, 110, 40), 300u);
    EXPECT_EQ(page.inked(0, 41, 200, 60), 0u);   // nothing below the baseline
    EXPECT_EQ(page.inked(115, 0, 200, 60), 0u);  // nor past the box
}

// White space of every kind advances without drawing, whatever font it is
// in: a no-break or ideographic space has no ink to find, and must not
// become a grey box (office documents are full of no-break spaces).
TEST(DrawTextRun, WhiteSpaceDrawsNothing) {
    const char* texts[] = {"   ", "\u00A0\u00A0", "\t", "\u2009\u2003\u2007\u202F", "\u3000"};
    for (const char* font : {"Helvetica", "MS-Mincho"}) {
        for (const char* text : texts) {
            SCOPED_TRACE(std::string(font) + " " + text);
            TextPage page(200, 60, 1);
            page.draw(span(text, 10, 20, 110, 30, font));
            EXPECT_EQ(page.inked(0, 0, 200, 60), 0u);
        }
    }
    // Between two ideographs without a face the space only moves the pen:
    // boxes 30 wide and 30 tall standing on the baseline at row 40.
    TextPage page(200, 60, 1);
    page.draw(span("\u4E00\u3000\u4E00", 10, 20, 100, 30, "MS-Mincho"));
    EXPECT_EQ(page.grey(10, 0, 40, 60), 900u);
    EXPECT_EQ(page.grey(40, 0, 70, 60), 0u);
    EXPECT_EQ(page.grey(70, 0, 100, 60), 900u);
}

// Text keeps the opacity it was painted with: a watermark at a quarter
// opacity leaves the text under it readable, and at none draws nothing.
TEST(DrawTextRun, OpacityScalesTheInk) {
    const auto darkest = [](const TextPage& page) {
        std::uint8_t lowest = 255;
        for (std::size_t i = 0; i < page.pixels.size(); i += 3)
            lowest = std::min(lowest, page.pixels[i]);
        return lowest;
    };
    struct Case {
        std::uint8_t alpha;
        std::uint8_t darkest;
    };
    for (const Case& c : {Case{255, 0}, Case{64, 191}, Case{0, 255}}) {
        SCOPED_TRACE(int(c.alpha));
        TextPage page(200, 60, 1);
        core::RawSpan run = span("Hello", 10, 20, 110, 30, "Helvetica");
        run.alpha = c.alpha;
        page.draw(run);
        EXPECT_EQ(darkest(page), c.darkest);
    }
}

// Size 0 or below, and empty text, draw nothing.
TEST(DrawTextRun, NothingToDraw) {
    for (double size : {0.0, -12.0}) {
        TextPage page(100, 40, 1);
        core::RawSpan run = span("Hi", 10, 10, 60, 20, "Helvetica");
        run.font_size = size;
        page.draw(run);
        EXPECT_EQ(page.inked(0, 0, 100, 40), 0u);
    }
    TextPage page(100, 40, 1);
    page.draw(span("", 10, 10, 60, 20, "Helvetica"));
    EXPECT_EQ(page.inked(0, 0, 100, 40), 0u);
}

// A character no face can draw is a grey box standing on the baseline
// where its glyph would stand (inside the run's box, not over the line
// below), one advance wide and the size tall, set only where it meets the
// page.
TEST(DrawTextRun, GreyBoxForACharacterWithoutOutline) {
    TextPage page(100, 60, 1);
    page.draw(span("\u4E00", 10, 40, 30, 12, "MS-Mincho"));
    // The pen is at (10, 20); the box 20 wide and 12 tall above it.
    EXPECT_EQ(page.grey(10, 8, 30, 20), 240u);
    EXPECT_EQ(page.grey(0, 0, 100, 60), 240u);
    // Most of a huge box lies off the page: only its part on the page is set.
    TextPage huge(50, 50, 1);
    huge.draw(span("\u4E00", 40, 40, 1e9, 1e9, "MS-Mincho"));
    EXPECT_EQ(huge.grey(0, 0, 50, 50), 10u * 10u);
}

// A glyph of the document's font without an outline (here the subset's
// space, glyph 3, shown for a character no face has) is blank: it draws
// neither a fallback glyph nor a grey box. A glyph id the font lacks sends
// the character on to the faces, where this one gets its box.
TEST(DrawTextRun, BlankGlyphOfTheDocumentFontDrawsNothing) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::uint16_t> gids;
        std::size_t grey;
    };
    const Case cases[] = {
        {"a glyph id per character", "\u4E00", {3}, 0},
        {"fewer glyph ids than characters", "\u4E00\u4E01", {3}, 0},
        {"a glyph id past the font", "\u4E00", {60000}, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextPage page(100, 60, 1);
        const std::vector<core::FontAsset> assets = {
            test::font_asset("TT", core::FontProgramKind::TrueType, test::liberation_subset)};
        page.fonts = build_font_cache(assets, shared_fallback_fonts());
        core::RawSpan run = span(c.text, 10, 40, 30, 12, "TT");
        core::SpanGlyphs glyphs;
        glyphs.char_gids = c.gids;
        run.glyphs = core::GlyphLists(glyphs);
        page.draw(run);
        EXPECT_EQ(page.grey(0, 0, 100, 60), c.grey);
        EXPECT_EQ(page.inked(0, 0, 100, 60), c.grey);
    }
}

// Runs of one font, size and kind share their glyph bitmaps; another size
// or font has its own.
TEST(DrawTextRun, RunsOfOneSignatureShareBitmaps) {
    TextPage page(300, 80, 1);
    page.draw(span("aa", 10, 20, 50, 20, "Helvetica"));
    const std::uint32_t helvetica = page.bitmaps.signature(RunSignature{"Helvetica", 20.0 / 2048, 0});
    EXPECT_NE(page.bitmaps.find(GlyphBitmapKey{helvetica, U'a', 0, 80, 0}), nullptr);
    page.draw(span("ab", 10, 50, 50, 20, "Helvetica"));
    EXPECT_EQ(page.bitmaps.signature(RunSignature{"Helvetica", 20.0 / 2048, 0}), helvetica);
    EXPECT_NE(page.bitmaps.find(GlyphBitmapKey{helvetica, U'b', 0, 80, 0}), nullptr);
    EXPECT_NE(page.bitmaps.signature(RunSignature{"Helvetica", 21.0 / 2048, 0}), helvetica);
    EXPECT_NE(page.bitmaps.signature(RunSignature{"Times", 20.0 / 2048, 0}), helvetica);
    EXPECT_NE(page.bitmaps.signature(RunSignature{"Helvetica", 20.0 / 2048, 0, true}), helvetica);
}

// A run turned by `rotation` degrees from its origin, boxed as the PDF
// reader boxes it: a column between 45 and 135 degrees either way, a band
// otherwise.
core::RawSpan turned_span(std::string text, double x, double y, double length, double size, double rotation,
                          std::string font) {
    core::RawSpan run = span(std::move(text), x, y, x + length, size, std::move(font));
    run.rotation = rotation;
    const double turn = std::fabs(rotation);
    if (turn > 45 && turn < 135)
        run.bbox = {x - size, y, x, y + length};
    return run;
}

// A full block (U+2588) of a run turned about its origin lies turned on the
// page: a point of the block in the run's own frame is inked where the turn
// puts it, and the points beside the block stay white, wherever a flat run
// would have put them. Its edges are anti-aliased.
TEST(DrawTextRun, TurnedRunsTurnTheirGlyphsAboutTheirOrigin) {
    constexpr double size = 40;
    constexpr double origin_x = 100;
    constexpr double origin_y = 100;
    for (double rotation : {30.0, 135.0, 180.0, -60.0, 250.0}) {
        SCOPED_TRACE(rotation);
        TextPage page(200, 200, 1);
        const std::vector<core::FontAsset> assets = {
            test::font_asset("Mono", core::FontProgramKind::TrueType, test::dejavu_mono_subset)};
        page.fonts = build_font_cache(assets, shared_fallback_fonts());
        page.draw(turned_span("\u2588", origin_x, origin_y, 24, size, rotation, "Mono"));
        const double radians = rotation * std::acos(-1.0) / 180;
        // The pixel of the point (u, v) of the run's frame, in sizes.
        const auto red_at = [&](double u, double v) {
            const double x = origin_x + size * (u * std::cos(radians) - v * std::sin(radians));
            const double y = origin_y + size * (u * std::sin(radians) + v * std::cos(radians));
            const std::size_t column = std::size_t(std::floor(x));
            const std::size_t row = std::size_t(std::floor(200 - y));
            return int(page.pixels[(row * 200 + column) * 3]);
        };
        EXPECT_EQ(red_at(0.3, 0.35), 0);  // inside the block
        EXPECT_EQ(red_at(0.3, 0.05), 0);
        EXPECT_EQ(red_at(-0.3, 0.35), 255);  // behind the origin
        EXPECT_EQ(red_at(0.3, -0.6), 255);   // below the descent
        EXPECT_EQ(red_at(1.0, 0.35), 255);   // past the advance
        EXPECT_EQ(red_at(0.3, 1.1), 255);    // above the ascent
        std::size_t partial = 0;
        for (std::size_t i = 0; i < page.pixels.size(); i += 3)
            partial += page.pixels[i] > 0 && page.pixels[i] < 255 ? 1 : 0;
        EXPECT_GT(partial, 20u);
    }
}

// The pen of a turned run moves along its direction: the last of three
// glyphs sits two advances from the origin along the turn, and the run's
// length is shared out as in a flat run.
TEST(DrawTextRun, TurnedRunsAdvanceAlongTheirDirection) {
    TextPage page(300, 300, 1);
    const std::vector<core::FontAsset> assets = {
        test::font_asset("Mono", core::FontProgramKind::TrueType, test::dejavu_mono_subset)};
    page.fonts = build_font_cache(assets, shared_fallback_fonts());
    // Three blocks over 120 points at 45 degrees: one every 40 points.
    page.draw(turned_span("\u2588 \u2588", 50, 50, 120, 30, 45, "Mono"));
    const double step = 40 / std::sqrt(2.0);
    const auto red_at = [&](double x, double y) {
        return int(page.pixels[(std::size_t(300 - y) * 300 + std::size_t(x)) * 3]);
    };
    // The middle of each block, and the middle of the space between them.
    const double mid_u = 9 / std::sqrt(2.0);
    const double mid_v = 10 / std::sqrt(2.0);
    EXPECT_EQ(red_at(50 + mid_u - mid_v, 50 + mid_u + mid_v), 0);
    EXPECT_EQ(red_at(50 + step + mid_u - mid_v, 50 + step + mid_u + mid_v), 255);
    EXPECT_EQ(red_at(50 + 2 * step + mid_u - mid_v, 50 + 2 * step + mid_u + mid_v), 0);
    // Nothing where a flat run would have drawn its last glyph.
    EXPECT_EQ(page.inked(135, 230, 170, 250), 0u);
}

// Each glyph that no font or face can draw is counted against its font: a
// grey box in the character path, turned or not, a gap where the run has
// codes for fewer characters than it holds. A blank glyph of the document's
// font is not counted.
TEST(DrawTextRun, CountsTheGlyphsNoFontCanDraw) {
    TextPage page(200, 200, 1);
    page.draw(span("\u4E00 \u4E01", 10, 150, 60, 12, "MS-Mincho"));
    page.draw(turned_span("\u4E00", 100, 100, 20, 12, 30, "MS-Mincho"));
    core::RawSpan coded = span("\u4E00\u4E01", 10, 50, 40, 12, "SimSun");
    core::SpanGlyphs one_code;
    one_code.char_codes = std::vector<std::uint8_t>{0x41};
    coded.glyphs = core::GlyphLists(one_code);
    page.draw(coded);
    page.draw(span("Hi", 10, 20, 30, 12, "Helvetica"));

    const std::vector<core::FontAsset> assets = {
        test::font_asset("TT", core::FontProgramKind::TrueType, test::liberation_subset)};
    page.fonts = build_font_cache(assets, shared_fallback_fonts());
    core::RawSpan blank = span("\u4E00", 120, 40, 140, 12, "TT");
    core::SpanGlyphs space_glyph;
    space_glyph.char_gids = std::vector<std::uint16_t>{3};
    blank.glyphs = core::GlyphLists(space_glyph);
    page.draw(blank);

    const UndrawnGlyphsByFont expected = {{"MS-Mincho", UndrawnGlyphs{3, 0}}, {"SimSun", UndrawnGlyphs{0, 1}}};
    ASSERT_EQ(page.undrawn.size(), expected.size());
    for (const auto& [font, glyphs] : expected) {
        SCOPED_TRACE(font);
        ASSERT_TRUE(page.undrawn.count(font));
        EXPECT_EQ(page.undrawn.at(font).boxes, glyphs.boxes);
        EXPECT_EQ(page.undrawn.at(font).gaps, glyphs.gaps);
    }
    // The turned box is grey like the others.
    EXPECT_GT(page.grey(95, 80, 130, 120), 50u);
}

TEST(UndrawnGlyphWarnings, OneSentencePerFont) {
    const UndrawnGlyphsByFont undrawn = {{"F12", UndrawnGlyphs{37, 0}},
                                         {"Mincho", UndrawnGlyphs{1, 0}},
                                         {"SimSun", UndrawnGlyphs{0, 2}},
                                         {"Symbol", UndrawnGlyphs{3, 1}},
                                         {"Unused", UndrawnGlyphs{0, 0}}};
    EXPECT_EQ(undrawn_glyph_warnings(undrawn),
              (std::vector<std::string>{
                  "font 'F12' has no outline for 37 glyphs; they are drawn as grey boxes",
                  "font 'Mincho' has no outline for 1 glyph; it is drawn as a grey box",
                  "font 'SimSun' has no outline for 2 glyphs; they are left blank",
                  "font 'Symbol' has no outline for 4 glyphs; 3 are drawn as grey boxes and 1 left blank",
              }));
    EXPECT_TRUE(undrawn_glyph_warnings({}).empty());
}

}  // namespace text_drawing_test
}  // namespace zarn::render
