#include "render/src/split_contours.h"

namespace zarn::render {

std::vector<std::vector<font::OutlinePoint>> split_contours(std::span<const font::OutlinePoint> points,
                                                            std::span<const std::size_t> end_indices) {
    std::vector<std::vector<font::OutlinePoint>> contours;
    std::size_t start = 0;
    for (std::size_t end : end_indices) {
        if (end >= points.size())
            break;
        // A repeated end closes an empty contour; one that goes back is
        // damage, read the same way rather than cutting the points twice.
        if (end < start)
            continue;
        contours.emplace_back(points.begin() + std::ptrdiff_t(start), points.begin() + std::ptrdiff_t(end) + 1);
        start = end + 1;
    }
    return contours;
}

}  // namespace zarn::render
