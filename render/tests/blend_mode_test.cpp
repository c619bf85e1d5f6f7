#include "render/src/blend_mode.h"

#include <gtest/gtest.h>

#include <string>

namespace zarn::render {
namespace blend_mode_test {

using core::BlendMode;
using core::Color;

std::string text(Color c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// The limits of each mode and the cases that divide by zero or leave the
// unit range, where a slip shows as a wrong extreme colour.
TEST(BlendColors, EdgesOfTheModes) {
    struct Case {
        const char* name;
        BlendMode mode;
        Color backdrop;
        Color source;
        Color expected;
    };
    const Color black{0, 0, 0};
    const Color grey{128, 128, 128};
    const Color white{255, 255, 255};
    const Case cases[] = {
        {"Normal paints the source", BlendMode::Normal, grey, Color{10, 20, 30}, Color{10, 20, 30}},
        {"paper under Screen shows the source", BlendMode::Screen, white, Color{10, 20, 30}, Color{10, 20, 30}},
        {"paper under Difference shows the source", BlendMode::Difference, white, grey, grey},
        {"Multiply by white keeps the backdrop", BlendMode::Multiply, Color{40, 80, 120}, white,
         Color{40, 80, 120}},
        {"Screen with black keeps the backdrop", BlendMode::Screen, Color{40, 80, 120}, black, Color{40, 80, 120}},
        {"ColorDodge with white source is white", BlendMode::ColorDodge, grey, white, white},
        {"ColorDodge over black stays black", BlendMode::ColorDodge, black, white, black},
        {"ColorBurn with black source is black", BlendMode::ColorBurn, grey, black, black},
        {"Difference with itself is black", BlendMode::Difference, Color{40, 80, 120}, Color{40, 80, 120}, black},
        {"Exclusion with black keeps the backdrop", BlendMode::Exclusion, Color{40, 80, 120}, black,
         Color{40, 80, 120}},
        {"SoftLight with mid grey keeps the backdrop", BlendMode::SoftLight, Color{40, 80, 120},
         Color{127, 127, 127}, Color{40, 80, 120}},
        // A grey source has no hue or saturation to give.
        {"Hue of grey over colour is grey", BlendMode::Hue, Color{200, 50, 50}, grey, Color{95, 95, 95}},
        {"Saturation of grey greys the backdrop", BlendMode::Saturation, Color{200, 50, 50}, grey,
         Color{95, 95, 95}},
        // Luminosity of black: the backdrop's hue at no light, clipped in.
        {"Luminosity of black is black", BlendMode::Luminosity, Color{200, 50, 50}, black, black},
        {"Color over black keeps black", BlendMode::Color, black, Color{200, 50, 50}, black},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(blend_colors(c.mode, c.backdrop, c.source)), text(c.expected)) << c.name;
}

}  // namespace blend_mode_test
}  // namespace zarn::render
