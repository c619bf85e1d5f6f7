#include "render/src/truetype_hinting.h"

#include "core/src/document/presentation.h"
#include "render/src/fallback_faces.h"
#include "render/src/snap_setting.h"
#include "render/src/text_drawing.h"
#include "render/tests/support/font_assets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace zarn::render {
namespace truetype_hinting_test {

using core::FontProgramKind;
using test::font_asset;

// The Liberation Sans subset holds A (glyph 36, simple, with instructions)
// and Aacute (a composite), and the font's own programs.
constexpr std::uint16_t glyph_a = 36;

FontCache liberation_cache() {
    const core::FontAsset assets[] = {font_asset("F", FontProgramKind::TrueType, test::liberation_subset)};
    return build_font_cache(assets, shared_fallback_fonts());
}

TEST(HintTrueTypeGlyphCached, FitsOnceAndKeepsTheGlyphPerSize) {
    FontCache cache = liberation_cache();
    const font::HintedGlyph* hinted = hint_truetype_glyph_cached(cache, "F", glyph_a, 12);
    ASSERT_NE(hinted, nullptr);
    // The glyph's points, then the four phantom points.
    ASSERT_FALSE(hinted->contour_ends.empty());
    EXPECT_EQ(hinted->points.size(), hinted->contour_ends.back() + 1 + 4);
    // The feet stand on the baseline and the apex on a whole pixel.
    double top = 0;
    for (std::size_t i = 0; i + 4 < hinted->points.size(); ++i) {
        const font::OutlinePoint& p = hinted->points[i];
        top = std::max(top, p.y);
        EXPECT_GE(p.y, -0.01) << "point " << i;
    }
    EXPECT_EQ(top, std::round(top));
    EXPECT_NEAR(top, 1409.0 * 12 / 2048, 1.0);

    EXPECT_EQ(hint_truetype_glyph_cached(cache, "F", glyph_a, 12), hinted);
    EXPECT_EQ(cache.hint_vms.size(), 1u);
    EXPECT_NE(hint_truetype_glyph_cached(cache, "F", glyph_a, 13), nullptr);
    EXPECT_EQ(cache.hint_vms.size(), 2u);
    EXPECT_EQ(cache.hinted_glyphs.size(), 2u);
}

TEST(HintTrueTypeGlyphCached, NoneWhereNothingCanBeFitted) {
    struct Case {
        const char* what;
        const char* font;
        std::uint16_t gid;
        std::uint16_t ppem;
    };
    const Case cases[] = {
        {"a font the cache lacks", "G", glyph_a, 12},
        {"a composite glyph", "F", 136, 12},
        {"an empty glyph", "F", 3, 12},
        {"a glyph id past the font", "F", 60000, 12},
        {"size 0", "F", glyph_a, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FontCache cache = liberation_cache();
        EXPECT_EQ(hint_truetype_glyph_cached(cache, c.font, c.gid, c.ppem), nullptr);
        EXPECT_EQ(cache.hinted_glyphs.size(), 0u);
    }
}

// A font program that fails leaves no machine behind, so that every later
// request tries again rather than using a half-run machine.
TEST(HintTrueTypeGlyphCached, FailingFontProgramIsNotKept) {
    FontCache cache = liberation_cache();
    cache.truetype_fonts.find("F")->second.fpgm = {0x7B};  // no such instruction
    EXPECT_EQ(hint_truetype_glyph_cached(cache, "F", glyph_a, 12), nullptr);
    EXPECT_EQ(cache.hint_vms.size(), 0u);
    EXPECT_EQ(cache.hinted_glyphs.size(), 0u);
}

// A white page of 60 × 60 pixels at 72 dpi with the Liberation subset as
// font "F", and one run drawn on it.
struct FittedPage {
    static constexpr std::uint32_t size = 60;
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(std::size_t(size) * size * 3, 255);
    FontCache fonts = liberation_cache();

    void draw(const core::RawSpan& run) {
        PageBuffer page{pixels, size, size};
        const PageGeometry geometry{0, double(size), 1};
        GlyphBitmapCache bitmaps;
        TextTarget target{page, geometry, fonts, bitmaps};
        draw_text_run(run, target);
    }

    // The darkest value of each row, top to bottom.
    std::vector<int> darkest_per_row() const {
        std::vector<int> rows;
        for (std::size_t y = 0; y < size; ++y) {
            int darkest = 255;
            for (std::size_t x = 0; x < size; ++x)
                darkest = std::min<int>(darkest, pixels[(y * size + x) * 3]);
            rows.push_back(darkest);
        }
        return rows;
    }
};

core::RawSpan run_in_f(std::string text, core::BoundingBox box) {
    core::RawSpan run;
    run.text = std::move(text);
    run.bbox = box;
    run.font_size = 12;
    run.font_name = core::SharedName(std::optional<std::string>("F"));
    return run;
}

// An "A" in a font with hinting programs, on a page snapped to the pixel
// grid, is drawn from the glyph its program fitted: the glyph is kept in the
// cache, and the apex, on a whole pixel, covers most of the top inked row.
// On a page drawn as the outlines lie, the program is not run and the apex,
// at 8.26 pixels, covers a quarter of it.
TEST(DrawTextRun, TrueTypeGlyphsDrawnAsTheirProgramFitsThemOnSnappedPages) {
    struct Case {
        const char* what;
        bool snapped;
        std::vector<std::uint16_t> gids;  // fewer than the characters: the glyph-id path
    };
    const Case cases[] = {
        {"character path, snapped", true, {}},
        {"glyph-id path, snapped", true, {glyph_a}},
        {"character path, as the outline lies", false, {}},
        {"glyph-id path, as the outline lies", false, {glyph_a}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SnapScope snap(c.snapped);
        FittedPage page;
        core::RawSpan run = run_in_f(c.gids.empty() ? "A" : "AA", {10.3, 30, 18.3, 42});
        if (!c.gids.empty()) {
            core::GlyphListViews lists;
            lists.char_gids = std::span<const std::uint16_t>(c.gids);
            run.glyphs = core::GlyphLists(lists);
        }
        page.draw(run);
        const std::vector<int> rows = page.darkest_per_row();
        const auto top = std::find_if(rows.begin(), rows.end(), [](int v) { return v < 255; });
        ASSERT_NE(top, rows.end());
        if (c.snapped)
            EXPECT_LT(*top, 128);
        else
            EXPECT_GT(*top, 128);
        EXPECT_EQ(page.fonts.hinted_glyphs.size(), c.snapped ? 1u : 0u);
    }
}

// A turned run is drawn from the outline, turned: the fitted glyph would
// stand upright.
TEST(DrawTextRun, TurnedRunsAreNotFittedByTheFontsPrograms) {
    FittedPage page;
    core::RawSpan run = run_in_f("A", {20, 10, 32, 30});
    run.rotation = 90;
    page.draw(run);
    EXPECT_EQ(page.fonts.hinted_glyphs.size(), 0u);
    std::size_t inked = 0;
    for (std::size_t i = 0; i < page.pixels.size(); i += 3)
        inked += page.pixels[i] < 255 ? 1 : 0;
    EXPECT_GT(inked, 20u);
}

}  // namespace truetype_hinting_test
}  // namespace zarn::render
