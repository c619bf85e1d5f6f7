/*
 * Paints patterns on a small white page through fill_pattern and compares pixels, rows and columns
 * with values worked out by hand. A test builds a pattern with pattern_of, changes the fields it
 * is about and passes it to fill, which hands back a canvas painted with a buffer and budget of
 * its own, so no test depends on another. The first tests attach no cell and expect the region in
 * one flat colour. The later ones start from checkerboard, whose cell repeats over the region, and
 * the last puts a stroke outline in place of the subpaths.
 */
#include "render/src/pattern.h"

#include "render/tests/support/canvas.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace zarn::render {
namespace pattern_test {

using fixtures::Canvas;
using fixtures::blue;
using fixtures::red;
using fixtures::white;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

constexpr std::uint32_t size = 30;

// Regions are written in pixels (y down); the ctm turns them into page
// points on a 30 × 30 page at scale 1.
core::PaintPattern pattern_of(std::vector<core::Subpath> subpaths) {
    core::PaintPattern pattern;
    pattern.fill_subpaths = std::move(subpaths);
    // The y axis is turned over: a region edge at pixel y 10 lies at page y 30 − 10 = 20.
    pattern.ctm_at_paint = core::Transform{1, 0, 0, -1, 0, double(size)};
    return pattern;
}

core::Subpath square(double x0, double y0, double x1, double y1, bool reversed = false) {
    core::Subpath s{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    // The reversed corners enclose the same area but wind the other way, which matters to the
    // nonzero rule and not to even-odd.
    if (reversed)
        std::reverse(s.begin(), s.end());
    return s;
}

Canvas fill(const core::PaintPattern& pattern) {
    Canvas canvas(size, size);
    PageBuffer page = canvas.buffer();
    // The budget is made anew for each fill, so what one pattern uses up cannot leave a later one
    // unpainted.
    PaintBudget budget = page_paint_budget(size, size);
    fill_pattern(page, pattern, fixtures::unit_geometry(size), budget);
    return canvas;
}

// The values at the cut columns follow from their weight: half a column weighs 128, and (255 × 127
// + 128 × 128) / 255 is cut down to 191. The quarter of column 0 in the last case weighs 64, which
// gives 223.
TEST(FillPattern, PaintsTheRegionInMidGreyWithExactCoverage) {
    struct Case {
        const char* name;
        core::Subpath region;
        std::uint8_t alpha;
        std::vector<int> row;  // row 15, columns 0..22
    };
    // Over white: full grey 128; weight 128 gives 191; weight 64 gives 223.
    const Case cases[] = {
        {"whole pixels", square(10, 10, 20, 20), 255,
         {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 255, 255,
          255}},
        {"half a pixel to the right", square(10.5, 10, 20.5, 20), 255,
         {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 191, 128, 128, 128, 128, 128, 128, 128, 128, 128, 191, 255,
          255}},
        {"alpha 128", square(10, 10, 20, 20), 128,
         {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 191, 191, 191, 191, 191, 191, 191, 191, 191, 191, 255, 255,
          255}},
        {"past the left edge", square(-5, 10, 2.5, 20), 255,
         {128, 128, 191, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
          255}},
        {"past the left edge, ending in column 0", square(-5, 10, 0.25, 20), 255,
         {223, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
          255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::PaintPattern pattern = pattern_of({c.region});
        pattern.alpha = c.alpha;
        const Canvas canvas = fill(pattern);
        std::vector<int> row = canvas.red_row(15);
        // The tables end at column 22, so the seven columns after it are dropped before the
        // comparison.
        row.resize(23);
        EXPECT_EQ(row, c.row);
        // Each region covers rows 10 to 19, so rows 9 and 20 are its nearest neighbours and must
        // stay white.
        EXPECT_EQ(canvas.red_row(9), std::vector<int>(size, 255));
        EXPECT_EQ(canvas.red_row(20), std::vector<int>(size, 255));
        EXPECT_EQ(canvas.at(11, 15).g, canvas.at(11, 15).r);
    }
}

TEST(FillPattern, RowsCutByTheRegionGetTheirQuarterScanlines) {
    // From y = 10.5 to 12.25: row 10 is met by two sub-scanlines of four,
    // row 12 by one.
    const Canvas canvas = fill(pattern_of({square(5, 10.5, 8, 12.25)}));
    // These are rows 9 to 13. Row 10 has its sub-scanlines at 10.625 and 10.875 inside (weight
    // 128, so 191), row 11 has all four, and row 12 only the one at 12.125 (weight 64, so 223).
    const std::vector<int> column{255, 191, 128, 223, 255};
    std::vector<int> got = canvas.red_column(6);
    EXPECT_EQ(std::vector<int>(got.begin() + 9, got.begin() + 14), column);
}

// A point in the inner square is enclosed twice. Even-odd sees the count 2 and leaves it out;
// nonzero adds the directions, so 1 + 1 = 2 fills and 1 − 1 = 0 does not.
TEST(FillPattern, FillRules) {
    struct Case {
        const char* name;
        core::FillRule rule;
        bool inner_reversed;
        int inner;  // red of the inner square's pixels
    };
    const Case cases[] = {
        {"even-odd leaves a hole", core::FillRule::EvenOdd, false, 255},
        {"nonzero, same direction, fills", core::FillRule::NonZeroWinding, false, 128},
        {"nonzero, opposite direction, leaves a hole", core::FillRule::NonZeroWinding, true, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::PaintPattern pattern = pattern_of({square(5, 5, 25, 25), square(10, 10, 20, 20, c.inner_reversed)});
        pattern.fill_rule = c.rule;
        const Canvas canvas = fill(pattern);
        EXPECT_EQ(canvas.at(15, 15).r, c.inner);
        // This pixel lies in the outer square alone. It must be grey in every case, which tells a
        // hole apart from a fill that was dropped altogether.
        EXPECT_EQ(canvas.at(7, 15).r, 128);
    }
}

TEST(FillPattern, UsesTheFallbackColourAndIgnoresTheCell) {
    core::PaintPattern plain = pattern_of({square(3, 4, 17, 9)});
    plain.fallback_color = red;
    // The copy differs from plain only in fields that describe the tiling. Since neither pattern
    // has a cell attached, even a step of 1e-300 or a matrix that is not a number must not change
    // one byte.
    core::PaintPattern cell = plain;
    cell.xstep = 1e-300;
    cell.ystep = -7;
    cell.bbox = {0, 0, 1e9, 1e9};
    cell.matrix = core::Transform{nan, 0, 0, 0, 0, 0};
    cell.content_stream = {'0', ' ', 'g'};
    const Canvas a = fill(plain);
    EXPECT_EQ(a.at(5, 5), red);
    EXPECT_EQ(a.pixels, fill(cell).pixels);
}

TEST(FillPattern, DrawsNothing) {
    struct Case {
        const char* name;
        core::PaintPattern pattern;
    };
    // This square is the one used with alpha 0 and with the broken matrix. It lies well inside the
    // page, so an empty result there comes from the changed field and not from the place of the
    // region.
    core::PaintPattern transparent = pattern_of({square(3, 3, 9, 9)});
    transparent.alpha = 0;
    core::PaintPattern not_numbers = pattern_of({square(3, 3, 9, 9)});
    not_numbers.ctm_at_paint = core::Transform{nan, nan, nan, nan, nan, nan};
    const Case cases[] = {
        {"alpha 0", transparent},
        {"no subpaths", pattern_of({})},
        {"only lines of two points", pattern_of({{{1, 1}, {20, 20}}})},
        {"only flat edges", pattern_of({{{1, 5}, {20, 5}, {9, 5}}})},
        {"below the page", pattern_of({square(3, 40, 9, 50)})},
        {"a ctm that is not a number", not_numbers},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(fill(c.pattern).all_white());
    }
}

TEST(FillPattern, HugeRegionsAreCutToThePage) {
    // Page corners and middle lie deep inside the region, so each sampled row (0, 7, 14, 21 and
    // 28) must be full grey from side to side, with no partly covered pixel at the page edges.
    const Canvas canvas = fill(pattern_of({square(-1e300, -1e300, 1e300, 1e300)}));
    for (std::uint32_t y = 0; y < size; y += 7)
        EXPECT_EQ(canvas.red_row(y), std::vector<int>(size, 128));
}

// A cell filling the rectangle in red, in pattern space.
core::PaintPath cell_rect(double x, double y, double width, double height) {
    core::PaintPath path;
    path.segments = {{core::MoveTo{x, y}},
                     {core::LineTo{x + width, y}},
                     {core::LineTo{x + width, y + height}},
                     {core::LineTo{x, y + height}},
                     {core::ClosePath{}}};
    path.fill = core::FillRule::NonZeroWinding;
    path.fill_color = red;
    return path;
}

// A 10 × 10 checkerboard cell over the whole page: red squares at the cell's
// lower left and upper right, white between. Pattern space is page space,
// whose point (x, y) is pixel (x, 30 − y).
core::PaintPattern checkerboard() {
    auto cell = std::make_shared<core::PatternCell>();
    cell->paths = {cell_rect(0, 0, 5, 5), cell_rect(5, 5, 5, 5)};
    core::PaintPattern pattern = pattern_of({square(0, 0, 30, 30)});
    // The box is as large as the steps, so neighbouring cells meet without gap or overlap.
    pattern.bbox = {0, 0, 10, 10};
    pattern.xstep = 10;
    pattern.ystep = 10;
    pattern.cell = std::move(cell);
    return pattern;
}

// Probes are read at pixel centres. Pixel (12, 17) is page point (12.5, 12.5); taking off one step
// of 10 each way leaves (2.5, 2.5), in the lower-left red square. Pixel (7, 27) is (7.5, 2.5), in
// neither square, and stays white.
TEST(FillPattern, RepeatsTheCell) {
    struct Probe {
        std::uint32_t x = 0;
        std::uint32_t y = 0;
        core::Color color;
    };
    struct Case {
        const char* name;
        core::PaintPattern pattern;
        std::vector<Probe> probes;
    };
    core::PaintPattern uncoloured = checkerboard();
    uncoloured.cell_color = blue;
    core::PaintPattern quarter_turn = checkerboard();
    // This maps (x, y) to (−y, x). The red point (2.5, 2.5) goes to (−2.5, 2.5), which one step to
    // the right is (7.5, 2.5), or pixel (7, 27): red and white change places.
    quarter_turn.matrix = core::Transform{0, 1, -1, 0, 0, 0};
    core::PaintPattern doubled = checkerboard();
    doubled.matrix = core::Transform{2, 0, 0, 2, 0, 0};
    core::PaintPattern cut = checkerboard();
    // The steps stay at 10 while the box loses its right half, so the upper-right square vanishes
    // and the lower-left one still returns every 10 points.
    cut.bbox = {0, 0, 5, 10};
    core::PaintPattern steps_down_left = checkerboard();
    // Steps of −10 reach the same set of cell positions as steps of 10, so the picture must not
    // change.
    steps_down_left.xstep = -10;
    steps_down_left.ystep = -10;
    core::PaintPattern clipped = checkerboard();
    // The clip keeps the left half of the page. The last two probes of its case, in columns 22 and
    // 27, would be red without it.
    clipped.clip = core::ClipPaths{}.with(core::ClipPath{{{{0, 0}, {15, 0}, {15, 30}, {0, 30}}}});
    const Case cases[] = {
        {"coloured",
         checkerboard(),
         {{2, 27, red}, {7, 27, white}, {7, 22, red}, {2, 22, white}, {12, 17, red}, {17, 17, white}, {27, 2, red}}},
        {"uncoloured, in its cell colour", uncoloured, {{2, 27, blue}, {7, 27, white}, {7, 22, blue}}},
        {"turned a quarter", quarter_turn, {{2, 27, white}, {7, 27, red}, {2, 22, red}, {7, 22, white}}},
        {"twice the size", doubled, {{7, 27, red}, {12, 27, white}, {12, 17, red}, {2, 12, white}, {22, 7, red}}},
        {"cut by the cell box", cut, {{2, 27, red}, {7, 22, white}, {12, 27, red}}},
        {"negative steps", steps_down_left, {{2, 27, red}, {7, 27, white}, {7, 22, red}}},
        {"inside the clip only", clipped, {{2, 27, red}, {12, 17, red}, {22, 27, white}, {27, 22, white}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Canvas canvas = fill(c.pattern);
        for (const Probe& probe : c.probes)
            EXPECT_EQ(canvas.at(probe.x, probe.y), probe.color) << probe.x << ", " << probe.y;
    }
}

TEST(FillPattern, ExtremeCellSizesStayBounded) {
    // Cells of a millionth of a pixel paint their average, half red over
    // white; a cell of a billion pixels shows only its lower-left square.
    core::PaintPattern tiny = checkerboard();
    tiny.matrix = core::Transform{1e-7, 0, 0, 1e-7, 0, 0};
    const core::Color average = fill(tiny).at(15, 15);
    // Red and white both have a full red channel, so the mixture shows in green and blue alone.
    EXPECT_EQ(average.r, 255);
    EXPECT_NEAR(average.g, 128, 2);
    EXPECT_EQ(average.g, average.b);
    core::PaintPattern huge = checkerboard();
    huge.matrix = core::Transform{1e8, 0, 0, 1e8, 0, 0};
    const Canvas canvas = fill(huge);
    EXPECT_EQ(canvas.at(1, 1), red);
    EXPECT_EQ(canvas.at(28, 28), red);
}

TEST(FillPattern, FillsAStrokeOutlineInsteadOfTheSubpaths) {
    core::PaintPattern pattern = pattern_of({square(0, 0, 30, 30)});
    pattern.fallback_color = red;
    core::StrokeArea area;
    // With a width of 4 the line covers y 13 to 17, that is pixel rows 13 to 16, and it ends at x
    // 28.
    area.segments = {{core::MoveTo{2, 15}}, {core::LineTo{28, 15}}};
    area.style.line_width = 4;
    // Sharing the pattern's matrix lets the line be given in pixels too.
    area.ctm = pattern.ctm_at_paint;
    pattern.stroke_area = area;
    const Canvas canvas = fill(pattern);
    EXPECT_EQ(canvas.at(10, 13), red);
    EXPECT_EQ(canvas.at(10, 16), red);
    // Rows 10 and 19 and column 29 lie inside the subpath square but off the line, so white there
    // shows that the subpaths were not filled as well.
    EXPECT_EQ(canvas.at(10, 10), white);
    EXPECT_EQ(canvas.at(10, 19), white);
    EXPECT_EQ(canvas.at(29, 15), white);
}

}  // namespace pattern_test
}  // namespace zarn::render
