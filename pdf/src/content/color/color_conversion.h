// Colour components to 8-bit RGB. The interpreter fixes every colour as an
// RGB triple when a colour operator runs, and the shading code turns its
// samples into RGB the same way; every channel goes through unit_to_byte.
#pragma once

#include "core/src/values.h"

#include <cstdint>
#include <span>

namespace zarn::pdf {

// One component in 0..1 as a byte: NaN gives 0; anything else is clamped to
// [0, 1], scaled by 255 and rounded half away from zero (0.5 gives 128).
std::uint8_t unit_to_byte(double value);

// A DeviceCMYK colour as the colour operators take it. The components are
// not clamped before the products (1 - c)(1 - k), ..., so out-of-range
// values combine as written; a NaN product gives a channel of 0.
core::Color color_to_rgb(double c, double m, double y, double k);

// A sample of n components: none gives black, 1 gray, 3 RGB, 4 CMYK with
// each component clamped to [0, 1] first; 2 or 5 and more take the leading
// components as R, G (and B when there is a third), the missing B being 0.
// A NaN component makes the channels it enters 0.
core::Color components_to_rgb(std::span<const double> components);

}  // namespace zarn::pdf
