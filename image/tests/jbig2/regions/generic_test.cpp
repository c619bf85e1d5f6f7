/*
 * Tests the generic region decoder by comparing its packed implementation with a slow one that
 * builds each context pixel by pixel. Both decode the same bytes with their own decoder and fresh
 * contexts, and their bitmaps must match exactly. A second check decodes bitmaps coded by the test
 * encoder, so that a mistake shared by the two decoders' inputs is less likely to pass. The
 * remaining tests go through decode_generic_region and look at parameter checks, budget accounting
 * and the limit on work past the end of the data.
 */
#include "image/src/jbig2/regions/generic.h"

#include "image/src/jbig2/limits.h"
#include "image/tests/jbig2/mq_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace zarn::image {
namespace generic_test {

using jbig2_test::MqEncoder;
using jbig2_test::reference_context;
using jbig2_test::TestBitmap;

TEST(Jbig2AllocBitmap, SizeChecks) {
    struct Case {
        std::uint32_t width;
        std::uint32_t height;
        bool ok;
    };
    // The largest accepted area is 65536 × 8192, and one more row is refused. 65537 × 1 has a tiny
    // area and still fails, so the width has a limit of its own.
    const Case cases[] = {
        {65536, 8192, true}, {65536, 8193, false}, {65537, 1, false}, {0, 5, false}, {5, 0, false}, {1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.width) + "x" + ::testing::PrintToString(c.height));
        EXPECT_EQ(jbig2_alloc_bitmap(c.width, c.height).ok(), c.ok);
    }
}

// The per-pixel definition, decoding the same data as the fast path.
TestBitmap decode_reference(std::span<const std::uint8_t> data, std::uint32_t width, std::uint32_t height,
                            std::uint8_t gb_template, bool tpgdon, const std::vector<AdaptivePixel>& at) {
    MqDecoder decoder = mq_init(data);
    ContextTable contexts = new_context_table(generic_context_count(gb_template));
    TestBitmap b{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, 0)};
    // One fixed context per template, used for the bit that comes before each row when typical
    // prediction is on.
    const std::uint32_t sltp[] = {0x9B25, 0x0795, 0x00E5, 0x0195};
    int ltp = 0;
    for (std::uint32_t y = 0; y < height; ++y) {
        if (tpgdon) {
            // The coded bit says whether the state changes, not what it is, so ltp must carry over
            // from row to row. After the bits 1, 0, 1 the first two rows are copies and the third
            // is decoded.
            ltp ^= mq_decode(decoder, contexts, sltp[gb_template]);
            if (ltp) {
                // A copied row takes no pixel decisions from the decoder. Above the first row at()
                // reads 0, so a copy there is white.
                for (std::uint32_t x = 0; x < width; ++x)
                    b.pixels[y * width + x] = static_cast<std::uint8_t>(b.at(x, static_cast<std::int64_t>(y) - 1));
                continue;
            }
        }
        for (std::uint32_t x = 0; x < width; ++x)
            b.pixels[y * width + x] =
                static_cast<std::uint8_t>(mq_decode(decoder, contexts, reference_context(b, gb_template, at, x, y)));
    }
    return b;
}

// Runs the packed decoder and unpacks its result to one byte per pixel, row by row, so that it can
// be compared directly with a TestBitmap.
TestBitmap decode_fast(std::span<const std::uint8_t> data, std::uint32_t width, std::uint32_t height,
                       std::uint8_t gb_template, bool tpgdon, const std::vector<AdaptivePixel>& at) {
    MqDecoder decoder = mq_init(data);
    ContextTable contexts = new_context_table(generic_context_count(gb_template));
    PackedBitmap packed = new_packed_bitmap(width, height);
    decode_generic_packed(decoder, contexts.data(), gb_template, tpgdon, at, packed);
    TestBitmap b{width, height, {}};
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            b.pixels.push_back(static_cast<std::uint8_t>(packed.pixel(x, y)));
    return b;
}

TEST(DecodeGenericPacked, MatchesThePerPixelDefinitionOnRandomData) {
    // The fixed seed makes a failing template and round come back on the next run.
    std::mt19937 random(2024);
    for (std::uint8_t gb_template = 0; gb_template < 4; ++gb_template) {
        for (int round = 0; round < 40; ++round) {
            // Widths from 1 to 70 include rows that end inside a byte as well as rows longer than
            // 64 pixels.
            const std::uint32_t width = 1 + random() % 70;
            const std::uint32_t height = 1 + random() % 12;
            std::vector<AdaptivePixel> at(generic_adaptive_pixel_count(gb_template));
            for (AdaptivePixel& a : at) {
                // Mostly near the pixel, sometimes far, sometimes on rows
                // not yet decoded.
                const int spread = round % 3 == 0 ? 40 : 9;
                // Offsets reach 9 or 40 columns to either side and from four rows above to one row
                // below. Positions at or after the current pixel are allowed here, and both
                // decoders must read them as 0.
                a = {static_cast<std::int32_t>(random() % (2 * spread + 1)) - spread,
                     static_cast<std::int32_t>(random() % 6) - 4};
            }
            // Any bytes decode to some bitmap, so random data needs no encoder. Odd rounds use
            // plain random bytes; even rounds AND two draws, which leaves about a quarter of the
            // bits set.
            std::vector<std::uint8_t> data(1 + random() % 300);
            // Biased bytes give both busy and sparse bitmaps.
            for (std::uint8_t& byte : data)
                byte = static_cast<std::uint8_t>(round % 2 ? random() : random() & random());
            // Every fifth round puts the adaptive pixels at their nominal
            // places, which take a path of their own.
            if (round % 5 == 4) {
                at = gb_template == 0 ? std::vector<AdaptivePixel>{{3, -1}, {-3, -1}, {2, -2}, {-2, -2}}
                     : gb_template == 1 ? std::vector<AdaptivePixel>{{3, -1}}
                                        : std::vector<AdaptivePixel>{{2, -1}};
            }
            // Rounds 1, 5, 9 and so on use typical prediction. Rounds 9 and 29 combine it with the
            // nominal adaptive pixels.
            const bool tpgdon = round % 4 == 1;
            SCOPED_TRACE(::testing::Message() << "template " << int(gb_template) << " round " << round);
            EXPECT_EQ(decode_fast(data, width, height, gb_template, tpgdon, at).pixels,
                      decode_reference(data, width, height, gb_template, tpgdon, at).pixels);
        }
    }
}

TEST(DecodeGenericPacked, DecodesWhatTheTemplateEncoded) {
    std::mt19937 random(99);
    for (std::uint8_t gb_template = 0; gb_template < 4; ++gb_template) {
        TestBitmap bitmap{37, 23, {}};
        // A checkerboard of blocks 5 wide and 3 high with about one pixel in 17 flipped, so the
        // contexts see regular patterns and exceptions to them.
        for (std::uint32_t y = 0; y < bitmap.height; ++y)
            for (std::uint32_t x = 0; x < bitmap.width; ++x)
                bitmap.pixels.push_back(static_cast<std::uint8_t>(((x / 5 + y / 3) % 2) ^ (random() % 17 == 0)));
        // Template 1 gets (2, -1) here, not its nominal (3, -1), so it is tested with a moved
        // adaptive pixel.
        const std::vector<AdaptivePixel> at = gb_template == 0 ? std::vector<AdaptivePixel>{{3, -1}, {-3, -1}, {2, -2}, {-2, -2}}
                                                               : std::vector<AdaptivePixel>{{2, -1}};
        MqEncoder encoder;
        ContextTable contexts = new_context_table(generic_context_count(gb_template));
        jbig2_test::encode_generic(encoder, contexts, bitmap, gb_template, at);
        const std::vector<std::uint8_t> data = encoder.finish();
        SCOPED_TRACE(int(gb_template));
        // Typical prediction must be off, because encode_generic writes no bit before a row.
        EXPECT_EQ(decode_fast(data, bitmap.width, bitmap.height, gb_template, false, at).pixels, bitmap.pixels);
    }
}

TEST(DecodeGenericRegion, ParameterChecks) {
    struct Case {
        const char* name;
        GenericRegionParams params;
    };
    // Template 0 takes four adaptive pixels and template 2 takes one; a list of the wrong length
    // is refused even when its offsets are ordinary.
    const Case cases[] = {
        {"zero width", {0, 4, 0, false, false, {{3, -1}, {-3, -1}, {2, -2}, {-2, -2}}}},
        {"template 4", {4, 4, 4, false, false, {{2, -1}}}},
        {"template 0 with one pixel", {4, 4, 0, false, false, {{2, -1}}}},
        {"template 2 with four pixels", {4, 4, 2, false, false, {{3, -1}, {-3, -1}, {2, -2}, {-2, -2}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MqDecoder decoder = mq_init({});
        Jbig2Budget budget(1 << 20);
        auto result = decode_generic_region({}, c.params, &decoder, budget);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), Jbig2Failure::Undecodable);
        // A refused region must leave the budget untouched.
        EXPECT_EQ(budget.used(), 0u);
    }
}

TEST(DecodeGenericRegion, EmptyDataStillGivesTheWholeRegion) {
    // The caller owns the decoder and passes its address, so its state can still be read after the
    // call.
    MqDecoder decoder = mq_init({});
    Jbig2Budget budget(1 << 20);
    GenericRegionParams params{13, 9, 1, true, false, {{3, -1}}};
    auto region = decode_generic_region({}, params, &decoder, budget);
    ASSERT_TRUE(region.ok());
    EXPECT_EQ(region.value().size(), 13u * 9u);
    // The result stays reserved for the caller; the working bitmap does not.
    EXPECT_EQ(budget.used(), 13u * 9u);
}

TEST(DecodeGenericRegion, RowsFarPastTheDataStayWhite) {
    // A tall region from three bytes: once the decoder has invented many
    // bytes past them, the remaining rows are left white, not decoded, so
    // the work is bounded by the data rather than by the claimed size.
    const std::vector<std::uint8_t> data = {0x5A, 0xC3, 0x3C};
    MqDecoder decoder = mq_init(data);
    Jbig2Budget budget(std::uint64_t{1} << 26);
    // The region has 16,777,216 pixels and the budget is four times that, so the size alone
    // doesn't make it fail.
    GenericRegionParams params{4096, 4096, 0, false, false, {{3, -1}, {-3, -1}, {2, -2}, {-2, -2}}};
    auto region = decode_generic_region(data, params, &decoder, budget);
    ASSERT_TRUE(region.ok());
    ASSERT_EQ(region.value().size(), 4096u * 4096u);
    // The bound is checked row by row: at most one more row's worth is read.
    EXPECT_LE(decoder.bytes_past_end, jbig2_limits::max_bytes_past_end + 2 * 4096);
    const auto last_row = region.value().end() - 4096;
    EXPECT_TRUE(std::all_of(last_row, region.value().end(), [](std::uint8_t b) { return b == 0xFF; }));
}

TEST(DecodeGenericRegion, BudgetSmallerThanTheRegionIsASizeLimit) {
    MqDecoder decoder = mq_init({});
    Jbig2Budget budget(100);
    // The region needs 400 bytes for its result and the budget holds 100. The failure is reported
    // as a size limit, unlike bad parameters, and nothing stays reserved.
    GenericRegionParams params{20, 20, 2, false, false, {{2, -1}}};
    auto region = decode_generic_region({}, params, &decoder, budget);
    ASSERT_FALSE(region.ok());
    EXPECT_EQ(region.error(), Jbig2Failure::SizeLimit);
    EXPECT_EQ(budget.used(), 0u);
}

}  // namespace generic_test
}  // namespace zarn::image
