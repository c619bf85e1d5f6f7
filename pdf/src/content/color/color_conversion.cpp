#include "pdf/src/content/color/color_conversion.h"

#include <cmath>

namespace zarn::pdf {

namespace {

// Clamped to [0, 1]; a NaN stays NaN so that it reaches unit_to_byte.
double clamp_unit(double value) {
    if (value < 0)
        return 0;
    if (value > 1)
        return 1;
    return value;
}

core::Color cmyk_products(double c, double m, double y, double k) {
    const double white = 1 - k;
    return {unit_to_byte((1 - c) * white), unit_to_byte((1 - m) * white), unit_to_byte((1 - y) * white)};
}

}  // namespace

std::uint8_t unit_to_byte(double value) {
    if (std::isnan(value))
        return 0;
    // std::round rounds halves away from zero; after the clamp the product
    // lies in [0, 255], so the cast cannot overflow.
    double scaled = std::round(clamp_unit(value) * 255.0);
    if (scaled > 255)
        scaled = 255;
    return static_cast<std::uint8_t>(scaled);
}

core::Color color_to_rgb(double c, double m, double y, double k) { return cmyk_products(c, m, y, k); }

core::Color components_to_rgb(std::span<const double> components) {
    switch (components.size()) {
    case 0:
        return {};
    case 1: {
        std::uint8_t gray = unit_to_byte(components[0]);
        return {gray, gray, gray};
    }
    case 4:
        return cmyk_products(clamp_unit(components[0]), clamp_unit(components[1]), clamp_unit(components[2]),
                             clamp_unit(components[3]));
    default:
        // 3 is RGB; 2 and 5 or more read as much of R, G, B as they hold.
        return {unit_to_byte(components[0]), unit_to_byte(components[1]),
                components.size() >= 3 ? unit_to_byte(components[2]) : std::uint8_t(0)};
    }
}

}  // namespace zarn::pdf
