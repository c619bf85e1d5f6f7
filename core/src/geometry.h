// Points and affine transforms, in the row-vector convention of page
// description formats: a point (x, y) maps to (a·x + c·y + e, b·x + d·y + f).
// The readers and the document model share these. Every product is
// computed in full and in one fixed order, so NaN and infinity spread into
// every entry they touch and every caller gets the same bits.
#pragma once

#include <array>
#include <cmath>

namespace zarn::core {

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

// Maps (x, y) to (a·x + c·y + e, b·x + d·y + f).
struct Transform {
    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double e = 0;
    double f = 0;
    bool operator==(const Transform&) const = default;
};

inline constexpr Transform identity_transform{};

// Six numbers in the order a b c d e f, as content streams and dictionaries
// write them.
inline constexpr Transform transform_from(const std::array<double, 6>& numbers) {
    return {numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]};
}

// m × n: the transformation that applies m first, then n.
inline constexpr Transform multiply(const Transform& m, const Transform& n) {
    return {m.a * n.a + m.b * n.c,       m.a * n.b + m.b * n.d,       m.c * n.a + m.d * n.c,
            m.c * n.b + m.d * n.d,       m.e * n.a + m.f * n.c + n.e, m.e * n.b + m.f * n.d + n.f};
}

// T(tx, ty) × m: a translation in m's own space.
inline constexpr Transform translate(double tx, double ty, const Transform& m) {
    return {m.a, m.b, m.c, m.d, tx * m.a + ty * m.c + m.e, tx * m.b + ty * m.d + m.f};
}

inline constexpr Point transform_point(const Transform& m, double x, double y) {
    return {x * m.a + y * m.c + m.e, x * m.b + y * m.d + m.f};
}

inline bool all_finite(const Transform& m) {
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.e) && std::isfinite(m.f);
}

}  // namespace zarn::core
