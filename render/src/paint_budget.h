// The drawing work one page may take. Each paint operation is charged what
// it will cost before it draws, in units of about a nanosecond each: the
// page pixels its box covers, the sub-scanline crossings of its edges, the
// points of a stroke's outline, the source samples an image is resampled
// from. An operation that costs more than is left is not drawn and is
// counted, so the page can say how much of it is missing; smaller ones after
// it still draw.
//
// Every operation is bounded on its own (see limits.h), but a small file can
// repeat one many times: thousands of page-sized fills or page-wide dashed
// strokes, each within its limits, would otherwise keep one page drawing for
// minutes.
#pragma once

#include "render/src/limits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zarn::render {

// Units of the parts of a paint operation, each about what it costs in a
// release build: a page pixel blended, a sub-scanline crossing found and
// ordered, a point mapped and kept, and a dash or subpath outlined and
// filled as a polygon of its own.
inline constexpr std::uint64_t work_per_pixel = 1;
inline constexpr std::uint64_t work_per_crossing = 4;
inline constexpr std::uint64_t work_per_point = 20;
inline constexpr std::uint64_t work_per_piece = 500;

struct PaintBudget {
    std::uint64_t remaining = 0;
    std::uint64_t left_out = 0;  // operations not drawn for want of budget

    // Takes `work` from what is left and says whether the operation may
    // draw; one that does not fit is counted as left out.
    bool charge(std::uint64_t work) {
        if (work > remaining) {
            ++left_out;
            return false;
        }
        remaining -= work;
        return true;
    }
};

// The budget of a page of width × height pixels: a fixed part for small
// pages and limits::paint_work_per_pixel units for each of its pixels.
inline PaintBudget page_paint_budget(std::uint32_t width, std::uint32_t height) {
    return {limits::min_page_paint_work + std::uint64_t(width) * height * limits::paint_work_per_pixel, 0};
}

// Pixels of the page a box covers, in pixel coordinates: 0 for an empty or
// not-a-number box, at most the page.
inline std::uint64_t covered_pixels(double x0, double y0, double x1, double y1, std::uint32_t width,
                                    std::uint32_t height) {
    const double w = std::min(x1, double(width)) - std::max(x0, 0.0);
    const double h = std::min(y1, double(height)) - std::max(y0, 0.0);
    if (!(w > 0) || !(h > 0))
        return 0;
    return std::uint64_t(std::ceil(w) + 1) * std::uint64_t(std::ceil(h) + 1);
}

}  // namespace zarn::render
