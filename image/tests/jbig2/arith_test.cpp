/*
 * Checks the arithmetic decoder against hand-worked registers and against data coded by the test
 * encoder. The round-trip tests encode a known list, call finish, then decode with fresh contexts
 * and expect the list back in the same order. Encoder and decoder adapt their contexts as they go,
 * so both sides must start from new tables and make the same calls in the same sequence. One wrong
 * decision shifts what follows, and for that reason several tests append a value whose only job is
 * to show that the two sides still line up.
 */
#include "image/src/jbig2/arith.h"

#include "image/tests/jbig2/mq_encoder.h"

#include <gtest/gtest.h>

#include <random>

namespace zarn::image {
namespace arith_test {

using jbig2_test::IntegerEncoder;
using jbig2_test::MqEncoder;

TEST(MqInit, RegistersAfterTheFirstBytes) {
    struct Case {
        std::vector<std::uint8_t> data;
        std::uint32_t c;
        std::int32_t ct;
        std::size_t bp;
    };
    // With no data the decoder acts as if it had read 0xFF twice, which gives 0xFFFF00 before the
    // shift by 7. The shift also uses up 7 of the bits just loaded. After an ordinary byte 8 - 7
    // leaves ct at 1, but the byte after 0xFF brings in 7 bits, so {0xFF, 0x7F} leaves ct at 0.
    const Case cases[] = {
        {{}, 0xFFFF00u << 7, 1, 0},
        // A marker after 0xFF is not consumed: 1 bits are fed instead.
        {{0xFF, 0x90}, 0xFFFF00u << 7, 1, 0},
        {{0xFF, 0x7F}, ((0xFFu << 16) + (0x7Fu << 9)) << 7, 0, 1},
        {{0x12, 0x34}, ((0x12u << 16) + (0x34u << 8)) << 7, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data.size());
        const MqDecoder d = mq_init(c.data);
        EXPECT_EQ(d.c, c.c);
        EXPECT_EQ(d.ct, c.ct);
        EXPECT_EQ(d.a, 0x8000u);
        EXPECT_EQ(d.bp, c.bp);
    }
}

TEST(MqDecode, ReturnsWhatWasEncodedUnderSkewedAndMixedContexts) {
    std::mt19937 random(7);
    std::vector<std::pair<std::uint32_t, int>> decisions;
    for (int i = 0; i < 20000; ++i) {
        const std::uint32_t cx = random() % 4;
        // Context 0 almost always 0, context 1 almost always 1, the others fair.
        const int bit = cx == 0 ? (random() % 50 == 0) : cx == 1 ? (random() % 50 != 0) : static_cast<int>(random() & 1);
        decisions.push_back({cx, bit});
    }
    MqEncoder encoder;
    ContextTable encode_contexts = new_context_table(4);
    for (const auto& [cx, bit] : decisions)
        encoder.encode(encode_contexts, cx, bit);
    const std::vector<std::uint8_t> data = encoder.finish();

    MqDecoder decoder = mq_init(data);
    ContextTable contexts = new_context_table(4);
    // The assertion stops at the first mismatch, because later decisions would then be read from a
    // wrong state and say nothing new.
    for (std::size_t i = 0; i < decisions.size(); ++i)
        ASSERT_EQ(mq_decode(decoder, contexts, decisions[i].first), decisions[i].second) << i;
    // Real data ends within a couple of bytes of its last decision.
    EXPECT_LE(decoder.bytes_past_end, 2u);
}

TEST(MqDecode, CountsBytesInventedPastTheEnd) {
    // A thousand decisions need more than these two bytes, so the decoder has to supply bytes of
    // its own and count them.
    const std::vector<std::uint8_t> data = {0x00, 0x00};
    MqDecoder decoder = mq_init(data);
    ContextTable contexts = new_context_table(1);
    for (int i = 0; i < 1000; ++i)
        (void)mq_decode(decoder, contexts, 0);
    EXPECT_GT(decoder.bytes_past_end, 0u);
}

TEST(DecodeInteger, RoundTripsValuesAndOutOfBand) {
    // The pairs 3 and 4, 83 and 84, 339 and 340, 4435 and 4436 sit on both sides of a change of
    // code length. The largest magnitude is 4436 + 2^32 - 1, the last one that 32 bits can hold.
    // The 7 after the out-of-band entry shows that decoding carries on correctly.
    const std::optional<std::int64_t> values[] = {0, 1, -1, 3, 4, -19, 20, 83, 84, 339, 340, 4435, 4436, -4436,
                                                  4'294'971'731, -4'294'971'731, std::nullopt, 7};
    MqEncoder encoder;
    IntegerEncoder integers(encoder);
    for (const auto& v : values)
        integers.encode(IntegerDecoder::Iadw, v);
    const std::vector<std::uint8_t> data = encoder.finish();
    MqDecoder decoder = mq_init(data);
    IntegerContexts contexts = new_integer_contexts();
    for (const auto& v : values)
        EXPECT_EQ(decode_integer(contexts, decoder, IntegerDecoder::Iadw), v);
}

TEST(DecodeInteger, EachDecoderHasItsOwnContexts) {
    // The same value through two decoders adapts two separate tables; a
    // decoder sharing the other's contexts would go wrong on mixed streams.
    MqEncoder encoder;
    IntegerEncoder integers(encoder);
    for (int i = 0; i < 200; ++i) {
        integers.encode(IntegerDecoder::Iadh, 5);
        // The values run from -300 to -499 and pass from the 8-bit range to the 12-bit range at
        // -340, while Iadh keeps coding the same 5.
        integers.encode(IntegerDecoder::Iads, -300 - i);
    }
    const std::vector<std::uint8_t> data = encoder.finish();
    MqDecoder decoder = mq_init(data);
    IntegerContexts contexts = new_integer_contexts();
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(decode_integer(contexts, decoder, IntegerDecoder::Iadh), 5);
        ASSERT_EQ(decode_integer(contexts, decoder, IntegerDecoder::Iads), -300 - i);
    }
}

TEST(DecodeSymbolId, ReadsExactlyItsCodeLength) {
    MqEncoder encoder;
    IntegerEncoder integers(encoder);
    // Three-bit codes use contexts 1 to 7, so a table of 8 is enough.
    ContextTable iaid = new_context_table(8);
    const std::uint32_t ids[] = {0, 7, 5, 2, 6};
    for (std::uint32_t id : ids)
        integers.encode_symbol_id(iaid, id, 3);
    integers.encode(IntegerDecoder::Iadt, -42);  // what follows must still line up
    const std::vector<std::uint8_t> data = encoder.finish();
    MqDecoder decoder = mq_init(data);
    ContextTable contexts = new_context_table(8);
    IntegerContexts integer_contexts = new_integer_contexts();
    for (std::uint32_t id : ids)
        EXPECT_EQ(decode_symbol_id(contexts, decoder, 3), id);
    EXPECT_EQ(decode_integer(integer_contexts, decoder, IntegerDecoder::Iadt), -42);
}

}  // namespace arith_test
}  // namespace zarn::image
