// A test-only arithmetic encoder (T.88 Annex E encoder side) with the
// integer, symbol-identifier and generic-region encoders built on it, so
// tests can make coded data for the decoders.
#pragma once

#include "image/src/jbig2/arith.h"
#include "image/src/jbig2/regions/generic.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zarn::image::jbig2_test {

// m_c is the base of the current interval and m_a its size. Decisions narrow the interval, and
// renormalise doubles both until m_a is at least 0x8000 again, handing finished bits to byte_out.
// An instance codes one stream: finish alters the registers and appends the marker, so no encode
// may follow it.
class MqEncoder {
public:
    MqEncoder() { m_out.push_back(0); }  // the byte before the data, dropped at the end

    void encode(ContextTable& contexts, std::uint32_t cx, int bit) { encode(contexts.data(), cx, bit); }

    void encode(MqContext* contexts, std::uint32_t cx, int bit) {
        MqContext& context = contexts[cx];
        const auto& row = mq_detail::qe_table[context.index];
        const std::uint32_t qe = row.qe;
        // The interval is split into a lower part of size qe and an upper part of size m_a - qe.
        // Normally the more probable symbol takes the upper part, which is why its path adds qe to
        // m_c.
        m_a -= qe;
        if (bit == context.mps) {
            if ((m_a & 0x8000) == 0) {
                // When the upper part is the smaller one, the symbols swap parts. With m_a at
                // 0x8000 and a qe of 0x5601 the rest is 0x29FF, so the more probable symbol takes
                // the lower 0x5601 and m_c stays put. The decoder makes the same exchange, and the
                // two must agree.
                if (m_a < qe)
                    m_a = qe;
                else
                    m_c += qe;
                context.index = row.nmps;
                renormalise();
            } else {
                m_c += qe;
            }
        } else {
            if (m_a < qe)
                m_c += qe;
            else
                m_a = qe;
            // row still refers to the entry of the old state, so both the flip and the next index
            // come from the state in which the bit was coded.
            context.mps ^= row.switch_mps;
            context.index = row.nlps;
            renormalise();
        }
    }

    // Flushes and returns the coded bytes, ending with the 0xFF 0xAC marker.
    std::vector<std::uint8_t> finish() {
        // Picks a value inside the final interval that ends in as many 1 bits as possible. With
        // m_c 0x10000 and m_a 0x8000 the limit is 0x18000; filling the low bits gives 0x1FFFF,
        // which is too high, and taking off 0x8000 gives 0x17FFF, which fits.
        const std::uint32_t temp = m_c + m_a;
        m_c |= 0xFFFF;
        if (m_c >= temp)
            m_c -= 0x8000;
        // byte_out sets m_ct again, so the second shift may be by 7 or 8 whatever the first one
        // was.
        m_c <<= m_ct;
        byte_out();
        m_c <<= m_ct;
        byte_out();
        // If the last coded byte is already 0xFF, it doubles as the first byte of the marker.
        if (m_out.back() != 0xFF)
            m_out.push_back(0xFF);
        m_out.push_back(0xAC);
        return std::vector<std::uint8_t>(m_out.begin() + 1, m_out.end());
    }

private:
    void renormalise() {
        do {
            m_a <<= 1;
            m_c <<= 1;
            if (--m_ct == 0)
                byte_out();
        } while ((m_a & 0x8000) == 0);
    }
    // Moves the top bits of m_c into the output. The byte after an 0xFF carries just 7 new bits,
    // with its top bit left to take a carry, so a carry never has to pass back through an 0xFF.
    void byte_out() {
        if (m_out.back() == 0xFF) {
            emit_7();
            return;
        }
        if (m_c < 0x8000000) {
            emit_8();
            return;
        }
        // Bit 27 of m_c is a carry into the byte already written. If m_c >> 19 is 0x112, the
        // previous byte goes up by one and the cast in emit_8 keeps 0x12.
        ++m_out.back();
        if (m_out.back() == 0xFF) {
            // The carry has just been added to the previous byte. Left in place, it would show up
            // again as the top bit of the 7-bit byte.
            m_c &= 0x7FFFFFF;
            emit_7();
        } else {
            emit_8();
        }
    }
    void emit_7() {
        m_out.push_back(static_cast<std::uint8_t>(m_c >> 20));
        m_c &= 0xFFFFF;
        m_ct = 7;
    }
    void emit_8() {
        m_out.push_back(static_cast<std::uint8_t>(m_c >> 19));
        m_c &= 0x7FFFF;
        m_ct = 8;
    }

    std::vector<std::uint8_t> m_out;
    std::uint32_t m_a = 0x8000;
    std::uint32_t m_c = 0;
    std::int32_t m_ct = 12;
};

// The integer encoder matching decode_integer; nullopt encodes OOB.
class IntegerEncoder {
public:
    // Keeps a reference, so the MqEncoder must outlive this object. The contexts persist from
    // value to value, as they do on the decoding side.
    explicit IntegerEncoder(MqEncoder& encoder) : m_encoder(encoder), m_contexts(new_integer_contexts()) {}

    void encode(IntegerDecoder which, std::optional<std::int64_t> value) {
        m_table = m_contexts.contexts.data() + static_cast<std::size_t>(which) * integer_contexts_per_decoder;
        m_prev = 1;
        const std::int64_t v = value ? *value : 0;
        const std::uint64_t magnitude = static_cast<std::uint64_t>(v < 0 ? -v : v);
        // Out of band is coded as a negative zero: sign 1, prefix 0, then two 0 bits.
        bit(value ? (v < 0) : 1);
        struct Range { int prefix_ones; int bits; std::uint64_t offset; };
        // Each range has its count of leading 1 bits, its number of value bits and its smallest
        // magnitude. For -19 the sign is 1, the prefix is 1 then 0, and 19 - 4 = 15 follows as
        // 1111. Magnitudes above 4436 + 2^32 - 1 don't fit and would lose their high bits.
        const Range ranges[] = {{0, 2, 0}, {1, 4, 4}, {2, 6, 20}, {3, 8, 84}, {4, 12, 340}, {5, 32, 4436}};
        const Range* range = &ranges[0];
        // The offsets rise, so the last range that matches is the right one.
        for (const Range& r : ranges)
            if (magnitude >= r.offset)
                range = &r;
        for (int i = 0; i < range->prefix_ones; ++i)
            bit(1);
        // Five 1 bits already name the last range, so no closing 0 is written there.
        if (range->prefix_ones < 5)
            bit(0);
        const std::uint64_t rest = magnitude - range->offset;
        for (int i = range->bits - 1; i >= 0; --i)
            bit(static_cast<int>((rest >> i) & 1));
    }

    // The context is a leading 1 followed by the bits coded so far. Identifier 5 in three bits
    // codes 1, 0, 1 under contexts 1, 3 and 6, so the table needs 1 << code_length entries.
    void encode_symbol_id(ContextTable& contexts, std::uint32_t id, std::uint32_t code_length) {
        std::uint32_t prev = 1;
        for (std::uint32_t i = code_length; i-- > 0;) {
            const int d = static_cast<int>((id >> i) & 1);
            m_encoder.encode(contexts, prev, d);
            prev = (prev << 1) | static_cast<std::uint32_t>(d);
        }
    }

private:
    void bit(int d) {
        m_encoder.encode(m_table, m_prev, d);
        // From 256 on, prev keeps bit 8 set and holds the latest eight bits below it, so the index
        // stays within 256 to 511.
        m_prev = m_prev < 256 ? (m_prev << 1) | static_cast<std::uint32_t>(d)
                              : (((m_prev << 1) | static_cast<std::uint32_t>(d)) & 511) | 256;
    }

    MqEncoder& m_encoder;
    IntegerContexts m_contexts;
    MqContext* m_table = nullptr;
    std::uint32_t m_prev = 1;
};

// A bitmap of 1 (black) and 0 bytes, row by row.
struct TestBitmap {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;

    int at(std::int64_t x, std::int64_t y) const {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0;
        return pixels[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)];
    }
};

// The generic region context of pixel (x, y) built pixel by pixel from the
// template's definition (T.88 6.2.5.3), reading 0 outside the bitmap and
// for pixels not yet decoded (the bitmap holds only decoded pixels).
inline std::uint32_t reference_context(const TestBitmap& b, std::uint8_t gb_template,
                                       const std::vector<AdaptivePixel>& at, std::int64_t x, std::int64_t y) {
    auto p = [&](std::int64_t dx, std::int64_t dy) -> std::uint32_t {
        if (dy > 0 || (dy == 0 && dx >= 0))
            return 0;
        return static_cast<std::uint32_t>(b.at(x + dx, y + dy));
    };
    // Template 0 reads four adaptive pixels and the others read one, so the vector must be at
    // least that long.
    auto a = [&](std::size_t k) { return p(at[k].dx, at[k].dy); };
    switch (gb_template) {
    case 0:
        return p(-1, 0) | p(-2, 0) << 1 | p(-3, 0) << 2 | p(-4, 0) << 3 | a(0) << 4 | p(2, -1) << 5 | p(1, -1) << 6 |
               p(0, -1) << 7 | p(-1, -1) << 8 | p(-2, -1) << 9 | a(1) << 10 | a(2) << 11 | p(1, -2) << 12 |
               p(0, -2) << 13 | p(-1, -2) << 14 | a(3) << 15;
    case 1:
        return p(-1, 0) | p(-2, 0) << 1 | p(-3, 0) << 2 | a(0) << 3 | p(2, -1) << 4 | p(1, -1) << 5 | p(0, -1) << 6 |
               p(-1, -1) << 7 | p(-2, -1) << 8 | p(2, -2) << 9 | p(1, -2) << 10 | p(0, -2) << 11 | p(-1, -2) << 12;
    case 2:
        return p(-1, 0) | p(-2, 0) << 1 | a(0) << 2 | p(1, -1) << 3 | p(0, -1) << 4 | p(-1, -1) << 5 |
               p(-2, -1) << 6 | p(1, -2) << 7 | p(0, -2) << 8 | p(-1, -2) << 9;
    default:
        return p(-1, 0) | p(-2, 0) << 1 | p(-3, 0) << 2 | p(-4, 0) << 3 | a(0) << 4 | p(1, -1) << 5 | p(0, -1) << 6 |
               p(-1, -1) << 7 | p(-2, -1) << 8 | p(-3, -1) << 9;
    }
}

// Encodes a bitmap with the generic procedure, typical prediction off,
// through `contexts` (sized for the template).
inline void encode_generic(MqEncoder& encoder, ContextTable& contexts, const TestBitmap& bitmap,
                           std::uint8_t gb_template, const std::vector<AdaptivePixel>& at) {
    TestBitmap decoded{bitmap.width, bitmap.height, std::vector<std::uint8_t>(bitmap.pixels.size(), 0)};
    for (std::uint32_t y = 0; y < bitmap.height; ++y) {
        for (std::uint32_t x = 0; x < bitmap.width; ++x) {
            // Pixels must be exactly 0 or 1, since the encoder compares the bit directly with the
            // context's mps.
            const int bit = bitmap.at(x, y);
            encoder.encode(contexts, reference_context(decoded, gb_template, at, x, y), bit);
            decoded.pixels[static_cast<std::size_t>(y) * bitmap.width + x] = static_cast<std::uint8_t>(bit);
        }
    }
}

}  // namespace zarn::image::jbig2_test
