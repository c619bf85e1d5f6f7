#pragma once

#include <cstdint>

namespace zarn::core {

// How a painted colour combines with the colour already on the page: Normal
// paints over it; the others mix the two (Multiply darkens, Screen lightens,
// ...). The last four treat the colour as a whole (hue, saturation and
// luminosity), the rest each channel apart. Held in memory only, for
// drawing; no writer prints it.
enum class BlendMode : std::uint8_t {
    Normal,
    Multiply,
    Screen,
    Overlay,
    Darken,
    Lighten,
    ColorDodge,
    ColorBurn,
    HardLight,
    SoftLight,
    Difference,
    Exclusion,
    Hue,
    Saturation,
    Color,
    Luminosity,
};

}  // namespace zarn::core
