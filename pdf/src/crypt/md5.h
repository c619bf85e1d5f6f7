// MD5 (RFC 1321), for the key derivations of the standard security handler:
// the file key of revisions 2 to 4 and the per-object keys. Never used where
// collision resistance matters; the file format fixes the algorithm.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace zarn::pdf {

using Md5Digest = std::array<std::uint8_t, 16>;

struct Md5State {
    std::array<std::uint32_t, 4> h{0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};
    std::array<std::uint8_t, 64> buffer{};  // bytes of the block being filled
    std::uint64_t length = 0;               // bytes fed so far
};

// Runs the compression function over one 64-byte block.
void md5_block(std::array<std::uint32_t, 4>& h, std::span<const std::uint8_t, 64> block);

// Feeds more bytes; may be called any number of times.
void md5_update(Md5State& state, std::string_view bytes);

// Pads, finishes and returns the digest. The state is spent afterwards.
Md5Digest md5_finalize(Md5State& state);

// The digest of one byte string.
Md5Digest md5(std::string_view bytes);

// The digest's bytes as a view (valid while the digest lives).
inline std::string_view digest_bytes(const Md5Digest& digest, std::size_t count = 16) {
    return {reinterpret_cast<const char*>(digest.data()), count < digest.size() ? count : digest.size()};
}

}  // namespace zarn::pdf
