/*
 * Hashes label text byte by byte as a polynomial in a base drawn at random per process. Text not
 * yet lower-cased goes through add_code_point and finished keys through hash_key; both unify the
 * sigmas and end in add_byte, so the two routes agree. Hash values have no meaning outside the
 * process that made them.
 */
#include "markdown/src/text/label_hash.h"

#include "core/src/unicode.h"
#include "markdown/src/text/lowercase.h"

#include <random>

namespace zarn::markdown {

namespace {

constexpr char32_t small_final_sigma = 0x03C2;
constexpr char32_t small_sigma = 0x03C3;

// The remainder is at most modulus - 4, so the base lies between 2 and modulus - 2.
std::uint64_t draw_base() {
    std::random_device device;
    std::uint64_t value = (std::uint64_t(device()) << 32) | device();
    // Keep the base away from 0 and 1, which would hash only the length.
    return 2 + value % (label_hash_modulus - 3);
}

void add_key_code_point(LabelHash& hash, char32_t c) {
    if (c == small_final_sigma)
        c = small_sigma;
    if (c < 0x80) {
        hash.add_byte(static_cast<unsigned char>(c));
        return;
    }
    char bytes[4];
    std::size_t length = core::encode_utf8(c, bytes);
    for (std::size_t i = 0; i < length; ++i)
        hash.add_byte(static_cast<unsigned char>(bytes[i]));
}

}  // namespace

std::uint64_t label_hash_base() {
    // Drawn on the first call; initialisation of a local static is thread-safe.
    static const std::uint64_t base = draw_base();
    return base;
}

std::uint64_t label_hash_multiply(std::uint64_t a, std::uint64_t b) {
    // Since 2^61 is 1 modulo 2^61 - 1, the bits above the low 61 can simply be added to them. With
    // both operands below the modulus the sum stays under twice the modulus, so one subtraction
    // reduces it.
    unsigned __int128 product = (unsigned __int128)a * b;
    std::uint64_t low = std::uint64_t(product & label_hash_modulus);
    std::uint64_t high = std::uint64_t(product >> 61);
    std::uint64_t sum = low + high;
    return sum >= label_hash_modulus ? sum - label_hash_modulus : sum;
}

// Square and multiply: exponent 5 (binary 101) multiplies in base^1 and base^4, and exponent 0
// gives 1.
std::uint64_t label_hash_power(std::uint64_t exponent) {
    std::uint64_t result = 1;
    std::uint64_t factor = label_hash_base();
    while (exponent > 0) {
        if (exponent & 1)
            result = label_hash_multiply(result, factor);
        factor = label_hash_multiply(factor, factor);
        exponent >>= 1;
    }
    return result;
}

void LabelHash::add_byte(unsigned char byte) {
    // The added 1 makes a zero byte change the value even at the start, where the value is 0.
    value = label_hash_multiply(value, label_hash_base()) + byte + 1;
    if (value >= label_hash_modulus)
        value -= label_hash_modulus;
    ++length;
}

void LabelHash::add_code_point(char32_t c) {
    if (c < 0x80) {
        add_byte(static_cast<unsigned char>((c >= 'A' && c <= 'Z') ? c + 32 : c));
        return;
    }
    LowerMapping mapping = lower_mapping(c);
    add_key_code_point(*this, mapping.first);
    if (mapping.second != 0)
        add_key_code_point(*this, mapping.second);
}

LabelHash hash_key(std::string_view key) {
    LabelHash hash;
    std::size_t position = 0;
    while (position < key.size()) {
        char32_t c = core::next_code_point(key, position);
        add_key_code_point(hash, c);
    }
    return hash;
}

}  // namespace zarn::markdown
