// Hexadecimal digits: the value of each, for the readers that decode hex
// text (PDF names and strings, RTF escapes and pictures, colour values,
// character references).
#pragma once

#include <array>
#include <cstdint>

namespace zarn::core {

// The value of each byte read as a hex digit in either case, -1 for any
// other byte. A table so that per-byte decoders pay one load.
inline constexpr std::array<std::int8_t, 256> hex_digit_values = [] {
    std::array<std::int8_t, 256> values{};
    values.fill(-1);
    for (int c = '0'; c <= '9'; ++c)
        values[std::size_t(c)] = std::int8_t(c - '0');
    for (int c = 'a'; c <= 'f'; ++c)
        values[std::size_t(c)] = std::int8_t(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c)
        values[std::size_t(c)] = std::int8_t(c - 'A' + 10);
    return values;
}();

// The value 0 to 15 of a hex digit in either case, or -1.
constexpr int hex_digit_value(char c) { return hex_digit_values[static_cast<unsigned char>(c)]; }

}  // namespace zarn::core
