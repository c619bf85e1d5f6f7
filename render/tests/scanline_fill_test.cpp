/*
 * Paints polygons given in device pixels through fill_path_scanlines and checks coverage, fill
 * rules, blending and clipping at the page sides. Most tests work on a tiny canvas with pixel
 * values worked out by hand. The random test paints the same polygons with straightforward_fill, a
 * slow and plain version of the same arithmetic, and asks for equal bytes. The fill helper never
 * clears its canvas, so a second call blends over the first, which the blending and random tests
 * rely on.
 */
#include "render/src/scanline_fill.h"

#include "render/tests/support/canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>

namespace zarn::render {
namespace scanline_fill_test {

using fixtures::black;
using fixtures::Canvas;
using fixtures::red;
using fixtures::white;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// The corners run right along the top, then down the right side. The right side therefore counts
// as running down and the left as running up, and their windings cancel outside the rectangle.
DevicePolygon rectangle(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// The crossing limit is left at its default here; the test of that limit calls fill_path_scanlines
// itself.
void fill(Canvas& canvas, std::vector<DevicePolygon> polygons, core::FillRule rule = core::FillRule::NonZeroWinding,
          core::Color color = black, std::uint8_t alpha = 255) {
    PageBuffer page = canvas.buffer();
    fill_path_scanlines(page, polygons, rule, color, alpha);
}

// A crossing is counted for each side on each sub-scanline it meets within the page. From 2.125 to
// 4.125 there are nine sub-scanlines, so two sides make 18: a limit of 18 still draws and 17 does
// not. A fill over the limit must leave the page white, not partly painted.
TEST(FillPathScanlines, FillsNeedingTooManyCrossingsAreLeftOut) {
    struct Case {
        const char* name;
        DevicePolygon polygon;
        std::uint64_t max_crossings;
        bool drawn;
    };
    // Sub-scanlines lie at y = 0.125, 0.375, ...: a 10-row page has 40.
    const Case cases[] = {
        {"two sides over all 40 sub-scanlines, 80 allowed", rectangle(2, 0, 8, 10), 80, true},
        {"two sides over all 40 sub-scanlines, 79 allowed", rectangle(2, 0, 8, 10), 79, false},
        {"only sub-scanlines on the page count", rectangle(2, -50, 8, 60), 80, true},
        {"rows 2.1 to 4.2: sub-scanlines 2.125 to 4.125", rectangle(2, 2.1, 8, 4.2), 18, true},
        {"rows 2.1 to 4.2, 17 allowed", rectangle(2, 2.1, 8, 4.2), 17, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(10, 10);
        PageBuffer page = canvas.buffer();
        const std::vector<DevicePolygon> polygons{c.polygon};
        fill_path_scanlines(page, polygons, core::FillRule::NonZeroWinding, black, 255, c.max_crossings);
        EXPECT_EQ(!canvas.all_white(), c.drawn);
    }
}

TEST(FillPathScanlines, CoversCutColumnsByTheirExactFraction) {
    Canvas canvas(24, 8);
    fill(canvas, {rectangle(10.25, 5, 20.75, 6)});
    std::vector<int> row(24, 255);
    // 0.75 of a column under every sub-scanline: roundf(0.75 × 255) = 191.
    row[10] = 64;
    // The right end covers 20 to 20.75 of its column, the same 0.75 as the left end's 10.25 to 11.
    row[20] = 64;
    std::fill(row.begin() + 11, row.begin() + 20, 0);
    EXPECT_EQ(canvas.red_row(5), row);
    EXPECT_EQ(canvas.red_row(4), std::vector<int>(24, 255));
    EXPECT_EQ(canvas.red_row(6), std::vector<int>(24, 255));
}

TEST(FillPathScanlines, CoversCutRowsBySubScanlines) {
    // Rows cut at a quarter and three quarters: one and three of the four
    // sub-scanlines lie inside.
    Canvas canvas(3, 6);
    fill(canvas, {rectangle(0, 1.75, 3, 4.75)});
    // Row 1 has only the sub-scanline at 1.875 inside, weight 64, so 255 − 64 = 191. Row 4 has
    // 4.125, 4.375 and 4.625, weight 191, so 64 is left.
    EXPECT_EQ(canvas.red_column(1), (std::vector<int>{255, 191, 0, 0, 64, 255}));
}

// Several shapes stop just short of the page or start exactly at its far side, at x or y 10, where
// the last column or row is already over. The flat triangle rises by 1e-10, too little to count as
// an edge.
TEST(FillPathScanlines, DrawsNothingForEmptyOrOffPageGeometry) {
    struct Case {
        const char* name;
        std::vector<DevicePolygon> polygons;
        std::uint8_t alpha;
    };
    const Case cases[] = {
        {"alpha 0 over the whole page", {rectangle(-5, -5, 50, 50)}, 0},
        {"above the page", {rectangle(2, -8, 10, -0.01)}, 255},
        {"below the page", {rectangle(2, 10, 10, 30)}, 255},
        {"left of the page", {rectangle(-20, 2, -0.001, 6)}, 255},
        {"right of the page", {rectangle(10, 2, 30, 6)}, 255},
        {"horizontal edges only", {{{1, 3}, {8, 3}, {4, 3 + 1e-10}}}, 255},
        {"a single point", {{{4, 4}}}, 255},
        {"no polygons", {}, 255},
        {"not-a-number points fall on one spot", {{{nan, nan}, {nan, nan}, {nan, nan}}}, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(10, 10);
        fill(canvas, c.polygons, core::FillRule::NonZeroWinding, black, c.alpha);
        EXPECT_TRUE(canvas.all_white());
    }
}

TEST(FillPathScanlines, SpansAreCutAtThePageSides) {
    // Both spans run off the page; nothing may spill into the next row's
    // first pixels or before the row.
    Canvas canvas(10, 3);
    fill(canvas, {rectangle(-5, 1, 2.5, 2), rectangle(8.5, 1, 40, 2)});
    EXPECT_EQ(canvas.red_row(0), std::vector<int>(10, 255));
    // Column 2 is covered from 2 to 2.5 and column 8 from 8.5 to 9. Half coverage weighs
    // roundf(127.5) = 128, which leaves 127 of the white.
    EXPECT_EQ(canvas.red_row(1), (std::vector<int>{0, 0, 127, 255, 255, 255, 255, 255, 127, 0}));
    EXPECT_EQ(canvas.red_row(2), std::vector<int>(10, 255));
}

// A five-pointed star drawn in one stroke, centred on (20, 20).
DevicePolygon pentagram() {
    DevicePolygon star;
    for (int k = 0; k < 5; ++k) {
        // Each step turns by 144 degrees, two fifths of a circle, so the stroke skips a corner
        // every time and crosses itself. It winds twice round the middle, which nonzero fills and
        // even-odd leaves open.
        const double angle = -std::numbers::pi / 2 + k * 4 * std::numbers::pi / 5;
        // The first corner is the top one, at (20, 5). On sub-scanline 8.125 that arm reaches x =
        // 20 + 3.125 × tan 18°, about 21.02, just past the right side of pixel (20, 8), so the
        // pixel is fully covered. A smaller star would make it a mixed colour.
        star.push_back({20 + 15 * std::cos(angle), 20 + 15 * std::sin(angle)});
    }
    return star;
}

DevicePolygon reversed(DevicePolygon polygon) {
    std::reverse(polygon.begin(), polygon.end());
    return polygon;
}

TEST(FillPathScanlines, FillRulesDecideOverlapsAndHoles) {
    const DevicePolygon outer = rectangle(5, 5, 35, 35);
    const DevicePolygon inner = rectangle(15, 15, 25, 25);
    struct Case {
        const char* name;
        std::vector<DevicePolygon> polygons;
        core::FillRule rule;
        // Says whether pixel (20, 20), inside both squares and in the middle of the star, must be
        // black.
        bool centre_filled;
    };
    const Case cases[] = {
        {"pentagram, nonzero", {pentagram()}, core::FillRule::NonZeroWinding, true},
        {"pentagram, even-odd", {pentagram()}, core::FillRule::EvenOdd, false},
        {"nested squares turning apart, nonzero", {outer, reversed(inner)}, core::FillRule::NonZeroWinding, false},
        {"nested squares turning alike, nonzero", {outer, inner}, core::FillRule::NonZeroWinding, true},
        {"nested squares turning alike, even-odd", {outer, inner}, core::FillRule::EvenOdd, false},
        {"nested squares turning apart, even-odd", {outer, reversed(inner)}, core::FillRule::EvenOdd, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(40, 40);
        fill(canvas, c.polygons, c.rule);
        EXPECT_EQ(canvas.at(20, 20), c.centre_filled ? black : white);
        // Covered once in every case: a star's top arm, the squares' ring.
        EXPECT_EQ(canvas.at(20, 8), black);
    }
}

TEST(FillPathScanlines, BlendsTheColourByCoverageTimesAlpha) {
    struct Case {
        const char* name;
        double x1;
        std::uint8_t alpha;
        core::Color expected;
    };
    const Case cases[] = {
        {"full coverage, opaque", 1, 255, black},
        {"full coverage, alpha 128", 1, 128, core::Color{127, 0, 0}},
        // roundf(0.5 × 255) = 128.
        {"half coverage, opaque", 0.5, 255, core::Color{127, 0, 0}},
        // roundf(0.5 × 1) = 1 (half away from zero).
        {"half coverage, alpha 1", 0.5, 1, core::Color{254, 0, 0}},
        // roundf(0.25 × 1) = 0: left alone.
        {"quarter coverage, alpha 1", 0.25, 1, red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(1, 1);
        // The opaque red ground lets the black fill show in the red channel alone: a weight of 128
        // leaves 255 × 127 / 255 = 127.
        fill(canvas, {rectangle(0, 0, 1, 1)}, core::FillRule::NonZeroWinding, red);
        fill(canvas, {rectangle(0, 0, c.x1, 1)}, core::FillRule::NonZeroWinding, black, c.alpha);
        EXPECT_EQ(canvas.at(0, 0), c.expected);
    }
}

TEST(FillPathScanlines, LeavesPixelsPastTheBufferAlone) {
    // A buffer one pixel short of its stated size: the last pixel has no
    // bytes and is skipped (the sanitizer reports any write past the end).
    std::vector<std::uint8_t> pixels(4 * 4 * 3 - 3, 255);
    // The page claims 4 × 4 pixels, 48 bytes, while the vector holds 45.
    PageBuffer page{pixels, 4, 4};
    const std::vector<DevicePolygon> polygons{rectangle(0, 0, 4, 4)};
    fill_path_scanlines(page, polygons, core::FillRule::NonZeroWinding, black, 255);
    // The other fifteen pixels must still be black: the missing one is skipped by itself and does
    // not stop the fill.
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t byte) { return byte == 0; }));
}

// A picture of width columns whose rows first to end − 1 are covered.
std::string band_picture(std::uint32_t width, std::uint32_t height, std::uint32_t first, std::uint32_t end) {
    std::string text;
    for (std::uint32_t y = 0; y < height; ++y)
        text += std::string(width, y >= first && y < end ? '#' : '.') + '\n';
    return text;
}

// The difference of two equal infinities is not a number, so slopes can be taken only after the
// corners are brought to finite values. In the bands, y must pass through unchanged while x is
// cut, or rows other than 3 and 4 would be touched.
TEST(FillPathScanlines, HugeAndInfiniteCoordinatesAreHeldInRange) {
    struct Case {
        const char* name;
        DevicePolygon polygon;
        std::uint32_t first_row;
        std::uint32_t end_row;
    };
    const Case cases[] = {
        {"triangle with corners near 1e300", {{-1e300, -1e300}, {1e300, -1e300}, {0, 1e300}}, 0, 16},
        {"infinite corners", {{-inf, -inf}, {inf, -inf}, {inf, inf}, {-inf, inf}}, 0, 16},
        {"a band from far away", {{-1e300, 3}, {1e300, 3}, {1e300, 5}, {-1e300, 5}}, 3, 5},
        {"a band from infinity", {{-inf, 3}, {inf, 3}, {inf, 5}, {-inf, 5}}, 3, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(16, 16);
        fill(canvas, {c.polygon});
        EXPECT_EQ(canvas.picture(), band_picture(16, 16, c.first_row, c.end_row));
    }
}

// The fill as first described: every edge tested on every sub-scanline, the
// crossings stable-sorted by x, and every column blended; the bucketed
// active edges, the tie order and the touched column range must leave the
// same bytes.
void straightforward_fill(Canvas& canvas, const std::vector<DevicePolygon>& polygons, core::FillRule rule,
                          core::Color color, std::uint8_t alpha) {
    struct Edge {
        // x_at_y_min belongs to the upper end and dxdy is the change of x per unit of y. The
        // direction is 1 for an edge that runs down in the polygon's own order and −1 for one that
        // runs up.
        double y_min, y_max, x_at_y_min, dxdy;
        int direction;
    };
    std::vector<Edge> edges;
    for (const DevicePolygon& polygon : polygons) {
        if (polygon.size() < 2)
            continue;
        // The index runs up to size() itself, and the remainder below turns that last step into
        // the edge from the last point back to the first.
        for (std::size_t i = 1; i <= polygon.size(); ++i) {
            const PixelPoint a = polygon[i - 1];
            const PixelPoint b = polygon[i % polygon.size()];
            // Flat edges meet no sub-scanline in a useful way, and leaving them out keeps the
            // slope's divisor away from zero.
            if (std::fabs(b.y - a.y) < 1e-9)
                continue;
            const bool down = b.y > a.y;
            const PixelPoint top = down ? a : b;
            const PixelPoint bottom = down ? b : a;
            const double height = bottom.y - top.y;
            edges.push_back({top.y, bottom.y, top.x, height > 1e-9 ? (bottom.x - top.x) / height : 0, down ? 1 : -1});
        }
    }
    // This has to come before edges[0] is read.
    if (alpha == 0 || edges.empty())
        return;
    double lowest = edges[0].y_min;
    double highest = edges[0].y_max;
    for (const Edge& e : edges) {
        lowest = std::min(lowest, e.y_min);
        highest = std::max(highest, e.y_max);
    }
    const int first = std::max(int(std::floor(lowest)), 0);
    const int end = std::min(int(std::ceil(highest)), int(canvas.height));
    // Coverage is kept as float although the amounts are double. The final bytes are compared
    // exactly, so the type and the order of the additions are part of the expected result.
    std::vector<float> coverage(canvas.width);
    const auto add = [&](int c, double amount) {
        if (c < int(canvas.width))
            coverage[c] = float(coverage[c] + amount);
    };
    // Adds one sub-scanline's share, a quarter, for the stretch from a to b. For 10.25 to 20.75,
    // columns 10 and 20 get 0.25 × 0.75 = 0.1875 and columns 11 to 19 get 0.25; four such
    // sub-scanlines bring the ends to 0.75.
    const auto span = [&](double a, double b) {
        if (!(a < b))
            return;
        a = std::max(a, 0.0);
        b = std::min(b, double(canvas.width));
        if (a >= b)
            return;
        const int i0 = int(std::floor(a));
        const int i1 = int(std::ceil(b));
        // A stretch within one column is measured by its own length. The code for first and last
        // columns would add to the same column twice.
        if (i1 == i0 + 1) {
            add(i0, 0.25 * std::clamp(b - a, 0.0, 1.0));
            return;
        }
        add(i0, 0.25 * std::clamp(i0 + 1 - a, 0.0, 1.0));
        for (int c = i0 + 1; c < i1 - 1; ++c)
            add(c, 0.25);
        add(i1 - 1, 0.25 * std::clamp(b - (i1 - 1), 0.0, 1.0));
    };
    struct Crossing {
        double x;
        int direction;
    };
    for (int r = first; r < end; ++r) {
        std::fill(coverage.begin(), coverage.end(), 0.0f);
        for (int j = 0; j < 4; ++j) {
            const double y = double(r) + (j + 0.5) * 0.25;
            std::vector<Crossing> crossings;
            for (const Edge& e : edges) {
                // The upper end counts and the lower end does not. Where one edge ends and the
                // next begins at y 3.125, that sub-scanline gets one crossing, not two or none.
                if (e.y_min <= y && y < e.y_max)
                    crossings.push_back({e.x_at_y_min + (y - e.y_min) * e.dxdy, e.direction});
            }
            // Ties keep the order of the edges, which nonzero can notice. Inside a winding of 1, a
            // tied −1 then +1 closes the span and opens it again at the same x, while +1 then −1
            // leaves it open, and the split sum may round differently.
            std::stable_sort(crossings.begin(), crossings.end(),
                             [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
            if (rule == core::FillRule::EvenOdd) {
                for (std::size_t k = 0; k + 1 < crossings.size(); k += 2)
                    span(crossings[k].x, crossings[k + 1].x);
            } else {
                int winding = 0;
                double open = 0;
                for (const Crossing& c : crossings) {
                    const int before = winding;
                    winding += c.direction;
                    // A span opens when the winding leaves zero and closes when it returns. Nested
                    // squares turning alike go 1, 2, 1, 0 and give one span; turning apart they go
                    // 1, 0, 1, 0 and give two.
                    if (before == 0 && winding != 0)
                        open = c.x;
                    else if (before != 0 && winding == 0)
                        span(open, c.x);
                }
            }
        }
        for (std::uint32_t c = 0; c < canvas.width; ++c) {
            if (!(coverage[c] > 0))
                continue;
            // The sum is held at 1 so that the weight cannot exceed alpha. A weight that rounds to
            // 0 leaves the pixel as it was.
            const int a = int(std::roundf(std::min(coverage[c], 1.0f) * float(alpha)));
            if (a == 0)
                continue;
            std::uint8_t* p = canvas.pixels.data() + (std::size_t(r) * canvas.width + c) * 3;
            const std::uint8_t channels[3] = {color.r, color.g, color.b};
            // The division drops the fraction: 100 under black at weight 64 gives 100 × 191 / 255
            // = 74, not 75.
            for (int k = 0; k < 3; ++k)
                p[k] = a >= 255 ? channels[k] : std::uint8_t((p[k] * (255 - a) + channels[k] * a) / 255);
        }
    }
}

TEST(FillPathScanlines, MatchesTheStraightforwardFillOnRandomPolygons) {
    // The fixed seed repeats the same trials from run to run, so a failing trial number can be
    // looked up again.
    std::mt19937 random(20240611);
    for (int trial = 0; trial < 300; ++trial) {
        SCOPED_TRACE(trial);
        const std::uint32_t width = 1 + random() % 48;
        const std::uint32_t height = 1 + random() % 48;
        // Half the trials put points on an eighth-pixel grid, so that
        // vertices fall exactly on sub-scanlines, edges are horizontal and
        // crossings tie.
        const bool on_grid = trial % 2 == 0;
        // Points may fall up to 8 pixels outside the page, so shapes are cut at all four sides.
        std::uniform_real_distribution<double> x_of(-8.0, width + 8.0);
        std::uniform_real_distribution<double> y_of(-8.0, height + 8.0);
        const auto coordinate = [&](std::uniform_real_distribution<double>& d) {
            const double v = d(random);
            // For example, 3.14 becomes 25 / 8 = 3.125, exactly on a sub-scanline.
            return on_grid ? std::round(v * 8) / 8 : v;
        };
        std::vector<DevicePolygon> polygons(1 + random() % 4);
        for (DevicePolygon& polygon : polygons) {
            // One and two points are allowed as well, so shapes without any area are mixed with
            // real ones.
            const std::size_t points = 1 + random() % 12;
            for (std::size_t i = 0; i < points; ++i)
                polygon.push_back({coordinate(x_of), coordinate(y_of)});
        }
        const core::FillRule rule = random() % 2 ? core::FillRule::EvenOdd : core::FillRule::NonZeroWinding;
        const std::uint8_t alpha = trial % 3 == 0 ? 255 : std::uint8_t(random() % 256);
        const core::Color color{std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random())};

        Canvas fast(width, height);
        Canvas plain(width, height);
        // A first fill in another colour, so that blending over a coloured
        // pixel and the row state carried between fills are compared too.
        fill(fast, {polygons.front()}, rule, red, 200);
        straightforward_fill(plain, {polygons.front()}, rule, red, 200);
        fill(fast, polygons, rule, color, alpha);
        straightforward_fill(plain, polygons, rule, color, alpha);
        // The first difference ends the test, and the trace names its trial.
        ASSERT_EQ(fast.pixels, plain.pixels);
    }
}

}  // namespace scanline_fill_test
}  // namespace zarn::render
