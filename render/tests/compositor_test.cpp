/*
 * Pins the pixel arithmetic of the compositor on canvases a few pixels wide: spans and vertical
 * bands with fractional edges, glyph coverage, clip masks and image samples. The drawing tests
 * take a PageBuffer from a white Canvas, draw through the buffer and read the result back from the
 * canvas, so the two share their pixels. The clip mask tests depend on order: the saved pixels
 * stand for the page before drawing, and the mask then mixes them with what was drawn. Expected
 * values are exact, so a change in rounding shows up here.
 */
#include "render/src/compositor.h"

#include "render/tests/support/canvas.h"

#include <gtest/gtest.h>

namespace zarn::render {
namespace compositor_test {

using fixtures::black;
using fixtures::Canvas;
using fixtures::red;
using fixtures::white;

// Black drawn on white leaves 255 − weight in every channel, so the rows
// below read as weights.
TEST(FillSpanAa, CoversCutPixelsByTheirFraction) {
    // The row is what six pixels hold after the draw. For the span 1.25 to 3.5, pixel 1 is covered
    // by 0.75, weight 191, and keeps 64. Pixel 2 is full and becomes 0. Pixel 3 is half covered:
    // 127.5 rounds up to 128 and leaves 127.
    struct Case {
        const char* name;
        double x0;
        double x1;
        std::uint8_t alpha;
        std::vector<int> row;
    };
    const Case cases[] = {
        {"inside one pixel, half covered", 2.25, 2.75, 255, {255, 255, 127, 255, 255, 255}},
        {"starting left of the page", -3.5, 2.5, 255, {0, 0, 127, 255, 255, 255}},
        {"ends cut, interior stored", 1.25, 3.5, 255, {255, 64, 0, 127, 255, 255}},
        {"interior blended at half alpha", 0.0, 6.0, 128, {127, 127, 127, 127, 127, 127}},
        {"whole pixels end exactly", 1.0, 3.0, 255, {255, 0, 0, 255, 255, 255}},
        {"running past the right edge", 4.5, 100.0, 255, {255, 255, 255, 255, 127, 0}},
        {"alpha 0", 0.0, 6.0, 0, {255, 255, 255, 255, 255, 255}},
        {"empty span", 3.0, 3.0, 255, {255, 255, 255, 255, 255, 255}},
        {"reversed span", 4.0, 1.0, 255, {255, 255, 255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(6, 2);
        PageBuffer page = canvas.buffer();
        fill_span_aa(page, 1, c.x0, c.x1, black, c.alpha);
        EXPECT_EQ(canvas.red_row(1), c.row);
        // The span was drawn on row 1, so a write to the wrong row would darken this one.
        EXPECT_EQ(canvas.red_row(0), std::vector<int>(6, 255));
    }
}

TEST(FillSpanAa, RowsOffThePageAreNotTouched) {
    // With two rows, 2 is the first row past the bottom. The signed 64-bit type lets −1 arrive as
    // a negative row.
    for (std::int64_t y : {-1, 2, 1000}) {
        Canvas canvas(4, 2);
        PageBuffer page = canvas.buffer();
        fill_span_aa(page, y, 0, 4, black, 255);
        EXPECT_TRUE(canvas.all_white()) << y;
    }
}

TEST(FillVbandAa, WeightsEndRowsAndEdgeColumns) {
    // The band is centred on x and at least one pixel wide, and its ends may come in either order.
    // Row and column fractions multiply. At x = 10.25 with width 1 the band spans 9.75 to 10.75,
    // so column 10 is covered by 0.75; rows 2.25 to 2.75 give 0.5. The product 0.375 is weight 96,
    // which leaves 159.
    struct Case {
        const char* name;
        double x;
        double y_a;
        double y_b;
        double line_width;
        std::uint32_t column;
        std::vector<int> column_values;  // rows 0..9 of `column`
    };
    const Case cases[] = {
        {"a hairline is one pixel wide", 10.5, 2, 5, 0.2, 10, {255, 255, 0, 0, 0, 255, 255, 255, 255, 255}},
        {"ends given bottom first", 10.5, 5, 2, 1, 10, {255, 255, 0, 0, 0, 255, 255, 255, 255, 255}},
        {"inside one row", 10.5, 2.25, 2.75, 1, 10, {255, 255, 127, 255, 255, 255, 255, 255, 255, 255}},
        {"edge column of a row cut in half", 10.25, 2.25, 2.75, 1, 10,
         {255, 255, 159, 255, 255, 255, 255, 255, 255, 255}},
        {"above the page top, one row", 10.5, -0.5, 0.25, 1, 10,
         {191, 255, 255, 255, 255, 255, 255, 255, 255, 255}},
        {"below the page, last row full", 10.5, 7.5, 20, 1, 10, {255, 255, 255, 255, 255, 255, 255, 127, 0, 0}},
        {"left edge column a quarter covered", 10.25, 2, 4, 1, 9, {255, 255, 191, 191, 255, 255, 255, 255, 255, 255}},
        {"right edge column three quarters", 10.25, 2, 4, 1, 10, {255, 255, 64, 64, 255, 255, 255, 255, 255, 255}},
        {"empty band", 10.5, 3, 3, 1, 10, std::vector<int>(10, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(20, 10);
        PageBuffer page = canvas.buffer();
        fill_vband_aa(page, black, c.x, c.y_a, c.y_b, c.line_width);
        EXPECT_EQ(canvas.red_column(c.column), c.column_values);
    }
}

TEST(FillVbandAa, OnlyTheBandsColumnsChange) {
    Canvas canvas(20, 10);
    PageBuffer page = canvas.buffer();
    fill_vband_aa(page, black, 10.5, 0, 10, 3);
    for (std::uint32_t x = 0; x < 20; ++x) {
        // Width 3 around 10.5 runs from 9 to 12, so columns 9, 10 and 11 are fully covered and
        // there is no partial edge.
        const int expected = x >= 9 && x <= 11 ? 0 : 255;
        EXPECT_EQ(canvas.red_column(x), std::vector<int>(10, expected)) << x;
    }
}

TEST(CompositeCoverage, DrawsOnlyWhereTheBitmapOverlapsThePage) {
    Canvas canvas(10, 10);
    PageBuffer page = canvas.buffer();
    CoverageBitmap bitmap;
    bitmap.coverage = {10, 20, 30, 40, 50, 60};
    bitmap.width = 3;
    bitmap.height = 2;
    bitmap.left = -1;
    bitmap.top = 8;
    composite_coverage(page, bitmap, black, 0, 1);  // rows 9 and 10, columns −1 to 1
    std::vector<int> last_row(10, 255);
    // The first bitmap row, 10, 20, 30, lands on columns −1, 0 and 1. The 10 falls off the left
    // side, yet 20 must still go to column 0 rather than the row starting over with 10. The second
    // row would be page row 10, below the last one.
    last_row[0] = 255 - 20;
    last_row[1] = 255 - 30;
    EXPECT_EQ(canvas.red_row(9), last_row);
    for (std::uint32_t y = 0; y < 9; ++y)
        EXPECT_EQ(canvas.red_row(y), std::vector<int>(10, 255)) << y;
}

TEST(CompositeCoverage, BlendsEveryWeightAndSkipsZero) {
    Canvas canvas(3, 1);
    PageBuffer page = canvas.buffer();
    CoverageBitmap bitmap;
    bitmap.coverage = {0, 255, 100};
    bitmap.width = 3;
    bitmap.height = 1;
    composite_coverage(page, bitmap, red, 0, 0);
    EXPECT_EQ(canvas.at(0, 0), white);
    EXPECT_EQ(canvas.at(1, 0), red);
    // Red keeps its full red channel over white, while green and blue drop by the weight: 255 −
    // 100 = 155.
    EXPECT_EQ(canvas.at(2, 0), (core::Color{255, 155, 155}));
}

TEST(ApplyClipMask, MixesDrawnAndSavedByTheMaskByte) {
    Canvas canvas(4, 1);
    PageBuffer page = canvas.buffer();
    // Three bytes for each pixel of the box, laid out row by row.
    const std::vector<std::uint8_t> saved(4 * 3, 255);  // white before drawing
    fill_span_aa(page, 0, 0, 4, red, 255);
    PageMask mask{{255, 0, 128}, 3, 1};  // narrower than the box: column 3 is off the mask
    apply_clip_mask(page, 0, 0, 4, 1, mask, saved);
    EXPECT_EQ(canvas.at(0, 0), red);
    EXPECT_EQ(canvas.at(1, 0), white);
    // Mask 128 keeps 128 of 255 parts of the drawn red and takes 127 from the saved white, so
    // green and blue come to 127. Column 3, past the mask's width, keeps what was drawn.
    EXPECT_EQ(canvas.at(2, 0), (core::Color{255, 127, 127}));
    EXPECT_EQ(canvas.at(3, 0), red);
}

TEST(ApplyClipMask, ReadsTheSavedBoxRelativeToItsCorner) {
    Canvas canvas(4, 4);
    PageBuffer page = canvas.buffer();
    // A 2 × 2 box at (1, 2), saved as green, drawn red, restored by mask 0.
    std::vector<std::uint8_t> saved;
    for (int i = 0; i < 4; ++i)
        saved.insert(saved.end(), {0, 255, 0});
    for (int y = 2; y < 4; ++y)
        fill_span_aa(page, y, 1, 3, red, 255);
    PageMask mask{std::vector<std::uint8_t>(16, 0), 4, 4};
    // The box ends before (3, 4), and its first pixel (1, 2) is the first of the four saved ones.
    // Counting from the page corner would start at byte (2 × 4 + 1) × 3 = 27, beyond the 12 bytes
    // held.
    apply_clip_mask(page, 1, 2, 3, 4, mask, saved);
    for (std::uint32_t y = 2; y < 4; ++y) {
        EXPECT_EQ(canvas.at(1, y), fixtures::green);
        EXPECT_EQ(canvas.at(2, y), fixtures::green);
    }
    EXPECT_EQ(canvas.at(0, 2), white);
}

TEST(ApplyClipMask, ReadsAMaskPlacedOnPartOfThePage) {
    Canvas canvas(4, 3);
    PageBuffer page = canvas.buffer();
    const std::vector<std::uint8_t> saved(4 * 3 * 3, 255);
    for (int y = 0; y < 3; ++y)
        fill_span_aa(page, y, 0, 4, red, 255);
    // Covers columns 1..2 of rows 1..2: hides (1, 1) and (2, 2) only.
    PageMask mask{{0, 255, 255, 0}, 2, 2, 1, 1};
    apply_clip_mask(page, 0, 0, 4, 3, mask, saved);
    const std::vector<int> red_row(4, 255);
    EXPECT_EQ(canvas.red_row(0), red_row);
    // Pixel (1, 1) reads mask byte 0 and (2, 2) reads byte 3, both 0, so they go back to white.
    // Pixels (2, 1) and (1, 2) read the two 255 bytes between. Pixels beside the mask keep their
    // red.
    EXPECT_EQ(canvas.at(1, 1), white);
    EXPECT_EQ(canvas.at(2, 1), red);
    EXPECT_EQ(canvas.at(1, 2), red);
    EXPECT_EQ(canvas.at(2, 2), white);
    EXPECT_EQ(canvas.at(0, 1), red);
    EXPECT_EQ(canvas.at(3, 2), red);
}

TEST(SampleImagePixel, ConvertsByComponentCount) {
    struct Case {
        const char* name;
        std::uint32_t components;
        std::vector<std::uint8_t> samples;
        core::Color color;
    };
    // Four components are ink amounts, so zeros give white and full cyan removes the red channel.
    // With two components the samples fill red and green, and the missing blue is 0.
    const Case cases[] = {
        {"grey", 1, {77}, {77, 77, 77}},
        {"rgb", 3, {1, 2, 3}, {1, 2, 3}},
        {"no ink is white", 4, {0, 0, 0, 0}, {255, 255, 255}},
        {"full black ink", 4, {0, 0, 0, 255}, {0, 0, 0}},
        {"full cyan", 4, {255, 0, 0, 0}, {0, 255, 255}},
        {"two components never read past the samples", 2, {10, 20}, {10, 20, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImageView image{1, 1, c.components, c.samples};
        EXPECT_EQ(sample_image_pixel(image, 0, 0), c.color);
    }
}

TEST(SampleImagePixel, AddressesRowsAndColumns) {
    const std::vector<std::uint8_t> samples = {0, 1, 2, 3, 4, 5};  // 3 × 2 grey
    const ImageView image{3, 2, 1, samples};
    EXPECT_EQ(sample_image_pixel(image, 2, 0), (core::Color{2, 2, 2}));
    // Column 1 of row 1 is sample 1 × 3 + 1 = 4. Each sample equals its own index, so a wrong
    // stride shows directly in the colour.
    EXPECT_EQ(sample_image_pixel(image, 1, 1), (core::Color{4, 4, 4}));
}

}  // namespace compositor_test
}  // namespace zarn::render
