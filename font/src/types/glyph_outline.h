// The one record in which every font reader hands a glyph's shape to the
// rest of the system: TrueType, CFF (Type 2), Type 1 and Type 3 outlines.
#pragma once

#include <cstdint>
#include <vector>

namespace zarn::font {

// One point of a contour, in the units of the reader that made it (font
// units for programs, thousandths of an em for Type 3), y axis up.
struct OutlinePoint {
    double x = 0;
    double y = 0;
    bool on_curve = true;  // false: a curve control point

    bool operator==(const OutlinePoint&) const = default;
};

// A declared stem: its edge position and its width, which may be negative
// (a ghost or edge hint as the program wrote it).
struct StemHint {
    double position = 0;
    double width = 0;

    bool operator==(const StemHint&) const = default;
};

struct GlyphBox {
    std::int16_t x_min = 0;
    std::int16_t y_min = 0;
    std::int16_t x_max = 0;
    std::int16_t y_max = 0;

    bool operator==(const GlyphBox&) const = default;
};

// Contours close implicitly from their last point back to the first. Off
// curve points are quadratic control points for TrueType and cubic ones
// (two per segment) for the PostScript-flavoured readers and Type 3;
// `quadratic` says which, so that a rasterizer reads the curves as drawn.
struct GlyphOutline {
    std::vector<std::vector<OutlinePoint>> contours;
    std::vector<StemHint> hstems;  // horizontal stems: positions on the y axis
    std::vector<StemHint> vstems;  // vertical stems: positions on the x axis
    GlyphBox bbox;
    bool quadratic = false;  // set by the TrueType reader; not in the byte form

    bool operator==(const GlyphOutline&) const = default;
};

}  // namespace zarn::font
