// Real-to-integer conversions shared by every painter. Coordinates and
// weights come from document numbers, which may be huge, infinite or not a
// number; these conversions turn each of them into a definite integer so
// that no painter has to guard its own casts.
#pragma once

#include "render/src/limits.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace zarn::render {

// v truncated toward zero into a signed 32-bit integer, held at the ends of
// the range; not-a-number gives 0.
inline std::int32_t saturate_i32(double v) {
    if (std::isnan(v))
        return 0;
    if (v <= double(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (v >= double(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return std::int32_t(v);
}

// Inside the 32-bit range, floor and ceiling from the truncation: without
// SSE4.1 the compiler makes std::floor and std::ceil library calls, and the
// fills take several per edge. Outside it, and for not-a-number, the
// saturating path.
inline std::int32_t floor_i32(double v) {
    if (v > -2147483648.0 && v < 2147483647.0) {
        const std::int32_t t = std::int32_t(v);
        return v < double(t) ? t - 1 : t;
    }
    return saturate_i32(std::floor(v));
}

inline std::int32_t ceil_i32(double v) {
    if (v > -2147483648.0 && v < 2147483647.0) {
        const std::int32_t t = std::int32_t(v);
        return v > double(t) ? t + 1 : t;
    }
    return saturate_i32(std::ceil(v));
}
inline std::int32_t trunc_i32(double v) { return saturate_i32(v); }

// v rounded to the nearest integer, halves away from zero, clamped to 0..max
// (a page size in pixels); not-a-number gives 0.
inline std::uint32_t round_to_u32(double v) {
    if (std::isnan(v))
        return 0;
    const double rounded = std::round(v);
    if (rounded <= 0)
        return 0;
    if (rounded >= 4294967295.0)
        return 4294967295u;
    return std::uint32_t(rounded);
}

// An 8-bit weight from a real coverage or opacity: rounded, halves away from
// zero, and clamped to 0..255; not-a-number gives 0.
inline std::uint8_t weight_of(double v) {
    if (std::isnan(v))
        return 0;
    const double rounded = std::round(v);
    if (rounded <= 0)
        return 0;
    if (rounded >= 255)
        return 255;
    return std::uint8_t(rounded);
}

// A sample index from a real position: truncated toward zero, negative
// values and not-a-number give 0, 2^64 and above the largest value. Callers
// clamp the result to their last row or column.
inline std::uint64_t sample_index(double v) {
    if (!(v > 0))
        return 0;
    if (v >= 18446744073709551616.0)
        return std::numeric_limits<std::uint64_t>::max();
    return std::uint64_t(v);
}

// sample_index(v), at most last.
inline std::uint64_t sample_index_upto(double v, std::uint64_t last) {
    const std::uint64_t index = sample_index(v);
    return index < last ? index : last;
}

// A path coordinate in pixels held within ±limits::max_device_coordinate;
// not-a-number gives 0.
inline double device_coordinate(double v) {
    if (std::isnan(v))
        return 0;
    if (v < -limits::max_device_coordinate)
        return -limits::max_device_coordinate;
    if (v > limits::max_device_coordinate)
        return limits::max_device_coordinate;
    return v;
}

}  // namespace zarn::render
