/*
 * Sets up the MQ decoder and turns its single-bit decisions into integers and symbol identifiers.
 * mq_init primes the registers that mq_decode then advances on every decision, so one decoder must
 * be carried through all the reads of a coded stream. The adapted contexts live apart from it, in
 * tables the caller owns and passes in again for each value.
 */
#include "image/src/jbig2/arith.h"

namespace zarn::image {

ContextTable new_context_table(std::size_t n) {
    return ContextTable(n);
}

MqDecoder mq_init(std::span<const std::uint8_t> data) {
    MqDecoder d;
    d.data = data;
    d.bp = 0;
    if (data.empty()) {
        d.b = 0xFF;
        ++d.bytes_past_end;
    } else {
        d.b = data[0];
    }
    d.c = static_cast<std::uint32_t>(d.b) << 16;
    mq_detail::byte_in(d);
    // byte_in left 7 or 8 in ct, so 0 or 1 shifts remain before renormalise fetches the next byte.
    d.c <<= 7;
    d.ct -= 7;
    d.a = 0x8000;
    return d;
}

IntegerContexts new_integer_contexts() {
    return IntegerContexts{new_context_table(integer_decoder_count * integer_contexts_per_decoder)};
}

void reset_integer_contexts(IntegerContexts& contexts) {
    contexts.contexts.assign(integer_decoder_count * integer_contexts_per_decoder, MqContext{});
}

std::optional<std::int64_t> decode_integer(IntegerContexts& contexts, MqDecoder& decoder, IntegerDecoder which) {
    MqContext* table = contexts.contexts.data() + static_cast<std::size_t>(which) * integer_contexts_per_decoder;
    std::uint32_t prev = 1;
    auto bit = [&] {
        const int d = mq_decode(decoder, table, prev);
        // From 256 on, only the last eight bits are kept and bit 8 stays set, so prev remains
        // below 512.
        prev = prev < 256 ? (prev << 1) | static_cast<std::uint32_t>(d)
                          : (((prev << 1) | static_cast<std::uint32_t>(d)) & 511) | 256;
        return d;
    };
    const int sign = bit();
    // T.88 Table A.1: prefix, value bits, offset.
    int bits = 0;
    std::int64_t offset = 0;
    if (!bit()) {
        bits = 2;
        offset = 0;
    } else if (!bit()) {
        bits = 4;
        offset = 4;
    } else if (!bit()) {
        bits = 6;
        offset = 20;
    } else if (!bit()) {
        bits = 8;
        offset = 84;
    } else if (!bit()) {
        bits = 12;
        offset = 340;
    } else {
        bits = 32;
        offset = 4436;
    }
    std::int64_t value = 0;
    for (int i = 0; i < bits; ++i)
        value = (value << 1) | bit();
    // Bits 0, 1, 0, 0101 mean sign 0, the four-bit class and 5, giving 5 + 4 = 9.
    value += offset;
    if (sign == 0)
        return value;
    if (value == 0)
        return std::nullopt;
    return -value;
}

std::uint32_t decode_symbol_id(ContextTable& contexts, MqDecoder& decoder, std::uint32_t code_length) {
    std::uint32_t prev = 1;
    for (std::uint32_t i = 0; i < code_length; ++i)
        prev = (prev << 1) | static_cast<std::uint32_t>(mq_decode(decoder, contexts, prev));
    // Removes the leading 1 that prev began with: bits 101 make 13, and 13 - 8 = 5.
    return prev - (1u << code_length);
}

}  // namespace zarn::image
