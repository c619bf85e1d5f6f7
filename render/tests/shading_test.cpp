#include "render/src/shading.h"

#include "render/tests/support/canvas.h"

#include <gtest/gtest.h>

#include <limits>

namespace zarn::render {
namespace shading_test {

using fixtures::blue;
using fixtures::Canvas;
using fixtures::green;
using fixtures::red;
using fixtures::white;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Shadings on a canvas at scale 1 whose page y runs up from the bottom;
// shading space is pixels (y down) unless a ctm says otherwise.
struct Scene {
    Canvas canvas;
    Scene(std::uint32_t width, std::uint32_t height) : canvas(width, height) {}

    void draw(core::PaintShading shading) {
        PageBuffer page = canvas.buffer();
        draw_shading(page, shading, fixtures::unit_geometry(canvas.height));
    }

    // Shading space = pixels: x as is, y flipped.
    core::Transform pixels() const { return core::Transform{1, 0, 0, -1, 0, double(canvas.height)}; }
};

core::PaintShading axial(double x0, double y0, double x1, double y1, std::vector<core::Color> samples,
                         bool extend_start, bool extend_end, const core::Transform& ctm) {
    core::PaintShading shading;
    shading.kind.value = core::AxialShading{x0, y0, x1, y1, std::move(samples), extend_start, extend_end};
    shading.ctm = ctm;
    return shading;
}

core::PaintShading radial(double cx0, double cy0, double r0, double cx1, double cy1, double r1,
                          std::vector<core::Color> samples, bool extend_end, const core::Transform& ctm) {
    core::PaintShading shading;
    shading.kind.value = core::RadialShading{cx0, cy0, r0, cx1, cy1, r1, std::move(samples), false, extend_end};
    shading.ctm = ctm;
    return shading;
}

// The colours of row 0 in runs: (first column, colour) at every change.
std::vector<std::pair<std::uint32_t, core::Color>> runs(const Canvas& canvas, std::uint32_t row) {
    std::vector<std::pair<std::uint32_t, core::Color>> out;
    for (std::uint32_t x = 0; x < canvas.width; ++x) {
        if (out.empty() || !(out.back().second == canvas.at(x, row)))
            out.push_back({x, canvas.at(x, row)});
    }
    return out;
}

TEST(DrawShading, AxialPicksTheNearestSampleAlongTheAxis) {
    using Runs = std::vector<std::pair<std::uint32_t, core::Color>>;
    struct Case {
        const char* name;
        double x0, x1;
        bool extend_start, extend_end;
        Runs row;
    };
    const Case cases[] = {
        {"no extends: columns 0 to 99", 0, 100, false, false, {{0, red}, {25, green}, {75, blue}, {100, white}}},
        {"extend the end", 0, 100, false, true, {{0, red}, {25, green}, {75, blue}}},
        {"start inside the page, not extended", 20, 100, false, false,
         {{0, white}, {20, red}, {40, green}, {80, blue}, {100, white}}},
        {"start extended", 20, 100, true, false, {{0, red}, {40, green}, {80, blue}, {100, white}}},
        {"axis reversed", 100, 0, false, false, {{0, blue}, {25, green}, {75, red}, {100, white}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene(120, 3);
        scene.draw(axial(c.x0, 1, c.x1, 1, {red, green, blue}, c.extend_start, c.extend_end, scene.pixels()));
        EXPECT_EQ(runs(scene.canvas, 0), c.row);
        EXPECT_EQ(runs(scene.canvas, 2), c.row);
    }
}

TEST(DrawShading, AxisOfNoLengthPaintsTheMiddleSampleEverywhere) {
    Scene scene(6, 4);
    const core::Color grey{9, 9, 9};
    scene.draw(axial(3, 3, 3, 3, {red, green, grey, blue}, false, false, scene.pixels()));
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 6; ++x)
            EXPECT_EQ(scene.canvas.at(x, y), grey);
}

TEST(DrawShading, RadialParameterIsTheDistanceBetweenTheCircles) {
    // r0 = 0 and r1 = 10 around the centre of a 30 × 30 page: t is the
    // distance from the centre over 10.
    struct Case {
        const char* name;
        bool extend_end;
        core::Transform ctm;  // applied after the pixel mapping
    };
    const Case cases[] = {
        {"not extended", false, {}},
        {"extended", true, {}},
        // Scaling x by 2 and y by 0.5 keeps radii (k = 1).
        {"stretched ctm keeps radii", false, {2, 0, 0, 0.5, -15, 7.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene(30, 30);
        // (15, 15) lands on pixel position (15, 15) under every ctm.
        const core::Transform ctm = core::multiply(c.ctm, scene.pixels());
        scene.draw(radial(15, 15, 0, 15, 15, 10, {red, blue}, c.extend_end, ctm));
        EXPECT_EQ(scene.canvas.at(15, 15), red);   // t ≈ 0.07
        EXPECT_EQ(scene.canvas.at(18, 15), red);   // t = 0.35
        EXPECT_EQ(scene.canvas.at(20, 15), blue);  // t = 0.55
        EXPECT_EQ(scene.canvas.at(15, 24), blue);  // t = 0.95
        EXPECT_EQ(scene.canvas.at(15, 26), c.extend_end ? blue : white);  // t = 1.15
        EXPECT_EQ(scene.canvas.at(0, 0), c.extend_end ? blue : white);
    }
}

TEST(DrawShading, PaintsNothingWithoutAParameterOrColour) {
    struct Case {
        const char* name;
        core::PaintShading shading;
    };
    core::PaintShading transparent = axial(0, 0, 10, 0, {red}, true, true, {});
    transparent.alpha = 0;
    core::PaintShading unsupported;
    unsupported.kind.value = core::UnsupportedShading{4};
    const Case cases[] = {
        {"equal circles on one centre", radial(5, 5, 3, 5, 5, 3, {red}, true, {})},
        // Both roots lie where the radius is negative.
        {"negative radii", radial(5, 5, -3, 7, 5, -4, {red}, true, {})},
        {"alpha 0", transparent},
        {"no samples", axial(0, 0, 10, 0, {}, true, true, {})},
        {"unsupported kind", unsupported},
        {"ctm not a number", axial(0, 0, 10, 0, {red}, true, true, {nan, 0, 0, 1, 0, 0})},
        {"infinite axis", axial(0, 0, inf, 0, {red}, true, true, {})},
        {"radii too large to square", radial(5, 5, 1e200, 6, 5, 1e300, {red}, true, {})},
        {"radial ctm not a number", radial(5, 5, 1, 6, 5, 4, {red}, true, {1, nan, 0, 1, 0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene(12, 10);
        scene.draw(c.shading);
        EXPECT_TRUE(scene.canvas.all_white());
    }
}

// A clip in page space (y up) on the 12 × 10 canvas: pixels 2..5 across,
// rows 3..6 from the top.
core::ClipPath clip_rect(double x0, double x1, double top_row, double bottom_row, double height = 10) {
    const double y0 = height - bottom_row;
    const double y1 = height - top_row;
    return core::ClipPath{{{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}}, core::ClipFillRule::NonZero};
}

TEST(DrawShading, PaintsOnlyInsideItsClip) {
    struct Case {
        const char* name;
        std::vector<core::ClipPath> clips;
        std::uint32_t painted;  // pixels that take the shading's colour
    };
    const Case cases[] = {
        {"no clip: the whole page", {}, 120},
        {"one rectangle", {clip_rect(2, 6, 3, 7)}, 16},
        {"two clips intersect", {clip_rect(2, 6, 3, 7), clip_rect(4, 12, 0, 10)}, 8},
        {"clips that do not meet", {clip_rect(0, 2, 0, 2), clip_rect(5, 7, 5, 7)}, 0},
        {"a clip without points", {core::ClipPath{}}, 0},
        {"a clip past the page", {clip_rect(-50, 50, -50, 50)}, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene(12, 10);
        core::PaintShading shading = axial(0, 0, 1, 0, {red}, true, true, {});
        shading.active_clips = c.clips;
        scene.draw(shading);
        std::uint32_t painted = 0;
        for (std::uint32_t y = 0; y < 10; ++y)
            for (std::uint32_t x = 0; x < 12; ++x)
                painted += scene.canvas.at(x, y) == red;
        EXPECT_EQ(painted, c.painted);
    }
    // Inside the one-rectangle clip and just outside it.
    Scene scene(12, 10);
    core::PaintShading shading = axial(0, 0, 1, 0, {red}, true, true, {});
    shading.active_clips = {clip_rect(2, 6, 3, 7)};
    scene.draw(shading);
    EXPECT_EQ(scene.canvas.at(2, 3), red);
    EXPECT_EQ(scene.canvas.at(5, 6), red);
    EXPECT_EQ(scene.canvas.at(1, 3), white);
    EXPECT_EQ(scene.canvas.at(6, 6), white);
    EXPECT_EQ(scene.canvas.at(2, 7), white);
}

TEST(DrawShading, AlphaBlendsEverySample) {
    Scene scene(4, 1);
    core::PaintShading shading = axial(0, 0, 4, 0, {red, blue}, false, false, scene.pixels());
    shading.alpha = 128;
    scene.draw(shading);
    EXPECT_EQ(scene.canvas.at(0, 0), (core::Color{255, 127, 127}));
    EXPECT_EQ(scene.canvas.at(3, 0), (core::Color{127, 127, 255}));
}

core::ShadedTriangle triangle(core::ShadedVertex a, core::ShadedVertex b, core::ShadedVertex c) {
    return core::ShadedTriangle{{a, b, c}};
}

// A mesh shading: an unsupported kind that brings its triangles.
core::PaintShading mesh(std::vector<core::ShadedTriangle> triangles, const core::Transform& ctm) {
    core::PaintShading shading;
    shading.kind.value = core::UnsupportedShading{4};
    shading.triangles = std::move(triangles);
    shading.ctm = ctm;
    return shading;
}

TEST(DrawShading, TrianglesBlendTheirCornerColours) {
    // Two triangles that halve an 8 × 8 square along its diagonal, red at
    // the top left, blue at the bottom right, green at the other corners.
    Scene scene(10, 10);
    scene.draw(mesh({triangle({0, 0, red}, {8, 0, green}, {0, 8, green}),
                     triangle({8, 0, green}, {8, 8, blue}, {0, 8, green})},
                    scene.pixels()));
    struct Case {
        std::uint32_t x;
        std::uint32_t y;
        core::Color color;
    };
    const Case cases[] = {
        {0, 0, {223, 32, 0}},    // centre (0.5, 0.5): 7/8 red
        {1, 1, {159, 96, 0}},    // (1.5, 1.5): 5/8 red
        {7, 7, {0, 32, 223}},    // (7.5, 7.5): 7/8 blue
        {7, 0, {0, 255, 0}},     // on the shared edge: green alone
        {3, 4, {0, 255, 0}},     // (3.5, 4.5), on the shared edge too
        {8, 4, {255, 255, 255}},  // right of the square
        {4, 8, {255, 255, 255}},  // below it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        EXPECT_EQ(scene.canvas.at(c.x, c.y), c.color);
    }
    // Every pixel of the square is painted: no gap along the shared edge.
    for (std::uint32_t y = 0; y < 8; ++y) {
        for (std::uint32_t x = 0; x < 8; ++x)
            EXPECT_NE(scene.canvas.at(x, y), white) << x << ", " << y;
    }
}

TEST(DrawShading, TrianglesFollowTheCtmClipAndAlpha) {
    // Shading space in units of 2 pixels; a clip keeps the left 4 columns.
    Scene scene(12, 12);
    core::PaintShading shading = mesh({triangle({0, 0, red}, {5, 0, red}, {0, 5, red})},
                                      core::Transform{2, 0, 0, -2, 0, 12});
    shading.active_clips = {clip_rect(0, 4, 0, 12, 12)};
    shading.alpha = 128;
    scene.draw(shading);
    EXPECT_EQ(scene.canvas.at(0, 0), (core::Color{255, 127, 127}));
    EXPECT_EQ(scene.canvas.at(3, 5), (core::Color{255, 127, 127}));
    EXPECT_EQ(scene.canvas.at(4, 0), white);  // clipped
    EXPECT_EQ(scene.canvas.at(0, 10), white);  // below the triangle
    // A triangle of no area, or one that is not finite, paints nothing.
    Scene flat(4, 4);
    flat.draw(mesh({triangle({0, 0, red}, {2, 2, red}, {4, 4, red}),
                    triangle({0, 0, red}, {nan, 0, red}, {0, inf, red})},
                   flat.pixels()));
    EXPECT_TRUE(flat.canvas.all_white());
}

}  // namespace shading_test
}  // namespace zarn::render
