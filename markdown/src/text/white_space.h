// Trimming by the Unicode White_Space property, the white space of the
// Markdown block rules. Lines are mostly ASCII, so an ASCII byte is decided
// from a table and only other bytes are decoded.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zarn::markdown {

namespace detail {

inline constexpr std::array<std::uint8_t, 256> ascii_space_table = [] {
    std::array<std::uint8_t, 256> table{};
    for (unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'})
        table[c] = 1;
    return table;
}();

}  // namespace detail

// Tab, line feed, vertical tab, form feed, carriage return or space.
inline bool is_ascii_white_space(char c) { return detail::ascii_space_table[static_cast<unsigned char>(c)] != 0; }

// Without leading White_Space code points.
std::string_view trim_start(std::string_view text);
// Without trailing White_Space code points.
std::string_view trim_end(std::string_view text);
// Without White_Space code points at either end.
std::string_view trim(std::string_view text);

// Whether the text holds only White_Space code points (or nothing).
inline bool is_blank(std::string_view text) { return trim_start(text).empty(); }

}  // namespace zarn::markdown
