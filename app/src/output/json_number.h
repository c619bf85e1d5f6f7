// Number texts of every JSON output: unsigned and signed integers in decimal,
// and floating-point values from their shortest round-trip digits at their
// own width (a float is never widened to double first), laid out plainly
// within a range of exponents and as d.ddde±X outside it. Non-finite values
// have no JSON form and are written as null.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace zarn::app {

// The two decimal digits of every number below 100, at twice the number:
// the number writers lay digits out two at a time.
inline constexpr std::array<char, 200> two_digits = [] {
    std::array<char, 200> table{};
    for (int i = 0; i < 100; ++i) {
        table[std::size_t(2 * i)] = char('0' + i / 10);
        table[std::size_t(2 * i + 1)] = char('0' + i % 10);
    }
    return table;
}();

void append_json_uint(std::string& out, std::uint64_t value);
void append_json_int(std::string& out, std::int64_t value);
// Plain notation for decimal exponents -5 to 15.
void append_json_double(std::string& out, double value);
// Plain notation for decimal exponents -6 to 12.
void append_json_float(std::string& out, float value);

// The room a double's text needs while it is made in place: its bytes and
// the slack of the fixed-size copies that lay it out.
inline constexpr std::size_t json_double_room = 64;
// Writes the text append_json_double appends at `p`, which has
// json_double_room bytes; returns its end.
char* write_json_double(char* p, double value);

}  // namespace zarn::app
