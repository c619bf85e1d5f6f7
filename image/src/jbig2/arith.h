// The adaptive binary arithmetic decoder of T.88 Annex E (the MQ decoder)
// and the integer and symbol-identifier decoders built on it (T.88 A.2, A.3).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zarn::image {

// One adaptive context: the probability state index (0 to 46) and the more
// probable symbol (0 or 1).
struct MqContext {
    std::uint8_t index = 0;
    std::uint8_t mps = 0;
};

using ContextTable = std::vector<MqContext>;

// n contexts, all in state 0 with MPS 0.
ContextTable new_context_table(std::size_t n);

// Decoder state. C holds Chigh in its upper 16 bits; A is the interval.
// Bytes at or past the end of the data read as 0xFF, so decoding never
// fails; bytes_past_end counts the byte-ins that invented such a byte,
// which lets loops driven by decoded counts notice they run on nothing.
// The pixels one whole decoding may still decode arithmetically, shared by
// every decoder of the call: the arithmetic coder can turn one byte into
// hundreds of thousands of pixels, so the work is bounded by the input's
// size, not only by the bitmaps it claims.
struct PixelAllowance {
    std::uint64_t left = 0;
    bool spent = false;
};

struct MqDecoder {
    std::span<const std::uint8_t> data;  // borrowed from the segment's data
    std::size_t bp = 0;
    std::uint32_t c = 0;
    std::uint32_t a = 0;
    std::int32_t ct = 0;
    std::uint8_t b = 0xFF;
    std::uint64_t bytes_past_end = 0;
    PixelAllowance* allowance = nullptr;  // none: no limit
};

// Takes `pixels` from the decoder's allowance; false (and the allowance
// marked spent) when too few are left.
inline bool mq_take_pixels(MqDecoder& d, std::uint64_t pixels) {
    if (!d.allowance)
        return true;
    if (d.allowance->left < pixels) {
        d.allowance->spent = true;
        return false;
    }
    d.allowance->left -= pixels;
    return true;
}

// INITDEC of T.88 E.3.5.
MqDecoder mq_init(std::span<const std::uint8_t> data);

namespace mq_detail {

// T.88 Table E.1: Qe, the next state after an MPS and after an LPS, and
// whether an LPS flips the MPS.
struct QeRow {
    std::uint16_t qe;
    std::uint8_t nmps;
    std::uint8_t nlps;
    std::uint8_t switch_mps;
};

inline constexpr std::array<QeRow, 47> qe_table{{
    {0x5601, 1, 1, 1},   {0x3401, 2, 6, 0},   {0x1801, 3, 9, 0},   {0x0AC1, 4, 12, 0},  {0x0521, 5, 29, 0},
    {0x0221, 38, 33, 0}, {0x5601, 7, 6, 1},   {0x5401, 8, 14, 0},  {0x4801, 9, 14, 0},  {0x3801, 10, 14, 0},
    {0x3001, 11, 17, 0}, {0x2401, 12, 18, 0}, {0x1C01, 13, 20, 0}, {0x1601, 29, 21, 0}, {0x5601, 15, 14, 1},
    {0x5401, 16, 14, 0}, {0x5101, 17, 15, 0}, {0x4801, 18, 16, 0}, {0x3801, 19, 17, 0}, {0x3401, 20, 18, 0},
    {0x3001, 21, 19, 0}, {0x2801, 22, 19, 0}, {0x2401, 23, 20, 0}, {0x2201, 24, 21, 0}, {0x1C01, 25, 22, 0},
    {0x1801, 26, 23, 0}, {0x1601, 27, 24, 0}, {0x1401, 28, 25, 0}, {0x1201, 29, 26, 0}, {0x1101, 30, 27, 0},
    {0x0AC1, 31, 28, 0}, {0x09C1, 32, 29, 0}, {0x08A1, 33, 30, 0}, {0x0521, 34, 31, 0}, {0x0441, 35, 32, 0},
    {0x02A1, 36, 33, 0}, {0x0221, 37, 34, 0}, {0x0141, 38, 35, 0}, {0x0111, 39, 36, 0}, {0x0085, 40, 37, 0},
    {0x0049, 41, 38, 0}, {0x0025, 42, 39, 0}, {0x0015, 43, 40, 0}, {0x0009, 44, 41, 0}, {0x0005, 45, 42, 0},
    {0x0001, 45, 43, 0}, {0x5601, 46, 46, 0},
}};

// BYTEIN of T.88 E.3.4: a 0xFF followed by a byte above 0x8F is a marker,
// after which the decoder feeds itself 1 bits without advancing.
inline void byte_in(MqDecoder& d) {
    const std::size_t size = d.data.size();
    if (d.b == 0xFF) {
        if (d.bp + 1 < size && d.data[d.bp + 1] <= 0x8F) {
            ++d.bp;
            d.b = d.data[d.bp];
            d.c += static_cast<std::uint32_t>(d.b) << 9;
            d.ct = 7;
            return;
        }
        if (d.bp + 1 >= size)
            ++d.bytes_past_end;
        d.c += 0xFF00;
        d.ct = 8;
        return;
    }
    ++d.bp;
    if (d.bp < size) {
        d.b = d.data[d.bp];
    } else {
        d.b = 0xFF;
        ++d.bytes_past_end;
    }
    d.c += static_cast<std::uint32_t>(d.b) << 8;
    d.ct = 8;
}

inline void renormalise(MqDecoder& d) {
    do {
        if (d.ct == 0)
            byte_in(d);
        d.a <<= 1;
        d.c <<= 1;
        --d.ct;
    } while (d.a < 0x8000);
}

}  // namespace mq_detail

// DECODE of T.88 E.3.2 under contexts[cx]; the caller keeps cx inside the table.
inline int mq_decode(MqDecoder& d, MqContext* contexts, std::uint32_t cx) {
    MqContext& context = contexts[cx];
    const mq_detail::QeRow& row = mq_detail::qe_table[context.index];
    const std::uint32_t qe = row.qe;
    d.a -= qe;
    int bit;
    if ((d.c >> 16) < qe) {
        // LPS sub-interval, with the conditional exchange.
        if (d.a < qe) {
            bit = context.mps;
            context.index = row.nmps;
        } else {
            bit = 1 - context.mps;
            context.mps ^= row.switch_mps;
            context.index = row.nlps;
        }
        d.a = qe;
        mq_detail::renormalise(d);
        return bit;
    }
    d.c -= qe << 16;
    if (d.a & 0x8000)
        return context.mps;
    if (d.a < qe) {
        bit = 1 - context.mps;
        context.mps ^= row.switch_mps;
        context.index = row.nlps;
    } else {
        bit = context.mps;
        context.index = row.nmps;
    }
    mq_detail::renormalise(d);
    return bit;
}

inline int mq_decode(MqDecoder& d, ContextTable& contexts, std::uint32_t cx) {
    return mq_decode(d, contexts.data(), cx);
}

// The thirteen integer decoders of T.88 A.2, in table order.
enum class IntegerDecoder : std::uint8_t {
    Iadh,
    Iadw,
    Iaex,
    Iafs,
    Iait,
    Iardw,
    Iardh,
    Iardx,
    Iardy,
    Iari,
    Iadt,
    Iaai,
    Iads,
};

inline constexpr std::size_t integer_decoder_count = 13;
inline constexpr std::size_t integer_contexts_per_decoder = 512;

// Thirteen tables of 512 contexts, one per integer decoder, stored end to end.
struct IntegerContexts {
    ContextTable contexts;
};

IntegerContexts new_integer_contexts();
void reset_integer_contexts(IntegerContexts& contexts);

// A signed value of at most 0xFFFFFFFF + 4436 in magnitude, or nullopt for
// out-of-band (sign 1 with value 0).
std::optional<std::int64_t> decode_integer(IntegerContexts& contexts, MqDecoder& decoder, IntegerDecoder which);

// The IAID decoder: code_length bits, most significant first, under a table
// of 2^code_length contexts.
std::uint32_t decode_symbol_id(ContextTable& contexts, MqDecoder& decoder, std::uint32_t code_length);

}  // namespace zarn::image
