/*
 * Deciphers byte by byte with a 16-bit running key that each cipher byte feeds.
 */
#include "font/src/type1/type1_decrypt.h"

namespace zarn::font {

std::vector<std::uint8_t> type1_decrypt(std::span<const std::uint8_t> cipher, std::uint16_t key, std::size_t skip) {
    if (cipher.size() <= skip)
        skip = 0;
    std::vector<std::uint8_t> plain(cipher.size() - skip);
    std::uint16_t r = key;
    for (std::size_t i = 0; i < cipher.size(); ++i) {
        const std::uint8_t c = cipher[i];
        // The skipped bytes are left out of the result but still advance the key.
        if (i >= skip)
            plain[i - skip] = std::uint8_t(c ^ (r >> 8));
        r = std::uint16_t((c + r) * 52845u + 22719u);
    }
    return plain;
}

}  // namespace zarn::font
