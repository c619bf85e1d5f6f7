/*
 * Sorts a rotation in degrees into an orientation, and picks from a run's box the corner and
 * extent of its baseline.
 */
#include "render/src/text_direction.h"

#include <cmath>

namespace zarn::render {

TextOrientation text_orientation(double rotation) {
    if (std::fabs(rotation - 90) < 5)
        return TextOrientation::VerticalUp;
    if (std::fabs(rotation - 270) < 5 || std::fabs(rotation + 90) < 5)
        return TextOrientation::VerticalDown;
    // NaN fails both comparisons above and is taken as horizontal here.
    if (std::isnan(rotation) || std::fabs(rotation) < horizontal_tolerance_degrees)
        return TextOrientation::Horizontal;
    return TextOrientation::Turned;
}

RunBaseline run_baseline(const core::BoundingBox& box, double rotation) {
    const double turn = std::fabs(rotation);
    // A rotation of -90 gives turn 90, so the box's height is used.
    if (turn > 45 && turn < 135)
        return RunBaseline{box.x_max, box.y_min, box.y_max - box.y_min};
    return RunBaseline{box.x_min, box.y_min, box.x_max - box.x_min};
}

}  // namespace zarn::render
