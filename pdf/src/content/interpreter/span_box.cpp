#include "pdf/src/content/interpreter/span_box.h"

#include "core/src/unicode.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zarn::pdf {

namespace {

// Unicode scalar values of the text; an ill-formed byte counts as one.
std::uint64_t scalar_count(std::string_view text) {
    std::uint64_t count = 0;
    std::size_t position = 0;
    while (position < text.size()) {
        (void)core::next_code_point(text, position);
        ++count;
    }
    return count;
}

// fmin and fmax yield the other operand when one is NaN.
core::BoundingBox ordered_box(double x0, double y0, double x1, double y1) {
    return core::BoundingBox{std::fmin(x0, x1), std::fmin(y0, y1), std::fmax(x0, x1), std::fmax(y0, y1)};
}

}  // namespace

core::BoundingBox raw_span_box(const core::PlacedTextRun& span) {
    const double x = span.x;
    const double y = span.y;
    const double size = span.font_size;
    const double turn = std::fabs(span.rotation);
    if (turn > 45 && turn < 135) {
        const double extent = span.width > 0 ? span.width : double(scalar_count(span.text)) * size * 0.6;
        return ordered_box(x, y, x - size, y + extent);
    }
    return ordered_box(x, y, x + span.width, y + size);
}

}  // namespace zarn::pdf
