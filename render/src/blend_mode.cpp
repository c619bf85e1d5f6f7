/*
 * Computes a blended colour on channel fractions from 0 to 1 and converts it back to bytes.
 * blend_colors sends a mode either through separable, one channel at a time, or through
 * non_separable, which rebuilds the whole colour from the saturation and luminosity of the two
 * inputs. In the helpers that take both, b is the backdrop and s the source.
 */
#include "render/src/blend_mode.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace zarn::render {

namespace {

using Rgb = std::array<double, 3>;
using core::BlendMode;

double multiply(double b, double s) { return b * s; }
double screen(double b, double s) { return b + s - b * s; }
// The halves meet at s = 0.5, where both give b. For b = 0.5, a source of 0.25 gives 0.25 and one
// of 0.75 gives 0.75.
double hard_light(double b, double s) { return s <= 0.5 ? multiply(b, 2 * s) : screen(b, 2 * s - 1); }

double color_dodge(double b, double s) {
    // Tested before the source, so a black backdrop stays black even under a full source; the next
    // test keeps the divisor above zero.
    if (b <= 0)
        return 0;
    if (s >= 1)
        return 1;
    return std::min(1.0, b / (1 - s));
}

double color_burn(double b, double s) {
    // The mirror of color_dodge: a full backdrop wins over an empty source, and s is above zero
    // when it divides.
    if (b >= 1)
        return 1;
    if (s <= 0)
        return 0;
    return 1 - std::min(1.0, (1 - b) / s);
}

double soft_light(double b, double s) {
    if (s <= 0.5)
        return b - (1 - 2 * s) * b * (1 - b);
    // Both forms of d give 0.5 at b = 0.25, so the curve has no jump there.
    const double d = b <= 0.25 ? ((16 * b - 12) * b + 4) * b : std::sqrt(b);
    return b + (2 * s - 1) * (d - b);
}

double separable(BlendMode mode, double b, double s) {
    switch (mode) {
    case BlendMode::Multiply:
        return multiply(b, s);
    case BlendMode::Screen:
        return screen(b, s);
    case BlendMode::Overlay:
        // Hard light with the arguments swapped: here the backdrop decides between multiply and
        // screen.
        return hard_light(s, b);
    case BlendMode::Darken:
        return std::min(b, s);
    case BlendMode::Lighten:
        return std::max(b, s);
    case BlendMode::ColorDodge:
        return color_dodge(b, s);
    case BlendMode::ColorBurn:
        return color_burn(b, s);
    case BlendMode::HardLight:
        return hard_light(b, s);
    case BlendMode::SoftLight:
        return soft_light(b, s);
    case BlendMode::Difference:
        return std::fabs(b - s);
    case BlendMode::Exclusion:
        return b + s - 2 * b * s;
    default:
        return s;
    }
}

// The non-separable modes work on a colour's luminosity (a weighted sum of
// its channels) and saturation (its largest channel less its smallest).
double luminosity(const Rgb& c) { return 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2]; }

double saturation(const Rgb& c) {
    return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]});
}

// Brings a colour whose channels left 0..1 back in, keeping its luminosity.
Rgb clip_color(Rgb c) {
    // These are taken before the loop changes c, so the channels share one scale about l. With l =
    // 0.5 and n = -0.1, the lowest channel becomes 0.5 - 0.6 * 0.5 / 0.6 = 0.
    const double l = luminosity(c);
    const double n = std::min({c[0], c[1], c[2]});
    const double x = std::max({c[0], c[1], c[2]});
    for (double& v : c) {
        if (n < 0 && l - n > 0)
            v = l + (v - l) * l / (l - n);
        if (x > 1 && x - l > 0)
            v = l + (v - l) * (1 - l) / (x - l);
    }
    return c;
}

Rgb with_luminosity(Rgb c, double l) {
    // The luminosity weights add up to 1, so adding d to every channel moves the luminosity by
    // exactly d. The shift can push channels out of range, hence the clipping.
    const double d = l - luminosity(c);
    for (double& v : c)
        v += d;
    return clip_color(c);
}

// The colour's channels stretched so that it has saturation `s`, its
// smallest channel at 0 and the order of its channels kept.
Rgb with_saturation(const Rgb& c, double s) {
    std::array<int, 3> order{0, 1, 2};
    std::sort(order.begin(), order.end(), [&](int a, int b) { return c[a] < c[b]; });
    Rgb out{};
    const double low = c[order[0]];
    const double mid = c[order[1]];
    const double high = c[order[2]];
    // A grey has no spread to stretch and comes out black, which also avoids dividing by zero. For
    // channels 0.2, 0.6, 0.4 and s = 0.5 the result is 0, 0.5, 0.25.
    if (high > low) {
        out[order[1]] = (mid - low) * s / (high - low);
        out[order[2]] = s;
    }
    return out;
}

Rgb non_separable(BlendMode mode, const Rgb& b, const Rgb& s) {
    switch (mode) {
    case BlendMode::Hue:
        // Luminosity is set last because with_saturation moves the smallest channel to 0 and so
        // changes it.
        return with_luminosity(with_saturation(s, saturation(b)), luminosity(b));
    case BlendMode::Saturation:
        return with_luminosity(with_saturation(b, saturation(s)), luminosity(b));
    case BlendMode::Color:
        return with_luminosity(s, luminosity(b));
    case BlendMode::Luminosity:
        return with_luminosity(b, luminosity(s));
    default:
        return s;
    }
}

Rgb fractions(core::Color c) { return {c.r / 255.0, c.g / 255.0, c.b / 255.0}; }

// Adding 0.5 before the cut to an integer rounds to nearest: 0.5 becomes 128. The clamp keeps the
// conversion within a byte's range.
std::uint8_t to_byte(double v) { return std::uint8_t(std::clamp(v * 255.0 + 0.5, 0.0, 255.0)); }

}  // namespace

core::Color blend_colors(BlendMode mode, core::Color backdrop, core::Color source) {
    if (mode == BlendMode::Normal || backdrop == core::Color{255, 255, 255})
        return source;
    const Rgb b = fractions(backdrop);
    const Rgb s = fractions(source);
    Rgb out{};
    // Relies on the enum listing the whole-colour modes from Hue on, after the per-channel ones. A
    // mode on the wrong side would reach a default branch and just give the source.
    if (mode >= BlendMode::Hue) {
        out = non_separable(mode, b, s);
    } else {
        for (std::size_t i = 0; i < 3; ++i)
            out[i] = separable(mode, b[i], s[i]);
    }
    return core::Color{to_byte(out[0]), to_byte(out[1]), to_byte(out[2])};
}

}  // namespace zarn::render
