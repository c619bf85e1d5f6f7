/*
 * Builds a 256-entry permutation from the key and XORs the data with the bytes it yields; nothing
 * is kept between calls, so each starts the key stream afresh.
 */
#include "pdf/src/crypt/rc4.h"

#include <array>
#include <cstdint>
#include <utility>

namespace zarn::pdf {

void rc4_apply_in_place(std::string_view key, std::string& data) {
    // An empty key would make the modulus in the key setup below zero.
    if (key.empty() || data.empty())
        return;
    std::array<std::uint8_t, 256> s;
    for (std::size_t i = 0; i < 256; ++i)
        s[i] = std::uint8_t(i);
    // Eight-bit indices wrap at 256, which keeps them inside s.
    std::uint8_t j = 0;
    for (std::size_t i = 0; i < 256; ++i) {
        j = std::uint8_t(j + s[i] + std::uint8_t(key[i % key.size()]));
        std::swap(s[i], s[j]);
    }
    std::uint8_t x = 0;
    std::uint8_t y = 0;
    char* p = data.data();
    char* end = p + data.size();
    for (; p != end; ++p) {
        x = std::uint8_t(x + 1);
        y = std::uint8_t(y + s[x]);
        std::swap(s[x], s[y]);
        *p = char(std::uint8_t(*p) ^ s[std::uint8_t(s[x] + s[y])]);
    }
}

std::string rc4_apply(std::string_view key, std::string_view data) {
    std::string out(data);
    rc4_apply_in_place(key, out);
    return out;
}

}  // namespace zarn::pdf
