// Which way a text run runs on the page, and where its baseline starts.
// Runs along the page's axes are drawn glyph by glyph on the pixel grid;
// any other run (a diagonal watermark, a label at 45 degrees, text upside
// down) is drawn along its own direction with its glyphs turned with it.
#pragma once

#include "core/src/values.h"

#include <cstdint>

namespace zarn::render {

enum class TextOrientation : std::uint8_t { Horizontal, VerticalUp, VerticalDown, Turned };

// Vertical up within 5 degrees of 90, vertical down within 5 of 270 or
// −90, horizontal within horizontal_tolerance_degrees of 0 (and for a
// rotation that is not a number), turned otherwise.
TextOrientation text_orientation(double rotation);

// Below this a run is drawn flat: its baseline climbs less than a
// thousandth of its length, under a pixel over a 300 dpi page width.
inline constexpr double horizontal_tolerance_degrees = 0.05;

// The start of a run's baseline and its length along its direction, in
// page space.
struct RunBaseline {
    double x = 0;
    double y = 0;
    double length = 0;
};

// The baseline a run's box was made from. The PDF reader boxes a run
// turned by more than 45 and less than 135 degrees either way as a column
// from its origin one font size leftward and its length upward; any other
// run as a band from its origin its length rightward and one font size
// upward. So the origin is the box's lower right or lower left corner.
RunBaseline run_baseline(const core::BoundingBox& box, double rotation);

}  // namespace zarn::render
