// Float to integer conversion for values read from font programs, where a
// hostile program can give any double: NaN becomes 0 and values outside the
// target type's range become its nearest limit, so the cast is never
// undefined behaviour.
#pragma once

#include <cmath>
#include <concepts>
#include <limits>

namespace zarn::font {

// The value truncated towards zero, saturated to Int's range; NaN gives 0.
template <std::integral Int>
Int saturating_cast(double value) {
    if (std::isnan(value))
        return 0;
    constexpr double low = double(std::numeric_limits<Int>::min());
    // The largest value of a 64-bit type is not exact in a double; compare
    // against 2^bits, which is, so nothing at or above it reaches the cast.
    constexpr double high = double(std::numeric_limits<Int>::max()) + 1.0;
    if (value <= low)
        return std::numeric_limits<Int>::min();
    if (value >= high)
        return std::numeric_limits<Int>::max();
    return Int(value);
}

}  // namespace zarn::font
