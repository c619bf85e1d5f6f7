/*
 * Tests how font-wide hinting metrics come out of letter outlines: the alignment zones, each a
 * flat reference height with a round overshoot, and one standard stem width per axis. Synthetic
 * outlines go into a fake font, whose lookup is passed to the measuring call along with an em size
 * and optional PostScript hint values, so each expected number follows from the box coordinates.
 * The last two tests go through the font cache instead, which keeps one result per font name.
 */
#include "render/src/auto_hinter/metrics.h"

#include "render/tests/support/system_type1.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace zarn::render {
namespace metrics_test {

// A box from (0, bottom) to (width, top); a box's sides pair as stems.
font::GlyphOutline box(double bottom, double top, double width = 400) {
    font::GlyphOutline outline;
    // Runs counter-clockwise from the lower-left corner, so the bottom and top sides have opposite
    // directions, as do the left and right ones.
    outline.contours = {{{0, bottom, true}, {width, bottom, true}, {width, top, true}, {0, top, true}}};
    return outline;
}

// A triangle: has contours, gives no segments.
font::GlyphOutline triangle() {
    font::GlyphOutline outline;
    // Two sides slope at 45 degrees and the base has no parallel partner, so no stem width can be
    // measured from the shape itself; a test that uses it controls the widths through the stem
    // hints it adds.
    outline.contours = {{{0, 0, true}, {100, 100, true}, {200, 0, true}}};
    return outline;
}

class FakeFont {
public:
    FakeFont& add(char32_t ch, font::GlyphOutline outline) {
        m_glyphs[ch] = std::make_shared<const font::GlyphOutline>(std::move(outline));
        return *this;
    }
    CharOutlineLookup lookup() const {
        // The lambda holds a pointer to this font, so the font must outlive it. Calling lookup()
        // on a temporary inside an argument list works because the temporary lives until the full
        // expression ends. A character that was never added yields null.
        return [this](char32_t ch) -> SharedOutline {
            const auto found = m_glyphs.find(ch);
            return found == m_glyphs.end() ? nullptr : found->second;
        };
    }

private:
    std::map<char32_t, SharedOutline> m_glyphs;
};

TEST(GlobalMetrics, MedianOfHeights) {
    struct Case {
        std::vector<double> values;
        double median;
    };
    // An even count averages the two middle values: 700, 700, 710, 720 gives (700 + 710) / 2 =
    // 705. The input need not be sorted, and an empty list gives 0.
    const Case cases[] = {
        {{}, 0}, {{7}, 7}, {{720, 700, 710, 700}, 705}, {{3, 1, 2}, 2},
    };
    for (Case c : cases)
        EXPECT_DOUBLE_EQ(median_of(c.values), c.median);
}

TEST(GlobalMetrics, StandardWidthIsTheMeanOfTheLargestCluster) {
    struct Case {
        const char* name;
        std::vector<double> widths;
        double width;
    };
    // Clusters form in ascending order, whatever the input order: 80, 82, 85 outnumber 120, 121.
    // On a tie the smaller width wins, so {200, 100} gives 100. A cluster reaches up to and
    // including 1.1 times its first value: from 100, 110 joins and 111 does not, and 118 stays out
    // although it is within ten percent of 109.
    const Case cases[] = {
        {"two clusters", {120, 80, 85, 121, 82}, (80 + 82 + 85) / 3.0},
        {"equal clusters: the first", {200, 100}, 100},
        {"ten percent of the first joins", {100, 110, 111}, 105},
        {"a cluster is measured from its first value", {100, 109, 118}, 104.5},
        {"none", {}, 0},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(standard_width_of(c.widths), c.width);
    }
}

TEST(GlobalMetrics, ZonesFromFlatAndRoundLetters) {
    FakeFont font;
    // Iterating over a string literal also visits its terminating zero, which the check below
    // keeps out of the font.
    for (const char32_t ch : U"xzr")
        if (ch)
            font.add(ch, box(0, 500));
    for (const char32_t ch : U"oesc")
        if (ch)
            font.add(ch, box(-10, 510));
    const auto metrics = measure_global_metrics(font.lookup(), 1000, std::nullopt);
    ASSERT_TRUE(metrics);
    EXPECT_EQ(metrics->zones, (std::vector<BlueZone>{{500, 510, true}, {0, -10, false}}));
    EXPECT_EQ(metrics->units_per_em, 1000);
}

TEST(GlobalMetrics, ZoneOfRoundLettersOnlyAndGroupOrder) {
    FakeFont font;
    // The tops at 450 and the bottom of O at -12 produce no zone here, so just two zones are
    // expected.
    font.add(U'O', box(-12, 712)).add(U'p', box(-200, 450)).add(U'g', box(-220, 450)).add(U'y', box(-210, 450));
    const auto metrics = measure_global_metrics(font.lookup(), 1000, std::nullopt);
    ASSERT_TRUE(metrics);
    // Capital top from O alone; descender: flat p and y (median -205),
    // round g.
    EXPECT_EQ(metrics->zones, (std::vector<BlueZone>{{712, 712, false}, {-205, -220, false}}));
}

TEST(GlobalMetrics, ZonesFromHintValuesOnlyWithoutGlyphs) {
    font::PsHintParams params;
    // Each pair is (lower, upper). The first blue pair and the other_blues pair lie at the bottom
    // of letters, so their upper value is the reference; the remaining pairs use their lower
    // value. Of these only 450..465 is flagged as the x-height.
    params.blue_values = {{-15, 0}, {450, 465}, {700, 715}};
    params.other_blues = {{-250, -240}};
    const auto metrics = measure_global_metrics(FakeFont{}.lookup(), 1000, params);
    ASSERT_TRUE(metrics);
    EXPECT_EQ(metrics->zones, (std::vector<BlueZone>{
                                  {0, -15, false}, {450, 465, true}, {700, 715, false}, {-240, -250, false}}));

    // Glyphs that give a zone keep the hint values out of the zones.
    FakeFont one;
    // With no round letter to measure, the overshoot equals the reference, giving 700/700 and 0/0
    // instead of the 715 and -15 of the hints.
    one.add(U'H', box(0, 700));
    const auto measured = measure_global_metrics(one.lookup(), 1000, params);
    ASSERT_TRUE(measured);
    EXPECT_EQ(measured->zones, (std::vector<BlueZone>{{700, 700, false}, {0, 0, false}}));
}

TEST(GlobalMetrics, StandardWidthsFromHintsAndSegmentPairs) {
    struct Case {
        const char* name;
        std::vector<double> hstem_widths;  // on 'i', a triangle
        std::uint16_t units_per_em;
        double std_h;
    };
    // The repeated 1s and 300s would form the largest cluster if they counted, so these cases fail
    // if either bound becomes inclusive. The upper bound is 0.3 em: 300 at 1000 units, 600 at
    // 2000.
    const Case cases[] = {
        {"negative widths count by size", {50, -52}, 1000, 51},
        {"exactly 1 is not a stem", {1, 1, 1, 40}, 1000, 40},
        {"exactly the largest is not a stem", {300, 300, 60}, 1000, 60},
        {"just below the largest", {299.5}, 1000, 299.5},
        {"units per em 0 uses the bounds of 1000", {300, 299}, 0, 299},
        {"units per em 2000 doubles the largest", {599, 600}, 2000, 599},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        font::GlyphOutline i = triangle();
        for (const double w : c.hstem_widths)
            i.hstems.push_back({10, w});
        FakeFont font;
        font.add(U'i', i);
        const auto metrics = measure_global_metrics(font.lookup(), c.units_per_em, std::nullopt);
        ASSERT_TRUE(metrics);
        EXPECT_DOUBLE_EQ(metrics->std_widths[0], c.std_h);
        EXPECT_EQ(metrics->std_widths[1], 0);
    }

    // A box of 80 by 250 gives both widths from its linked sides.
    FakeFont boxes;
    // Index 0 holds the distance between horizontal sides (250) and index 1 that between vertical
    // sides (80). The default box width of 400 would exceed the largest stem accepted at 1000
    // units.
    boxes.add(U'l', box(0, 250, 80));
    const auto measured = measure_global_metrics(boxes.lookup(), 1000, std::nullopt);
    ASSERT_TRUE(measured);
    EXPECT_DOUBLE_EQ(measured->std_widths[0], 250);
    EXPECT_DOUBLE_EQ(measured->std_widths[1], 80);
}

TEST(GlobalMetrics, StandardStemValuesOfTheFont) {
    FakeFont font;
    font::GlyphOutline i = triangle();
    // Measured alone, these average the cluster 80, 82, 85 to about 82.33, a value distinct from
    // the 88 that StdHW supplies.
    i.hstems = {{0, 80}, {0, 82}, {0, 85}, {0, 120}, {0, 121}};
    font.add(U'i', i);
    struct Case {
        const char* name;
        double std_hw, std_vw;
        double h, v;
    };
    const Case cases[] = {
        {"StdHW replaces a measured width", 88, 0, 88, 0},
        {"StdHW not given keeps it", 0, 0, (80 + 82 + 85) / 3.0, 0},
        {"StdVW fills an empty width", 0, 70, (80 + 82 + 85) / 3.0, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        font::PsHintParams params;
        params.std_hw = c.std_hw;
        params.std_vw = c.std_vw;
        const auto metrics = measure_global_metrics(font.lookup(), 1000, params);
        ASSERT_TRUE(metrics);
        EXPECT_DOUBLE_EQ(metrics->std_widths[0], c.h);
        EXPECT_DOUBLE_EQ(metrics->std_widths[1], c.v);
    }
}

TEST(GlobalMetrics, AbsentWithoutZonesOrWidths) {
    EXPECT_FALSE(measure_global_metrics(FakeFont{}.lookup(), 1000, std::nullopt));
    // Default hint parameters carry no zones and zero widths, which count as not given, so the
    // result is still absent.
    EXPECT_FALSE(measure_global_metrics(FakeFont{}.lookup(), 1000, font::PsHintParams{}));
    // An outline without contours is skipped like a missing one.
    FakeFont empty;
    empty.add(U'H', font::GlyphOutline{});
    EXPECT_FALSE(measure_global_metrics(empty.lookup(), 1000, std::nullopt));
    // A standard width alone is enough.
    font::PsHintParams stems;
    stems.std_vw = 90;
    const auto metrics = measure_global_metrics(FakeFont{}.lookup(), 1000, stems);
    ASSERT_TRUE(metrics);
    EXPECT_TRUE(metrics->zones.empty());
    EXPECT_EQ(metrics->std_widths[1], 90);
}

TEST(GlobalMetrics, ComputedOncePerFontNameAbsentResultsIncluded) {
    FontCache cache;  // no faces: every lookup fails
    const auto& first = font_global_metrics(cache, "Nothing");
    EXPECT_FALSE(first);
    EXPECT_EQ(cache.global_metrics.size(), 1u);
    // Equal addresses show that the second call returns the stored entry, even though that entry
    // is empty.
    EXPECT_EQ(&font_global_metrics(cache, "Nothing"), &first);
}

// Whole real faces, looked up as text drawing looks them up: letters with
// overshoots, serifs and hint values.
TEST(GlobalMetrics, MeasuredOnRealFaces) {
    struct Case {
        const char* file;
        double x_height;
        double cap_height;
    };
    const Case cases[] = {
        {"NimbusRoman-Regular.t1", 450, 662},
        {"NimbusSans-Regular.t1", 524, 729},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::optional<FontCache> cache = test::urw_type1_cache(c.file, "F1");
        if (!cache)
            GTEST_SKIP() << "URW base 35 Type 1 fonts are not installed";
        const auto& metrics = font_global_metrics(*cache, "F1");
        ASSERT_TRUE(metrics);
        EXPECT_EQ(metrics->units_per_em, 1000);
        // Must stop the test on a mismatch, since fixed indices follow: 0 is the capital top, 2
        // the x-height and 3 the baseline.
        ASSERT_EQ(metrics->zones.size(), 6u);
        const BlueZone& capital = metrics->zones[0];
        EXPECT_NEAR(capital.reference, c.cap_height, 2);
        EXPECT_GT(capital.overshoot, capital.reference);
        const BlueZone& x_height = metrics->zones[2];
        EXPECT_TRUE(x_height.is_x_height);
        EXPECT_NEAR(x_height.reference, c.x_height, 2);
        EXPECT_GT(x_height.overshoot, x_height.reference);
        const BlueZone& baseline = metrics->zones[3];
        EXPECT_NEAR(baseline.reference, 0, 1);
        // Round letters dip below the baseline, so the overshoot lies under the reference here,
        // unlike in the two top zones above.
        EXPECT_LT(baseline.overshoot, baseline.reference);
        for (std::size_t z = 0; z < metrics->zones.size(); ++z)
            EXPECT_EQ(metrics->zones[z].is_x_height, z == 2);
        // The lower limit also rules out 0, the value an axis has when no width was found.
        for (const double width : metrics->std_widths) {
            EXPECT_GT(width, 20);
            EXPECT_LT(width, 120);
        }
    }
}

}  // namespace metrics_test
}  // namespace zarn::render
