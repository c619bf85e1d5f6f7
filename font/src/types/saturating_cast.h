// Float to integer conversion that never has undefined behaviour: values
// beyond the target's range give its nearest end and NaN gives 0. Font
// programs hand us arbitrary numbers where integers are wanted (subroutine
// numbers, codes, widths, box edges).
#pragma once

#include <limits>
#include <type_traits>

namespace zarn::font {

// The value truncated towards zero, limited to T's range; NaN gives 0.
template <class T>
    requires std::is_integral_v<T>
constexpr T saturating_cast(double value) {
    if (value != value)
        return 0;
    constexpr T low = std::numeric_limits<T>::min();
    constexpr T high = std::numeric_limits<T>::max();
    if (value <= double(low))
        return low;
    // double(high) may round up past high (64-bit types); comparing with >=
    // keeps the conversion below in range.
    if (value >= double(high))
        return high;
    return T(value);
}

}  // namespace zarn::font
