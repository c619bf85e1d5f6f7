// The auto-hinter on real letters of real faces at the sizes text is read
// at: the baseline, x-height and cap height land on whole pixels, and stems
// come out whole pixels thick.
#include "render/src/auto_hinter/autohint.h"

#include "render/src/glyph_lookup.h"
#include "render/tests/support/env_scope.h"
#include "render/tests/support/system_type1.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace zarn::render {
namespace real_glyphs_test {

using Contours = std::vector<std::vector<font::OutlinePoint>>;

// The thickness, in pixels, of every stem of one axis of the outline, as
// the pairs of linked segments of that outline show it.
std::vector<double> stem_thicknesses(const Contours& contours, std::uint8_t axis, std::uint16_t units_per_em,
                                     double scale) {
    std::vector<std::vector<HintPoint>> points;
    for (const auto& contour : contours)
        points.push_back(classify_contour(contour));
    std::vector<HintSegment> segments;
    detect_segments(points, axis, units_per_em, segments);
    std::vector<double> widths;
    for (const auto& [i, j] : mutual_segment_pairs(segments))
        widths.push_back(std::fabs(segments[i].position - segments[j].position) * scale);
    return widths;
}

struct Letter {
    char32_t ch;
    std::size_t zone;  // the zone its flat top reaches: 0 capital, 2 x-height
};

constexpr Letter flat_letters[] = {{U'x', 2}, {U'z', 2}, {U'H', 0}, {U'E', 0}, {U'T', 0}, {U'I', 0}, {U'L', 0}};

struct Options {
    bool stems = true;  // check the stem widths too
};

// For every size from 10 to 20 and every flat letter: points on the
// baseline stay on it, the top lands on the pixel its zone rounds to, and
// (with `stems`) every stem, horizontal and, with x-axis hinting in
// Cascade mode, vertical, is a whole number of pixels thick.
void check_face(FontCache& cache, const std::string& name, Options options) {
    const auto& metrics = font_global_metrics(cache, name);
    ASSERT_TRUE(metrics);
    ASSERT_GE(metrics->zones.size(), 4u);
    const double units = metrics->units_per_em;
    for (int ppem = 10; ppem <= 20; ++ppem) {
        const double scale = ppem / units;
        for (const Letter& letter : flat_letters) {
            SCOPED_TRACE(::testing::Message() << "ppem " << ppem << ", letter " << char(letter.ch));
            const SharedOutline outline = glyph_outline_for_char(cache, name, letter.ch);
            ASSERT_TRUE(outline);
            const Contours& input = outline->contours;
            const AutoHintResult r = autohint_with_scratch(input, *metrics, XAxisHinting::Off, scale);
            ASSERT_EQ(r.contours.size(), input.size());
            double top = -1e9;
            for (const auto& contour : input)
                for (const font::OutlinePoint& p : contour)
                    top = std::max(top, p.y);
            const double top_pixel = std::round(metrics->zones[letter.zone].reference * scale);
            for (std::size_t c = 0; c < input.size(); ++c)
                for (std::size_t p = 0; p < input[c].size(); ++p) {
                    if (input[c][p].y == 0) {
                        EXPECT_NEAR(r.contours[c][p].y, 0, 1e-9);
                    }
                    if (input[c][p].y == top) {
                        EXPECT_NEAR(r.contours[c][p].y * scale, top_pixel, 1e-6);
                    }
                }
            if (!options.stems)
                continue;
            for (const double w : stem_thicknesses(r.contours, 0, metrics->units_per_em, scale)) {
                EXPECT_NEAR(w, std::round(w), 0.02);
                EXPECT_GE(std::round(w), 1);
            }
            const test::EnvScope cascade("ZARN_XAXIS_FIT_MODE", "cascade");
            const AutoHintResult both = autohint_with_scratch(input, *metrics, XAxisHinting::On, scale);
            for (const double w : stem_thicknesses(both.contours, 1, metrics->units_per_em, scale)) {
                EXPECT_NEAR(w, std::round(w), 0.02);
                EXPECT_GE(std::round(w), 1);
            }
        }
    }
}

TEST(AutoHintRealGlyphs, SansFacesAtTextSizes) {
    struct Case {
        const char* label;
        const char* file;  // a URW Type 1 file, or null for a built-in face
        const char* name;
    };
    const Case cases[] = {
        {"URW Nimbus Sans (Type 1)", "NimbusSans-Regular.t1", "F1"},
        {"built-in sans face (TrueType, 2048 units)", nullptr, "Helvetica"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::optional<FontCache> cache =
            c.file ? test::urw_type1_cache(c.file, c.name) : build_font_cache({}, shared_fallback_fonts());
        if (!cache) {
            std::printf("skipped: %s is not installed\n", c.file);
            continue;
        }
        check_face(*cache, c.name, Options{});
    }
}

// A serif face, whose serifs at small sizes are thinner than a quarter
// pixel and lie on the baseline and x-height: the baseline and the tops
// still land on the grid. (Its stems are not checked: serif edges move
// rigidly with the stem they belong to and keep their own thickness.)
TEST(AutoHintRealGlyphs, SerifFaceAtTextSizes) {
    std::optional<FontCache> cache = test::urw_type1_cache("NimbusRoman-Regular.t1", "F1");
    if (!cache)
        GTEST_SKIP() << "URW base 35 Type 1 fonts are not installed";
    check_face(*cache, "F1", Options{false});
}

// The committed Latin Modern CFF fixture as a document font: its own
// letters (i, f, A) are hinted, the metrics' other letters come from the
// built-in Latin Modern face the name falls back to, as in text drawing.
// Latin Modern's feet are not quite flat (the foot of "i" rises to 3 units
// between its ends): an edge sits at the middle of its run, so points on
// y = 0 land within a few hundredths of a pixel of the baseline.
TEST(AutoHintRealGlyphs, CffFixtureBaselineAtTextSizes) {
    const core::FontAsset assets[] = {
        test::font_asset("LMRoman10-Regular", core::FontProgramKind::Cff, test::lmroman_cff)};
    FontCache cache = build_font_cache(assets, shared_fallback_fonts());
    const auto& metrics = font_global_metrics(cache, "LMRoman10-Regular");
    ASSERT_TRUE(metrics);
    ASSERT_EQ(metrics->units_per_em, 1000);
    for (int ppem = 10; ppem <= 20; ++ppem) {
        const double scale = ppem / 1000.0;
        for (const char32_t ch : {U'i', U'f', U'A'}) {
            SCOPED_TRACE(::testing::Message() << "ppem " << ppem << ", letter " << char(ch));
            const SharedOutline outline = glyph_outline_for_char(cache, "LMRoman10-Regular", ch);
            ASSERT_TRUE(outline);
            const AutoHintResult r = autohint_with_scratch(outline->contours, *metrics, XAxisHinting::Off, scale);
            std::size_t on_baseline = 0;
            for (std::size_t c = 0; c < r.contours.size(); ++c)
                for (std::size_t p = 0; p < r.contours[c].size(); ++p)
                    if (outline->contours[c][p].y == 0) {
                        ++on_baseline;
                        EXPECT_NEAR(r.contours[c][p].y * scale, 0, 0.04);
                    }
            EXPECT_GT(on_baseline, 0u);
        }
    }
}

}  // namespace real_glyphs_test
}  // namespace zarn::render
