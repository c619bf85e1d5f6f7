// Affine matrices of content streams in PDF's row-vector convention: a point
// (x, y) maps to (x·a + y·c + e, x·b + y·d + f). Every product is computed in
// full, so NaN and infinity spread into every entry they touch.
#pragma once

#include <array>
#include <cmath>

namespace zarn::pdf {

using Matrix = std::array<double, 6>;  // [a b c d e f]

inline constexpr Matrix identity_matrix{1, 0, 0, 1, 0, 0};

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

// m × n: the transformation that applies m first, then n.
inline Matrix multiply(const Matrix& m, const Matrix& n) {
    return {m[0] * n[0] + m[1] * n[2],        m[0] * n[1] + m[1] * n[3],
            m[2] * n[0] + m[3] * n[2],        m[2] * n[1] + m[3] * n[3],
            m[4] * n[0] + m[5] * n[2] + n[4], m[4] * n[1] + m[5] * n[3] + n[5]};
}

// T(tx, ty) × m: a translation in m's own space.
inline Matrix translate(double tx, double ty, const Matrix& m) {
    return {m[0], m[1], m[2], m[3], tx * m[0] + ty * m[2] + m[4], tx * m[1] + ty * m[3] + m[5]};
}

inline Point transform(const Matrix& m, double x, double y) {
    return {x * m[0] + y * m[2] + m[4], x * m[1] + y * m[3] + m[5]};
}

inline bool all_finite(const Matrix& m) {
    for (double v : m)
        if (!std::isfinite(v))
            return false;
    return true;
}

}  // namespace zarn::pdf
