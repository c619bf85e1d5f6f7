/*
 * Builds small JBIG2 streams in memory, runs them through decode_jbig2 and compares the resulting
 * page, which has one byte per pixel with 0x00 black and 0xFF white. Two tests skip the stream and
 * call jbig2_compose_region on a page directly, to pin down clipping and the combination
 * operators. Generic regions are coded by the test MqEncoder and wrapped as segments, so the last
 * test covers the path from coded bits to the composed page.
 */
#include "image/src/jbig2/own_decoder.h"

#include "image/src/jbig2/regions/region.h"
#include "image/tests/jbig2/mq_encoder.h"
#include "image/tests/jbig2/segment_bytes.h"

#include <gtest/gtest.h>

namespace zarn::image {
namespace own_decoder_test {

using Bytes = std::vector<std::uint8_t>;
using jbig2_test::concat;
using jbig2_test::page_information;
using jbig2_test::region_info;
using jbig2_test::segment;

constexpr std::uint64_t plenty = 1 << 24;

TEST(DecodeJbig2, PagesAndSkippedSegments) {
    // Dropping the final byte makes the page information one byte too short to be accepted.
    Bytes short_page_information = page_information(3, 2, 4);
    short_page_information.pop_back();
    struct Case {
        const char* name;
        Bytes data;
        std::optional<Bytes> page;
    };
    // A missing page means the decode must fail. The last argument of page_information sets the
    // starting colour in these cases: 4 gives black and 0 gives white. Damage after a good page
    // still fails the whole decode, as the stray byte shows, while an unneeded segment of type 62
    // leaves the page as it was.
    const Case cases[] = {
        {"empty data", {}, std::nullopt},
        {"end of page only", segment(1, 49, {}, {}), std::nullopt},
        {"page information of 18 bytes", segment(1, 48, {}, short_page_information), std::nullopt},
        {"default black page", segment(1, 48, {}, page_information(3, 2, 4)), Bytes(6, 0x00)},
        {"white page", segment(1, 48, {}, page_information(3, 2, 0)), Bytes(6, 0xFF)},
        {"zero width", segment(1, 48, {}, page_information(0, 2, 0)), std::nullopt},
        {"striped page of unknown height", segment(1, 48, {}, page_information(3, 0xFFFFFFFF, 0)), std::nullopt},
        {"second page replaces the first",
         concat({segment(1, 48, {}, page_information(3, 2, 4)), segment(2, 48, {}, page_information(2, 1, 0))}),
         Bytes(2, 0xFF)},
        {"type 62 with any data is skipped",
         concat({segment(1, 48, {}, page_information(1, 1, 0)), segment(2, 62, {}, {0xDE, 0xAD})}), Bytes(1, 0xFF)},
        {"stray byte after the last segment", concat({segment(1, 48, {}, page_information(1, 1, 0)), Bytes{0}}),
         std::nullopt},
        {"halftone region without a pattern dictionary",
         concat({segment(1, 48, {}, page_information(1, 1, 0)), segment(2, 22, {}, Bytes(40, 0))}), std::nullopt},
        {"refinement region without a stored region",
         concat({segment(1, 48, {}, page_information(1, 1, 0)),
                 segment(2, 42, {}, concat({region_info(1, 1, 0, 0, 0), Bytes{1}}))}),
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = decode_jbig2(c.data, std::nullopt, plenty);
        // Stops before value() is called on a failed result, or before an unexpected page is taken
        // for a pass.
        ASSERT_EQ(page.ok(), c.page.has_value());
        if (c.page) {
            EXPECT_EQ(page.value(), *c.page);
        }
    }
}

TEST(DecodeJbig2, PageLargerThanTheBudgetIsASizeLimit) {
    const Bytes data = segment(1, 48, {}, page_information(100, 100, 0));
    auto page = decode_jbig2(data, std::nullopt, 9999);
    // The page costs one unit of budget per pixel, so 100 × 100 fits in exactly 10000 and misses
    // by one at 9999.
    ASSERT_FALSE(page.ok());
    EXPECT_EQ(page.error(), Jbig2Failure::SizeLimit);
    EXPECT_TRUE(decode_jbig2(data, std::nullopt, 10000).ok());
    // Past the pixel cap the page is refused whatever the budget.
    auto huge = decode_jbig2(segment(1, 48, {}, page_information(65536, 8193, 0)), std::nullopt, UINT64_MAX);
    ASSERT_FALSE(huge.ok());
    EXPECT_EQ(huge.error(), Jbig2Failure::Undecodable);
}

TEST(ComposeRegion, ClipsToThePage) {
    struct Case {
        const char* name;
        std::int32_t x;
        std::int32_t y;
        std::vector<std::uint32_t> black_columns_of_row_0;
    };
    // The region is 10 wide and 2 high on a page of 16 × 3. At x = 12 it would reach column 21 and
    // is cut after 15; at x = -1 its first column is lost and the other nine land on 0 to 8.
    const Case cases[] = {
        {"width 10 at page width - 4", 12, 0, {12, 13, 14, 15}},
        {"x = -1 covers columns 0 to 8", -1, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"below the page", 0, 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Jbig2Page page{Bytes(16 * 3, 0xFF), 16, 3};
        const RegionBitmap region{Bytes(10 * 2, 0x00), 10, 2, c.x, c.y, CombinationOperator::Or};
        jbig2_compose_region(page, region);
        std::vector<std::uint32_t> black;
        for (std::uint32_t x = 0; x < 16; ++x)
            if (page.bytes[x] == 0x00)
                black.push_back(x);
        EXPECT_EQ(black, c.black_columns_of_row_0);
        EXPECT_EQ(page.bytes[2 * 16 + 5], 0xFF);  // row 2 lies below a 2-row region at y 0
    }
}

TEST(ComposeRegion, Operators) {
    // Region pixels (black, black, white, white) over page (black, white, black, white).
    struct Case {
        std::uint8_t bits;
        Bytes result;
    };
    // The four pixels cover each pairing of region and page colour once, so a row is the
    // operator's full truth table with black as 1. Region 1100 over page 1010 gives 1110 for 0,
    // 1000 for 1, 0110 for 2, 1001 for 3 and 1100 for 4. The value 6 must give the same result as
    // 0.
    const Case cases[] = {
        {0, {0x00, 0x00, 0x00, 0xFF}}, {1, {0x00, 0xFF, 0xFF, 0xFF}}, {2, {0xFF, 0x00, 0x00, 0xFF}},
        {3, {0x00, 0xFF, 0xFF, 0x00}}, {4, {0x00, 0x00, 0xFF, 0xFF}}, {6, {0x00, 0x00, 0x00, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.bits));
        Jbig2Page page{{0x00, 0xFF, 0x00, 0xFF}, 4, 1};
        // Any byte other than 0xFF is black in a region.
        const RegionBitmap region{{0x00, 0x01, 0xFF, 0xFF}, 4, 1, 0, 0, combination_operator(c.bits)};
        jbig2_compose_region(page, region);
        EXPECT_EQ(page.bytes, c.result);
    }
}

// A generic region segment coded with template 0 and nominal adaptive pixels.
Bytes generic_segment(std::uint32_t number, std::uint8_t type, const jbig2_test::TestBitmap& bitmap, std::uint32_t x,
                      std::uint32_t y, std::uint8_t op) {
    // These offsets appear a second time in the segment header as signed bytes, where 0xFD is -3
    // and 0xFE is -2. Both lists must agree, or the decoder would form other contexts than the
    // encoder did.
    const std::vector<AdaptivePixel> at{{3, -1}, {-3, -1}, {2, -2}, {-2, -2}};
    jbig2_test::MqEncoder encoder;
    // Template 0 forms a 16-bit context, so it needs 1 << 16 entries.
    ContextTable contexts = new_context_table(1 << 16);
    jbig2_test::encode_generic(encoder, contexts, bitmap, 0, at);
    return segment(number, type, {},
                   concat({region_info(bitmap.width, bitmap.height, x, y, op), Bytes{0x00, 3, 0xFF, 0xFD, 0xFF, 2, 0xFE, 0xFE, 0xFE},
                           encoder.finish()}));
}

TEST(DecodeJbig2, GenericRegionsOntoThePage) {
    const jbig2_test::TestBitmap cross{3, 3, {0, 1, 0, 1, 1, 1, 0, 1, 0}};
    // Segments take effect in stream order. The cross, placed at (1, 1), blackens columns 1 to 3
    // of row 2 and column 2 of rows 1 and 3. The XOR block then meets four white pixels and turns
    // them black. Had the last region been drawn, the OR would have made the whole page black.
    const Bytes data = concat({segment(1, 48, {}, page_information(4, 4, 0)),
                               generic_segment(2, 38, cross, 1, 1, 0),
                               // An XOR of a full block at (0, 0) inverts the top-left 2 × 2.
                               generic_segment(3, 39, {2, 2, {1, 1, 1, 1}}, 0, 0, 2),
                               // An intermediate region is kept, not drawn.
                               generic_segment(4, 36, {4, 4, Bytes(16, 1)}, 0, 0, 0)});
    auto page = decode_jbig2(data, std::nullopt, plenty);
    ASSERT_TRUE(page.ok());
    const Bytes expected = {0x00, 0x00, 0xFF, 0xFF,  //
                            0x00, 0x00, 0x00, 0xFF,  //
                            0xFF, 0x00, 0x00, 0x00,  //
                            0xFF, 0xFF, 0x00, 0xFF};
    EXPECT_EQ(page.value(), expected);
}

}  // namespace own_decoder_test
}  // namespace zarn::image
