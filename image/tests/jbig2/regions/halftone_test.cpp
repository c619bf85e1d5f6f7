/*
 * Checks halftone decoding in stages: painting a grid of patterns, refusing a region up front,
 * cutting a collective bitmap into patterns and filling up short MMR data. The grid tests skip the
 * bitstream and hand bit planes straight to render_halftone_grid, which turns each cell's bits
 * into a pattern index and paints that pattern into a cleared region buffer. The buffer is then
 * compared as text or just the success of the call is checked.
 */
#include "image/src/jbig2/regions/halftone.h"

#include "image/src/jbig2/own_decoder.h"
#include "image/src/jbig2/regions/generic.h"
#include "image/src/jbig2/regions/pattern_dict.h"
#include "image/tests/jbig2/segment_bytes.h"

#include <gtest/gtest.h>

namespace zarn::image {
namespace halftone_test {

using Bytes = std::vector<std::uint8_t>;

// Pattern 0 white, pattern 1 a single black pixel, patterns 2 and 3 two
// black pixels side by side (all 2 × 1).
const std::vector<Pattern> patterns = {
    {2, 1, {0xFF, 0xFF}}, {2, 1, {0x00, 0xFF}}, {2, 1, {0x00, 0x00}}, {2, 1, {0xFF, 0x00}}};

// A nonzero byte becomes '#', which suits the buffer of render_halftone_grid, where black is
// nonzero. decode_generic_region returns 0x00 for black, so its result would come out inverted
// here.
std::string picture(const Bytes& region, std::uint32_t width) {
    std::string out;
    for (std::size_t i = 0; i < region.size(); ++i) {
        out += region[i] ? '#' : '.';
        if ((i + 1) % width == 0)
            out += '|';
    }
    return out;
}

// In the third case x is (-256 + 512 * ng) >> 8, so the columns are -1 and 1, and y is 512 * mg >>
// 8, so the rows are 0 and 2. Pattern 1 is black on its left pixel only: the cell at -1 loses that
// pixel, the cell at 1 leaves '#' in column 1.
TEST(RenderHalftoneGrid, Placement) {
    struct Case {
        const char* name;
        std::int32_t grid_x;
        std::int32_t grid_y;
        std::uint16_t vector_x;
        std::uint16_t vector_y;
        std::uint8_t op_bits;
        std::string expected;
    };
    // A 2 × 2 grid, every cell value 1 (planes 0 then 1: running XOR 0, 1).
    const Case cases[] = {
        {"HRX 256: cell (mg, ng) at (ng, mg)", 0, 0, 256, 0, 0, "##..|##..|....|"},
        {"HRY 256: cell (mg, ng) at (mg, 1 - ng)", 0, 256, 0, 256, 0, "##..|##..|....|"},
        {"HGX -1 clips the first pattern column; HRX steps rows too", -256, 0, 512, 0, 0, ".#..|....|.#..|"},
        {"operator 6 is OR", 0, 0, 256, 0, 6, "##..|##..|....|"},
    };
    const std::vector<Bytes> planes = {Bytes(4, 0), Bytes(4, 1)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HalftoneParams params;
        params.width = 4;
        params.height = 3;
        params.grid_width = 2;
        params.grid_height = 2;
        params.grid_x = c.grid_x;
        params.grid_y = c.grid_y;
        params.vector_x = c.vector_x;
        params.vector_y = c.vector_y;
        params.op = combination_operator(c.op_bits);
        Bytes region(12, 0);
        ASSERT_TRUE(render_halftone_grid(planes, params, patterns, region).ok());
        EXPECT_EQ(picture(region, 4), c.expected);
    }
}

TEST(RenderHalftoneGrid, GrayCodedValues) {
    HalftoneParams params;
    params.width = 2;
    params.height = 1;
    params.grid_width = 1;
    params.grid_height = 1;
    params.op = CombinationOperator::Replace;
    struct Case {
        std::uint8_t first;
        std::uint8_t second;
        std::string expected;  // the pattern of the value, drawn
    };
    // Bits 1, 1 give 10 = 2; bits 1, 0 give 11 = 3; bits 0, 1 give 01 = 1.
    const Case cases[] = {{1, 1, "##|"}, {1, 0, ".#|"}, {0, 1, "#.|"}, {0, 0, "..|"}};
    // The first plane holds the high bit, and the lower bit is XORed with the decoded bit above
    // it. For 1, 0 the low bit is 0 ^ 1 = 1, so the value is 3, whose pattern is stored as 0xFF,
    // 0x00 and drawn as '.#'.
    for (const Case& c : cases) {
        const std::vector<Bytes> planes = {{c.first}, {c.second}};
        Bytes region(2, 0);
        ASSERT_TRUE(render_halftone_grid(planes, params, patterns, region).ok());
        EXPECT_EQ(picture(region, 2), c.expected);
    }
    // One pattern: a cell of value 1 names nothing.
    const std::vector<Bytes> one_plane = {{1}};
    Bytes region(2, 0);
    // An index past the last pattern is an error; it is not clamped.
    EXPECT_FALSE(render_halftone_grid(one_plane, params, std::span(patterns).first(1), region).ok());
}

TEST(RenderHalftoneGrid, CellsStackedOnOneSpotStopPainting) {
    // A zero grid vector puts every cell at the origin: a big grid would
    // paint the same 2 × 2 pixels over and over.
    const Pattern square = {2, 2, {0x00, 0x00, 0x00, 0x00}};
    HalftoneParams params;
    params.width = 2;
    params.height = 2;
    params.op = CombinationOperator::Xor;
    struct Case {
        std::uint32_t grid_side;
        bool ok;
    };
    // Side 8 paints 64 cells of 4 pixels, 256 in all, and passes. Side 512 asks for 262,144 cells,
    // over a million pixel writes into a 4-pixel region, and must be refused.
    for (const Case c : {Case{8, true}, Case{512, false}}) {
        SCOPED_TRACE(c.grid_side);
        params.grid_width = params.grid_height = c.grid_side;
        const std::vector<Bytes> planes = {Bytes(std::size_t(c.grid_side) * c.grid_side, 0)};
        Bytes region(4, 0);
        EXPECT_EQ(render_halftone_grid(planes, params, std::span(&square, 1), region).ok(), c.ok);
    }
}

TEST(DecodeHalftoneRegion, MmrAcceptsOnlyOnePlane) {
    HalftoneParams params;
    params.width = 4;
    params.height = 4;
    params.mmr = true;
    params.grid_width = 2;
    params.grid_height = 2;
    Jbig2Budget budget(1 << 20);
    auto region = decode_halftone_region(params, {}, patterns, nullptr, budget);  // 4 patterns: 2 planes
    ASSERT_FALSE(region.ok());
    // Nothing has been charged to the budget, so the refusal comes before any decoding memory is
    // counted.
    EXPECT_EQ(budget.used(), 0u);
}

TEST(SplitCollectiveBitmap, CutsPatternsSideBySide) {
    const Bytes collective = {1, 2, 3, 4, 5, 6,  //
                              7, 8, 9, 10, 11, 12};
    // A row of the collective is 3 * 2 = 6 pixels wide. Pattern 1 takes columns 2 and 3 of both
    // rows: 3, 4 and then 9, 10.
    auto split = split_collective_bitmap(collective, 2, 2, 3);
    ASSERT_TRUE(split.ok());
    EXPECT_EQ(split.value()[1].pixels, (Bytes{3, 4, 9, 10}));
    // Two patterns need 2 * 2 * 2 = 8 pixels, and the 4 left over make the call fail.
    EXPECT_FALSE(split_collective_bitmap(collective, 2, 2, 2).ok());
}

// Group 4 bits of an 8-column row all black (horizontal mode, white 0,
// black 8) followed by an end-of-facsimile-block: one row for an 8 × 4 region.
const Bytes one_black_row_then_eofb = {0b00100110, 0b10100010, 0b10000000, 0b00001000, 0b00000000, 0b10000000};

TEST(DecodeGenericRegion, ShortMmrDataIsPaddedWithWhiteRows) {
    GenericRegionParams params{8, 4, 0, false, true, {}};
    Jbig2Budget budget(1 << 20);
    auto region = decode_generic_region(one_black_row_then_eofb, params, nullptr, budget);
    ASSERT_TRUE(region.ok());
    Bytes expected(32, 0xFF);
    // Row 0 comes from the data; the 24 pixels of rows 1 to 3 stay 0xFF, so data that ends early
    // still succeeds.
    std::fill(expected.begin(), expected.begin() + 8, 0x00);
    EXPECT_EQ(region.value(), expected);
}

}  // namespace halftone_test
}  // namespace zarn::image
