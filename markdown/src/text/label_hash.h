// A polynomial hash over the key form of a reference label: the UTF-8 bytes
// of its lower-cased code points, with both small sigmas taken as U+03C3 so
// that the hash needs no context. Equal keys hash equal; a hash match is only
// a candidate and is confirmed by comparing the lower-cased text.
#pragma once

#include <cstdint>
#include <string_view>

namespace zarn::markdown {

// The hash arithmetic works modulo the Mersenne prime 2^61 - 1.
inline constexpr std::uint64_t label_hash_modulus = (std::uint64_t(1) << 61) - 1;

// The multiplier, drawn once per process so that no input can be built to
// make many different labels collide.
std::uint64_t label_hash_base();

std::uint64_t label_hash_multiply(std::uint64_t a, std::uint64_t b);
std::uint64_t label_hash_power(std::uint64_t exponent);

// A running hash with the number of bytes it covers.
struct LabelHash {
    std::uint64_t value = 0;
    std::uint64_t length = 0;

    void add_byte(unsigned char byte);
    // Adds the key form of one code point: its lower-case mapping, sigma unified.
    void add_code_point(char32_t c);
};

// The hash of a key that is already lower-cased.
LabelHash hash_key(std::string_view key);

}  // namespace zarn::markdown
