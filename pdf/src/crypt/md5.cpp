/*
 * Computes MD5 over input fed in pieces of whatever size. md5_update cuts the input into 64-byte
 * blocks, keeping an unfinished one in the state's buffer, and md5_block folds each full block
 * into the four words of h. The total length, counted in the same state, says how full the buffer
 * is and later becomes part of the padding, which md5_finalize feeds through md5_update like
 * ordinary input.
 */
#include "pdf/src/crypt/md5.h"

#include "core/src/byte_reader.h"

#include <cstring>

namespace zarn::pdf {
namespace {

constexpr std::array<std::uint32_t, 64> sines = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// The counts run from 4 to 23, so both shifts in rotate_left stay below 32; a count of 0 would
// shift right by 32, which is undefined.
constexpr std::array<std::uint32_t, 64> shifts = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
    5, 9,  14, 20, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 6, 10, 15, 21, 6, 10, 15, 21,
    6, 10, 15, 21, 6, 10, 15, 21,
};

inline std::uint32_t rotate_left(std::uint32_t value, std::uint32_t count) {
    return (value << count) | (value >> (32 - count));
}

}  // namespace

void md5_block(std::array<std::uint32_t, 4>& h, std::span<const std::uint8_t, 64> block) {
    std::uint32_t words[16];
    core::ByteReader in(block);
    for (std::uint32_t& word : words)
        word = in.u32_le();
    std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3];
    for (std::uint32_t i = 0; i < 64; ++i) {
        std::uint32_t f;
        std::uint32_t g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            // The mask takes the index modulo 16: step 16 reads word 81 & 15 = 1 and step 17 word
            // 86 & 15 = 6. As 5, 3 and 7 are odd, each group of 16 steps reads every word once.
            g = (5 * i + 1) & 15;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) & 15;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) & 15;
        }
        std::uint32_t next = b + rotate_left(a + f + sines[i] + words[g], shifts[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
}

void md5_update(Md5State& state, std::string_view bytes) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::size_t remaining = bytes.size();
    std::size_t filled = std::size_t(state.length % 64);
    state.length += remaining;
    if (filled > 0) {
        // With 60 bytes waiting and 10 more coming, 4 complete the block and 6 end up at the start
        // of the buffer.
        std::size_t take = remaining < 64 - filled ? remaining : 64 - filled;
        std::memcpy(state.buffer.data() + filled, p, take);
        p += take;
        remaining -= take;
        if (filled + take < 64)
            return;
        md5_block(state.h, state.buffer);
    }
    // Whole blocks straight from the input, without copying.
    for (; remaining >= 64; p += 64, remaining -= 64)
        md5_block(state.h, std::span<const std::uint8_t, 64>(p, 64));
    if (remaining > 0)
        std::memcpy(state.buffer.data(), p, remaining);
}

Md5Digest md5_finalize(Md5State& state) {
    // Taken before the padding goes in, because md5_update adds the padding to length as well.
    std::uint64_t bit_length = state.length * 8;
    std::size_t filled = std::size_t(state.length % 64);
    // 0x80, zeros up to 56 bytes modulo 64, then the bit length little-endian.
    std::size_t padding = filled < 56 ? 56 - filled : 120 - filled;
    // The padding is longest at 56 waiting bytes, 120 - 56 = 64, and with the 8 length bytes fills
    // all 72.
    std::array<char, 72> tail{};
    tail[0] = char(0x80);
    for (int i = 0; i < 8; ++i)
        tail[padding + std::size_t(i)] = char((bit_length >> (8 * i)) & 0xFF);
    md5_update(state, std::string_view(tail.data(), padding + 8));

    Md5Digest digest;
    for (std::size_t i = 0; i < 4; ++i) {
        for (std::size_t j = 0; j < 4; ++j)
            digest[4 * i + j] = std::uint8_t(state.h[i] >> (8 * j));
    }
    return digest;
}

Md5Digest md5(std::string_view bytes) {
    Md5State state;
    md5_update(state, bytes);
    return md5_finalize(state);
}

}  // namespace zarn::pdf
