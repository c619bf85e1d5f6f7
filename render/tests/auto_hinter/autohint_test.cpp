/*
 * Hints small hand-built outlines end to end and compares the points that come out with those that
 * went in. Contours in font units go through autohint_with_scratch with a set of zones, an x-axis
 * switch and a scale in pixels per font unit. The result holds the moved contours and the shifts
 * of the leftmost and rightmost extremes. Environment variables, set for one scope at a time,
 * steer the x axis. Other tests watch the scratch that hinting reuses on a thread: it must not
 * carry one glyph into the next, be shared between threads or be taken twice at once.
 */
#include "render/src/auto_hinter/autohint.h"

#include "render/tests/support/env_scope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace zarn::render {
namespace autohint_test {

using Contour = std::vector<font::OutlinePoint>;
using Contours = std::vector<Contour>;

using test::EnvScope;

// The corners run counter-clockwise from the lower left, all on the curve. Tests rely on the
// indices: 0 and 1 are the ends of the bottom side, 2 is the upper right corner.
Contour rectangle(double x0, double y0, double x1, double y1) {
    return {{x0, y0, true}, {x1, y0, true}, {x1, y1, true}, {x0, y1, true}};
}

// With 1000 units per em, a scale of 0.02 means 20 pixels per em. The flag on the second zone
// marks it as the x-height.
GlobalMetrics plain_metrics() {
    GlobalMetrics m;
    m.zones = {{0, 0, false}, {500, 510, true}};
    m.units_per_em = 1000;
    return m;
}

// A glyph like "l" with a foot serif bar: a stem 73 units wide from the
// baseline to 503, and a bar 30 units thick across its foot.
Contours stem_glyph() { return {rectangle(100, 3, 173, 503), rectangle(60, 3, 213, 33)}; }

// The comparison is exact, so even a tiny shift of one point fails.
void expect_same(const AutoHintResult& result, const Contours& input) {
    EXPECT_EQ(result.contours, input);
    EXPECT_EQ(result.dx_min, 0);
    EXPECT_EQ(result.dx_max, 0);
}

TEST(AutoHint, InputThatCannotBeHintedComesBackUnchanged) {
    struct Case {
        const char* name;
        Contours contours;
        double scale;
    };
    const double inf = INFINITY;
    // In the last case neither contour is over the limit alone: 4 points plus max_hinted_points
    // exceed it only as a sum, and the usable stem must then stay unhinted too.
    const Case cases[] = {
        {"no contours", {}, 0.02},
        {"scale 0", stem_glyph(), 0},
        {"negative scale", stem_glyph(), -0.02},
        {"a single triangle", {{{0, 0, true}, {500, 0, true}, {0, 500, true}}}, 0.02},
        {"two-point contours only", {{{0, 0, true}, {500, 0, true}}, {{0, 100, true}, {500, 100, true}}}, 0.02},
        {"runs all below the minimum length", {rectangle(0, 0, 9, 9)}, 0.02},
        {"only diagonal runs", {{{0, 0, true}, {100, 100, true}, {200, 0, true}, {100, -100, true}}}, 0.02},
        {"a coordinate that is not finite", {rectangle(0, 0, 100, inf)}, 0.02},
        {"more points than the limit", {stem_glyph()[0], Contour(max_hinted_points, {5, 5, true})}, 0.02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The x axis is switched on here so that both axes have to leave the outline alone.
        expect_same(autohint_with_scratch(c.contours, plain_metrics(), XAxisHinting::On, c.scale), c.contours);
    }
}

TEST(AutoHint, YOnlyLeavesEveryXAsItWas) {
    // The cast gives the list one element type; a bare nullptr beside string literals would not
    // compile. Null stands for the variable being unset.
    for (const char* mode : {static_cast<const char*>(nullptr), "cascade", "anchored"}) {
        SCOPED_TRACE(mode ? mode : "unset");
        EnvScope env("ZARN_XAXIS_FIT_MODE", mode);
        const Contours input = stem_glyph();
        const AutoHintResult result = autohint_with_scratch(input, plain_metrics(), XAxisHinting::Off, 0.02);
        // These size checks must stop the test, because the loops below index both outlines
        // together.
        ASSERT_EQ(result.contours.size(), input.size());
        for (std::size_t c = 0; c < input.size(); ++c) {
            ASSERT_EQ(result.contours[c].size(), input[c].size());
            for (std::size_t p = 0; p < input[c].size(); ++p) {
                EXPECT_EQ(result.contours[c][p].x, input[c][p].x);
                EXPECT_EQ(result.contours[c][p].on_curve, input[c][p].on_curve);
            }
        }
        EXPECT_EQ(result.dx_min, 0.0);
        EXPECT_EQ(result.dx_max, 0.0);
        // The baseline (3) snaps to 0, the stem's top (503) to the x-height.
        EXPECT_DOUBLE_EQ(result.contours[0][0].y, 0);
        // At 20 pixels per em the zone's overshoot is only 0.2 pixel and vanishes, so the top
        // lands on the reference at 10 pixels, which is 10 / 0.02 = 500 units.
        EXPECT_DOUBLE_EQ(result.contours[0][2].y, 500);
    }
}

TEST(AutoHint, XAxisFitModeFromTheEnvironment) {
    // The 73-unit stem is 1.095 pixels at this scale. Either mode gives it
    // one pixel (the snap table rounds gaps above half a pixel), but they
    // place it differently: Cascade centres it on a half pixel, Anchored
    // picks its centre among two candidates around the nearest pixel.
    const double scale = 0.015;
    // The variable is set only for the length of one call, so each outline depends on the mode
    // passed in and not on the call before.
    auto hinted = [&](const char* mode) {
        EnvScope env("ZARN_XAXIS_FIT_MODE", mode);
        return autohint_with_scratch(stem_glyph(), plain_metrics(), XAxisHinting::On, scale).contours;
    };
    const Contours cascade = hinted("cascade");
    const Contours anchored = hinted(nullptr);
    // Points 0 and 1 of contour 0 are the stem's left and right sides. Their distance is in font
    // units, so it is multiplied by the scale to compare it with a pixel.
    EXPECT_NEAR((cascade[0][1].x - cascade[0][0].x) * scale, 1, 1e-9);
    EXPECT_NEAR((anchored[0][1].x - anchored[0][0].x) * scale, 1, 1e-9);
    EXPECT_NE(cascade[0][0].x, anchored[0][0].x);

    struct Case {
        const char* value;
        FitMode mode;
    };
    // Only the exact, lower-case word selects Cascade. Another case, a trailing space or an empty
    // value falls back to Anchored without an error.
    const Case cases[] = {
        {nullptr, FitMode::Anchored},    {"cascade", FitMode::Cascade}, {"Cascade", FitMode::Anchored},
        {"cascade ", FitMode::Anchored}, {"", FitMode::Anchored},       {"anchored", FitMode::Anchored},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "unset");
        {
            EnvScope env("ZARN_XAXIS_FIT_MODE", c.value);
            EXPECT_EQ(x_axis_fit_mode(), c.mode);
        }
        // Checks that the mode read above also reaches the hinter. The scope of the first check
        // has ended by now, because hinted sets the variable itself.
        EXPECT_EQ(hinted(c.value), c.mode == FitMode::Cascade ? cascade : anchored);
    }
}

TEST(AutoHint, XAxisDeltasFollowTheOutermostPoints) {
    // Fixes the mode so that a value set outside the test cannot change which positions are
    // compared.
    EnvScope env("ZARN_XAXIS_FIT_MODE", "cascade");
    const Contours input = stem_glyph();
    const AutoHintResult result = autohint_with_scratch(input, plain_metrics(), XAxisHinting::On, 0.015);
    // xmin is 60 (the bar's left end) and xmax 213: each moves as the
    // snap table moves it, which is how the contours' extremes moved.
    double x_min = 1e9, x_max = -1e9;
    for (const Contour& contour : result.contours)
        for (const font::OutlinePoint& p : contour) {
            x_min = std::min(x_min, p.x);
            x_max = std::max(x_max, p.x);
        }
    // The shifts are in font units, not pixels: the new extreme minus the old one.
    EXPECT_DOUBLE_EQ(result.dx_min, x_min - 60);
    EXPECT_DOUBLE_EQ(result.dx_max, x_max - 213);
}

TEST(AutoHint, ResultDoesNotDependOnEarlierGlyphs) {
    const Contours a = stem_glyph();
    // This glyph has five contours against two in the other, and a different scale, so points,
    // edges or table entries left over from it would show up in the third call.
    const Contours b{rectangle(0, -200, 300, 700), rectangle(50, 100, 250, 400), rectangle(10, 10, 40, 40),
                     {{0, 0, true}, {1, 1, true}}, rectangle(0, 0, 600, 20)};
    const auto first = autohint_with_scratch(a, plain_metrics(), XAxisHinting::On, 0.013);
    const auto other = autohint_with_scratch(b, plain_metrics(), XAxisHinting::On, 0.021);
    const auto again = autohint_with_scratch(a, plain_metrics(), XAxisHinting::On, 0.013);
    EXPECT_EQ(first.contours, again.contours);
    EXPECT_EQ(first.dx_min, again.dx_min);
    EXPECT_EQ(first.dx_max, again.dx_max);
    // The two-point contour has nothing to hint, yet it keeps its place in the output.
    EXPECT_EQ(other.contours.size(), b.size());
}

TEST(AutoHint, ScratchIsEmptiedAndReusedOnTheThread) {
    const Contours a = stem_glyph();
    const std::vector<HintPoint>* first_list = nullptr;
    with_autohint_scratch([&](AutoHintScratch& scratch) {
        autohint_glyph(a, plain_metrics(), XAxisHinting::Off, scratch, 0.02);
        // A lower bound, because earlier glyphs on this thread may have left the outer list longer
        // than this one's two contours.
        EXPECT_GE(scratch.points.size(), 2u);
        // Index 0 is the axis that fits y, so it is filled even with x hinting off.
        EXPECT_FALSE(scratch.edges[0].empty());
        first_list = scratch.points.data();
        return 0;
    });
    with_autohint_scratch([&](AutoHintScratch& scratch) {
        EXPECT_EQ(scratch.points.data(), first_list);  // not freed
        // The outer list may keep its contours as long as each is empty, which lets their storage
        // be reused as well.
        for (const auto& contour : scratch.points)
            EXPECT_TRUE(contour.empty());
        EXPECT_TRUE(scratch.edges[0].empty());
        EXPECT_TRUE(scratch.segments[1].empty());
        EXPECT_TRUE(scratch.y_table.empty());
        return 0;
    });
}

TEST(AutoHint, ThreadsHintWithTheirOwnScratch) {
    const Contours a = stem_glyph();
    const Contours b{rectangle(0, -200, 300, 700), rectangle(50, 100, 250, 400)};
    // Expected outlines are made before the second thread starts, so they come from undisturbed
    // runs.
    const auto expected_a = autohint_with_scratch(a, plain_metrics(), XAxisHinting::On, 0.013).contours;
    const auto expected_b = autohint_with_scratch(b, plain_metrics(), XAxisHinting::On, 0.017).contours;
    // Each flag is written by one thread only, and b_same is read after the join, so neither needs
    // a lock.
    bool a_same = true, b_same = true;
    std::thread other([&] {
        for (int i = 0; i < 200; ++i)
            b_same = b_same && autohint_with_scratch(b, plain_metrics(), XAxisHinting::On, 0.017).contours == expected_b;
    });
    for (int i = 0; i < 200; ++i)
        a_same = a_same && autohint_with_scratch(a, plain_metrics(), XAxisHinting::On, 0.013).contours == expected_a;
    other.join();
    EXPECT_TRUE(a_same);
    EXPECT_TRUE(b_same);
}

TEST(AutoHintDeathTest, ScratchTakenTwiceOnOneThreadIsFatal) {
    // This style starts the test program afresh for the death test instead of merely forking,
    // which matters in a process that has already run a second thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The outer call still holds the thread's scratch while its callback asks for it again.
    // Handing it out twice would let the inner glyph overwrite the outer one's lists.
    EXPECT_DEATH(with_autohint_scratch([](AutoHintScratch&) {
                     return with_autohint_scratch([](AutoHintScratch&) { return 0; });
                 }),
                 "in use on the same thread");
}

TEST(AutoHint, XAxisSettingFromTheEnvironment) {
    struct Case {
        const char* value;
        bool with_stems;
        bool without_stems;
    };
    // Values must match in full. "stems" and "nostems" each turn hinting on for one value of the
    // argument, "1" and "both" for either, and anything else leaves it off.
    const Case cases[] = {
        {nullptr, false, false},  {"1", true, true},       {"both", true, true},
        {"Both", false, false},   {"stems", true, false},  {"nostems", false, true},
        {"", false, false},       {"1 ", false, false},    {"0", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "unset");
        EnvScope env("ZARN_XAXIS_AUTOHINT", c.value);
        EXPECT_EQ(x_axis_autohint_setting(true) == XAxisHinting::On, c.with_stems);
        EXPECT_EQ(x_axis_autohint_setting(false) == XAxisHinting::On, c.without_stems);
    }
}

}  // namespace autohint_test
}  // namespace zarn::render
