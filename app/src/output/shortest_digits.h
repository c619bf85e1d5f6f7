// The shortest decimal that reads back as a given double: the fewest
// significant digits whose value rounds to the double under round-to-nearest,
// the one nearest the double when several have that many digits, and the one
// with an even last digit when two are equally near. These are the digits
// std::to_chars gives with no precision; they are found here with one
// 128-bit multiplication by a power of ten per interval bound, with no
// loop over digits.
#pragma once

#include <cstdint>

namespace zarn::app {

// significand × 10^exponent. The significand has at most 17 digits and
// may end in zeros, which the caller drops as it writes the digits.
struct ShortestDecimal {
    std::uint64_t significand = 0;
    int exponent = 0;
};

// For finite, positive, normal doubles only (the caller sends zero,
// subnormals and non-finite values elsewhere): their digits come from the
// table, whose range covers exactly the exponents normal doubles need.
ShortestDecimal shortest_decimal(double value);

}  // namespace zarn::app
