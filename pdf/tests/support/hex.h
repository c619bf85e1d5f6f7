// Hexadecimal fixtures: test vectors are written as hex text and compared as
// hex so a failure shows readable bytes.
#pragma once

#include "core/src/hex.h"

#include <optional>
#include <string>
#include <string_view>

namespace zarn::pdf::testing {

// The bytes of `hex` (pairs of digits, either case); nothing when it holds
// anything else or an odd digit count.
inline std::optional<std::string> parse_hex(std::string_view hex) {
    if (hex.size() % 2 != 0)
        return std::nullopt;
    std::string out;
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int high = core::hex_digit_value(hex[i]);
        int low = core::hex_digit_value(hex[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += char(high * 16 + low);
    }
    return out;
}

// The bytes of a hex literal written in a test; a typo gives a marker that
// fails every comparison.
inline std::string unhex(std::string_view hex) {
    return parse_hex(hex).value_or("<bad hex literal>");
}

inline std::string to_hex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        out += digits[(unsigned char)c >> 4];
        out += digits[(unsigned char)c & 15];
    }
    return out;
}

}  // namespace zarn::pdf::testing
