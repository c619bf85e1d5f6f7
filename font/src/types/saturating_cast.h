// The one float-to-integer cast of the font readers: the value is limited to
// the target type's range, then truncated toward zero; NaN gives 0.
#pragma once

#include <cmath>
#include <concepts>
#include <limits>

namespace zarn::font {

template <std::integral T>
constexpr T saturating_cast(double value) {
    if (std::isnan(value))
        return 0;
    constexpr auto low = double(std::numeric_limits<T>::min());
    constexpr auto high = double(std::numeric_limits<T>::max());
    if (value <= low)
        return std::numeric_limits<T>::min();
    if (value >= high)
        return std::numeric_limits<T>::max();
    return T(value);
}

}  // namespace zarn::font
