#include "render/src/outline_fit.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

namespace zarn::render {
namespace outline_fit_test {

using Contour = std::vector<font::OutlinePoint>;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A contour of one point per coordinate on the fitted axis (the other
// coordinate 0), so that each point shows where one coordinate goes.
Contour column_of(const std::vector<double>& values, bool y_axis) {
    Contour contour;
    for (double v : values)
        contour.push_back(y_axis ? font::OutlinePoint{0, v, true} : font::OutlinePoint{v, 0, true});
    return contour;
}

std::vector<double> coordinates(const Contour& contour, bool y_axis) {
    std::vector<double> values;
    for (const font::OutlinePoint& p : contour)
        values.push_back(y_axis ? p.y : p.x);
    return values;
}

font::PsHintParams params_with(std::vector<std::pair<double, double>> blue_values,
                               std::vector<std::pair<double, double>> other_blues = {}) {
    font::PsHintParams params;
    params.blue_values = std::move(blue_values);
    params.other_blues = std::move(other_blues);
    return params;
}

TEST(PreparePath, StemsAndBlueZonesMoveTheirAxis) {
    struct Case {
        const char* name;
        std::vector<font::StemHint> stems;
        bool y_axis;  // stems are hstems, else vstems
        std::optional<font::PsHintParams> params;
        double scale;
        std::vector<double> before;
        std::vector<double> after;
    };
    font::PsHintParams std_hw;
    std_hw.std_hw = 50;
    font::PsHintParams std_vw;
    std_vw.std_vw = 50;
    font::PsHintParams no_blue_scale = params_with({{510, 525}});
    no_blue_scale.blue_scale = 0;
    const Case cases[] = {
        // 0.96 pixel wide: one pixel; s × 100 = 2 stays, 148 goes to (2 + 1)/0.02.
        // 124 is 24 units from both edges and stretched between them;
        // 110 and 140 lie within 15 units and move with their edge.
        {"narrow vertical stem", {{100, 48}}, false, {}, 0.02, {100, 148, 124, 110, 140}, {100, 150, 125, 110, 142}},
        {"narrow horizontal stem", {{100, 48}}, true, {}, 0.02, {100, 148, 124}, {100, 150, 125}},
        {"a negative width still ends above the snapped first edge",
         {{148, -48}},
         false,
         {},
         0.02,
         {148, 100},
         {150, 200}},
        // 5.5 pixels is within 0.3 × 5 of StdHW's 5 pixels.
        {"StdHW gives its width", {{200, 55}}, true, std_hw, 0.1, {200, 255}, {200, 250}},
        {"without StdHW the width rounds", {{200, 55}}, true, {}, 0.1, {200, 255}, {200, 260}},
        {"StdHW leaves the x axis alone", {{200, 55}}, false, std_hw, 0.1, {200, 255}, {200, 260}},
        {"StdVW gives its width", {{200, 55}}, false, std_vw, 0.1, {200, 255}, {200, 250}},
        {"StdHW far from the stem", {{200, 80}}, true, std_hw, 0.1, {200, 280}, {200, 280}},
        // Sorted, (100, 20) comes first and keeps 100; the other stem's
        // edge at 100.4 is dropped, so 100.4 moves with 100 (shift 0).
        {"edges within 0.5 keep the first in sorted order",
         {{100.4, 50}, {100, 20}},
         false,
         {},
         1,
         {100.4, 120, 150.4},
         {100.4, 120, 150}},
        // Below 12.6 pixels per em the top zone (reference 510, at 5.1
        // pixels) flattens onto its snapped reference 500; the baseline
        // zone (reference 0) takes its overshoot -15 to 0.
        {"overshoot suppressed",
         {},
         true,
         params_with({{-15, 0}, {510, 525}}),
         0.01,
         {-15, 0, 510, 525},
         {0, 0, 500, 500}},
        {"overshoot kept at 20 pixels per em",
         {},
         true,
         params_with({{-15, 0}, {510, 525}}),
         0.02,
         {-15, 0, 510, 525},
         {-15, 0, 500, 515}},
        {"no suppression with a BlueScale of 0", {}, true, no_blue_scale, 0.01, {510, 525}, {500, 515}},
        // Other blues align on their upper edge: -240 is -4.8 pixels.
        {"other blues", {}, true, params_with({}, {{-250, -240}}), 0.02, {-250, -240}, {-260, -250}},
        {"blue zones leave the x axis alone",
         {},
         false,
         params_with({{-15, 0}, {510, 525}}),
         0.02,
         {510, 525},
         {510, 525}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StemHints hints;
        (c.y_axis ? hints.hstems : hints.vstems) = c.stems;
        const std::vector<Contour> contours{column_of(c.before, c.y_axis)};
        const Contours fitted = prepare_path(contours, &hints, c.params ? &*c.params : nullptr, c.scale);
        ASSERT_EQ(fitted.size(), 1u);
        const std::vector<double> after = coordinates(fitted[0], c.y_axis);
        ASSERT_EQ(after.size(), c.after.size());
        for (std::size_t i = 0; i < after.size(); ++i)
            EXPECT_NEAR(after[i], c.after[i], 1e-9) << "point " << i;
        // The other axis has nothing to fit.
        for (const font::OutlinePoint& p : fitted[0])
            EXPECT_EQ(c.y_axis ? p.x : p.y, 0);
    }
}

TEST(PreparePath, NothingToFitGivesACopy) {
    const std::vector<Contour> contours{{{100, 3, true}, {148.5, 60, false}, {7, 149, true}}, {}, {{-20, -30, false}}};
    const std::vector<font::StemHint> stems{{100, 48}};
    const StemHints with_stems{stems, stems};
    const StemHints empty_lists;
    const font::PsHintParams no_zones;
    struct Case {
        const char* name;
        const StemHints* hints;
        const font::PsHintParams* params;
        double scale;
    };
    const Case cases[] = {
        {"no hints, no parameters", nullptr, nullptr, 0.02},
        {"empty stem lists", &empty_lists, nullptr, 0.02},
        {"parameters without zones or stems", &empty_lists, &no_zones, 0.02},
        {"scale 0", &with_stems, &no_zones, 0},
        {"negative scale", &with_stems, &no_zones, -1},
        {"scale not a number", &with_stems, &no_zones, nan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(prepare_path(contours, c.hints, c.params, c.scale), contours);
    }
}

TEST(PreparePath, KeepsContoursAndOnCurveFlags) {
    const std::vector<Contour> contours{{{100, 100, true}, {148, 148, false}}, {{124, 124, false}}};
    const std::vector<font::StemHint> stems{{100, 48}};
    const StemHints hints{stems, stems};
    const std::vector<Contour> expected{{{100, 100, true}, {150, 150, false}}, {{125, 125, false}}};
    const Contours fitted = prepare_path(contours, &hints, nullptr, 0.02);
    ASSERT_EQ(fitted.size(), expected.size());
    for (std::size_t i = 0; i < fitted.size(); ++i) {
        ASSERT_EQ(fitted[i].size(), expected[i].size());
        for (std::size_t j = 0; j < fitted[i].size(); ++j) {
            EXPECT_NEAR(fitted[i][j].x, expected[i][j].x, 1e-9);
            EXPECT_NEAR(fitted[i][j].y, expected[i][j].y, 1e-9);
            EXPECT_EQ(fitted[i][j].on_curve, expected[i][j].on_curve);
        }
    }
}

TEST(PreparePath, HugeStemsLeaveTheOutlineFinite) {
    // Stems from a damaged program: their pairs would be infinite or not a
    // number and are left out of the tables.
    const std::vector<font::StemHint> stems{{1e308, 1e308}, {nan, 10}};
    const StemHints hints{stems, stems};
    const std::vector<Contour> contours{{{10, 20, true}, {30, 40, true}}};
    EXPECT_EQ(prepare_path(contours, &hints, nullptr, 10), contours);
}

}  // namespace outline_fit_test
}  // namespace zarn::render
