/*
 * Checks refinement decoding, in which a region is coded relative to a reference bitmap: which
 * parameters are refused, whether a shifted reference decodes exactly, and what typical prediction
 * yields. The decoding tests make their own data with an MQ encoder, so the contexts chosen here
 * must match the decoder's, or the adaptive states of the two drift apart. Bitmaps given to the
 * encoder hold 1 for black, while the decoder takes and returns 0x00 for black and 0xFF for white.
 */
#include "image/src/jbig2/regions/refinement.h"

#include "image/tests/jbig2/mq_encoder.h"

#include <gtest/gtest.h>

namespace zarn::image {
namespace refinement_test {

using Bytes = std::vector<std::uint8_t>;

TEST(DecodeRefinementRegion, Checks) {
    const Bytes reference(4, 0x00);
    struct Case {
        const char* name;
        std::uint32_t width;
        std::uint8_t gr_template;
        std::vector<AdaptivePixel> at;
        std::uint32_t reference_width;
        bool ok;
    };
    // The 4-byte reference fits 2 × 2; a width of 3 would need 6 bytes. Template 0 needs both
    // adaptive pairs, while template 1 has no use for them and accepts three.
    const Case cases[] = {
        {"zero width", 0, 1, {}, 2, false},
        {"template 2", 2, 2, {}, 2, false},
        {"template 0 with one pair", 2, 0, {{-1, -1}}, 2, false},
        {"reference shorter than its size", 2, 1, {}, 3, false},
        {"template 1 ignores adaptive pixels", 2, 1, {{-1, -1}, {-1, -1}, {-1, -1}}, 2, true},
        {"template 0 with two pairs", 2, 0, {{-1, -1}, {-1, -1}}, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefinementParams params;
        params.width = c.width;
        params.height = 2;
        params.gr_template = c.gr_template;
        params.at = c.at;
        params.reference = reference;
        params.reference_width = c.reference_width;
        params.reference_height = 2;
        // The decoder gets no data at all, so the passing cases also show that running out of data
        // is not an error in itself.
        MqDecoder decoder = mq_init({});
        Jbig2Budget budget(1 << 20);
        EXPECT_EQ(decode_refinement_region(params, decoder, budget).ok(), c.ok);
    }
}

// Codes every pixel of `target` as a refinement of `reference` with
// template 1, typical prediction off, by the context definition.
Bytes encode_refinement(const jbig2_test::TestBitmap& target, const jbig2_test::TestBitmap& reference,
                        std::int64_t dx, std::int64_t dy) {
    jbig2_test::MqEncoder encoder;
    ContextTable contexts = new_context_table(1 << 10);
    jbig2_test::TestBitmap done{target.width, target.height, Bytes(target.pixels.size(), 0)};
    for (std::int64_t y = 0; y < target.height; ++y) {
        for (std::int64_t x = 0; x < target.width; ++x) {
            auto c = [&](int a, int b) { return static_cast<std::uint32_t>(done.at(x + a, y + b)); };
            auto r = [&](int a, int b) { return static_cast<std::uint32_t>(reference.at(x - dx + a, y - dy + b)); };
            // Four pixels already coded fill bits 9 to 6 and six reference pixels fill bits 5 to
            // 0, hence the table of 1 << 10 contexts. In the shifted test below, pixel (3, 2) lies
            // over reference pixel (1, 1): bits 8, 6, 3, 1 and 0 are set, so cx is 331.
            const std::uint32_t cx = c(-1, -1) << 9 | c(0, -1) << 8 | c(1, -1) << 7 | c(-1, 0) << 6 | r(0, -1) << 5 |
                                     r(-1, 0) << 4 | r(0, 0) << 3 | r(1, 0) << 2 | r(0, 1) << 1 | r(1, 1);
            const int bit = target.at(x, y);
            encoder.encode(contexts, cx, bit);
            done.pixels[static_cast<std::size_t>(y * target.width + x)] = static_cast<std::uint8_t>(bit);
        }
    }
    return encoder.finish();
}

TEST(DecodeRefinementRegion, DecodesAgainstAShiftedReference) {
    const jbig2_test::TestBitmap reference{3, 3, {1, 0, 1, 0, 1, 0, 1, 1, 1}};
    const jbig2_test::TestBitmap target{5, 4, {0, 0, 1, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 1}};
    const Bytes reference_bytes = {0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00};
    const Bytes data = encode_refinement(target, reference, 2, 1);
    RefinementParams params;
    params.width = 5;
    params.height = 4;
    params.gr_template = 1;
    params.reference = reference_bytes;
    params.reference_width = 3;
    params.reference_height = 3;
    params.reference_dx = 2;  // result column 2 sees reference column 0
    params.reference_dy = 1;
    MqDecoder decoder = mq_init(data);
    Jbig2Budget budget(1 << 20);
    auto result = decode_refinement_region(params, decoder, budget);
    ASSERT_TRUE(result.ok());
    Bytes expected;
    for (std::uint8_t p : target.pixels)
        expected.push_back(p ? 0x00 : 0xFF);
    EXPECT_EQ(result.value(), expected);
}

TEST(DecodeRefinementRegion, TypicalPredictionOverAnEmptyReferenceIsWhite) {
    RefinementParams params;
    params.width = 6;
    params.height = 3;
    params.gr_template = 1;
    params.tpgron = true;
    // Data whose first decision (SLTP) is 1: a fresh context codes 1 as LPS.
    jbig2_test::MqEncoder encoder;
    ContextTable contexts = new_context_table(1 << 10);
    // 0x0008 is the context with only the centre reference pixel set. One such decision is read
    // per row: the 1 switches prediction on at row 0 and the two 0s leave it on. The empty
    // reference looks the same around every pixel, so all are predicted white and no pixel is
    // coded.
    encoder.encode(contexts, 0x0008, 1);
    encoder.encode(contexts, 0x0008, 0);
    encoder.encode(contexts, 0x0008, 0);
    const Bytes data = encoder.finish();
    MqDecoder decoder = mq_init(data);
    Jbig2Budget budget(1 << 20);
    auto result = decode_refinement_region(params, decoder, budget);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value(), Bytes(18, 0xFF));
}

}  // namespace refinement_test
}  // namespace zarn::image
