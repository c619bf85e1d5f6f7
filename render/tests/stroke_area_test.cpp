/*
 * Checks that a shading given a stroke area is painted only where that stroke would be.
 */
#include "render/src/stroke_area.h"

#include "render/tests/support/canvas.h"

#include <gtest/gtest.h>

namespace zarn::render {
namespace stroke_area_test {

using fixtures::Canvas;

// A red-to-blue axial shading across a 30 × 30 page, painted through a
// horizontal stroke 4 pixels wide along row 15.
TEST(DrawShadingInStroke, PaintsTheShadingInsideTheOutlineOnly) {
    core::PaintShading shading;
    shading.kind.value = core::AxialShading{0, 0, 30, 0, {{255, 0, 0}, {0, 0, 255}}, true, true};
    core::StrokeArea area;
    // With a width of 4 the line covers y 13 to 17, which is pixel rows 13 to 16.
    area.segments = {{core::MoveTo{0, 15}}, {core::LineTo{30, 15}}};
    area.style.line_width = 4;
    shading.stroke_area = area;
    Canvas canvas(30, 30);
    PageBuffer page = canvas.buffer();
    PaintBudget budget = page_paint_budget(30, 30);
    draw_shading_in_stroke(page, shading, fixtures::unit_geometry(30), budget);

    EXPECT_EQ(canvas.at(1, 14), (core::Color{255, 0, 0}));
    EXPECT_EQ(canvas.at(28, 15), (core::Color{0, 0, 255}));
    // Red at 255 means unpainted paper here: the blue side of the shading would lower it, so paint
    // outside the stroke shows up towards the right.
    for (std::uint32_t y : {5u, 11u, 18u, 25u})
        EXPECT_EQ(canvas.red_row(y), std::vector<int>(30, 255)) << y;
}

}  // namespace stroke_area_test
}  // namespace zarn::render
