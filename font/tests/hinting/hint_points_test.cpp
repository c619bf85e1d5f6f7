// The point-moving instructions on small hand-made glyph zones.
#include "font/src/hinting/vm/hint_vm.h"
#include "font/tests/hinting/hint_test_support.h"

#include <gtest/gtest.h>

namespace zarn::font {
namespace hint_points_test {

using namespace test;

// A machine whose glyph zone holds the given points, as loaded and unmoved,
// in one contour unless `ends` says otherwise.
HintVm machine_with_points(std::vector<HintPoint> points, std::vector<std::size_t> ends = {}) {
    // Only `org` and `cur` are filled, with equal values, so each point starts with zero
    // displacement and any later difference comes from the program or from a test's own edit.
    HintVm vm = small_machine();
    vm.glyph = new_hint_zone(points.size());
    vm.glyph.org = points;
    vm.glyph.cur = points;
    // Without `ends`, the last index closes the single contour. `points` must then hold at least
    // one point, because `size() - 1` would wrap around on an empty vector.
    vm.glyph.contour_ends = ends.empty() ? std::vector<std::size_t>{points.size() - 1} : ends;
    return vm;
}

// The ASSERT returns from this helper only, so the caller's own checks still run after a failed
// program.
void expect_runs(HintVm& vm, const Asm& program) {
    auto error = run(vm, program);
    ASSERT_FALSE(error.has_value()) << hint_error_text(*error);
}

TEST(HintPoints, PerpendicularFreedomVectorTouchesWithoutMoving) {
    HintVm vm = machine_with_points({{10, 20}});
    // The projection vector stays along x while points may move only along y. MDAP with rounding
    // would take x = 10 to 0, but no move along y can change x, so the point keeps its place and
    // only its y flag is set.
    expect_runs(vm, Asm().op(op::sfvtca_y).push({0}).op(op::mdap1));
    EXPECT_EQ(vm.glyph.cur[0], (HintPoint{10, 20}));
    EXPECT_FALSE(vm.glyph.touched_x[0]);
    EXPECT_TRUE(vm.glyph.touched_y[0]);
}

TEST(HintPoints, FreedomVectorDecidesTheTouchedAxes) {
    struct Case {
        HintVector fv;
        bool x;
        bool y;
    };
    // The component with the larger magnitude decides the flag, even when it leads by a single
    // unit as in 11586 against 11585. Equal components touch both axes, and the zero vector
    // touches neither.
    const Case cases[] = {
        {{11585, 11585}, true, true}, {{11586, 11585}, true, false}, {{-11585, 11586}, false, true},
        {{-16384, 0}, true, false},   {{0, 0}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.fv.x << ", " << c.fv.y);
        HintVm vm = machine_with_points({{0, 0}});
        // MDAP without rounding touches the point and leaves it in place, so the flags depend on
        // the freedom vector alone.
        expect_runs(vm, Asm().push({c.fv.x, c.fv.y}).op(op::sfvfs).push({0}).op(op::mdap0));
        EXPECT_EQ(vm.glyph.touched_x[0], c.x);
        EXPECT_EQ(vm.glyph.touched_y[0], c.y);
    }
}

// The distance is measured along the projection vector, so the move along fv is 64 divided by pv ·
// fv. For the slanted case that is 64 · 13107 / 9830 = 85.3 in y, kept as 85. A negative dot
// product also reverses the step, so opposite vectors end at the same place. Near the
// perpendicular there is no division: 64 · 819 / 16384 = 3.2 and 64 · 16364 / 16384 = 63.9 become
// 3 and 63, cut toward zero.
TEST(HintPoints, MoveRuleFollowsTheFreedomVector) {
    struct Case {
        const char* name;
        HintVector fv;
        HintPoint moved;
    };
    // SHPIX 64 on a point at the origin, projection vector along x.
    const Case cases[] = {
        {"along x", {16384, 0}, {64, 0}},
        {"diagonal moves farther", {11585, 11585}, {64, 64}},
        {"opposite direction", {-16384, 0}, {64, 0}},
        {"perpendicular", {0, 16384}, {0, 0}},
        // pv · fv = 0.6: 64 / 0.6 along fv.
        {"slanted", {9830, 13107}, {64, 85}},
        // Within 1/16 of perpendicular either way: 64 along fv, not 64 / 0.05.
        {"nearly perpendicular", {819, 16364}, {3, 63}},
        {"nearly perpendicular, the other side", {-819, 16364}, {-3, 63}},
        {"opposite and slanted", {-9830, -13107}, {64, 85}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HintVm vm = machine_with_points({{0, 0}});
        expect_runs(vm, Asm().push({c.fv.x, c.fv.y}).op(op::sfvfs).push({0, 64}).op(op::shpix));
        EXPECT_EQ(vm.glyph.cur[0], c.moved);
    }
}

TEST(HintPoints, RelativeMovesWithCutInsAndMinimumDistance) {
    struct Case {
        const char* name;
        std::int32_t original;  // x of point 1 as loaded; point 0 is rp0 at the origin
        std::int32_t cvt;
        Asm program;
        std::int32_t placed;
    };
    // With rp0 at x = 0, a distance equals the final position. Against an outline distance of 200,
    // a cvt of 100 is outside the default cut-in and 150 is inside. The flip cases compare -150
    // with 150, 300 apart when the sign is kept, so the cut-in is raised to 1000 to leave the sign
    // to auto-flip alone. The single width is given in font units: 160 · 12 · 64 / 1024 = 120,
    // which is within its cut-in of 64 from the outline's 100.
    const Case cases[] = {
        {"mirp cut-in without rounding uses the outline", 200, 100, Asm().push({1, 0}).op(op::mirp), 200},
        {"mirp within the cut-in uses the cvt", 200, 150, Asm().push({1, 0}).op(op::mirp), 150},
        {"mirp auto-flip", -150, 150, Asm().push({1, 0}).op(op::mirp), -150},
        {"mirp auto-flip within a wide cut-in", -150, 150, Asm().push({1000}).op(op::scvtci).push({1, 0}).op(op::mirp), -150},
        {"mirp flip off keeps the cvt sign", -150, 150,
         Asm().op(op::flipoff).push({1000}).op(op::scvtci).push({1, 0}).op(op::mirp), 150},
        {"mirp rounds", 90, 90, Asm().push({1, 0}).op(op::mirp | 4), 64},
        {"mirp out of range cvt is 0", 30, 0, Asm().push({1, 50}).op(op::mirp), 0},
        {"mdrp minimum distance", -10, 0, Asm().push({1}).op(op::mdrp | 8), -64},
        {"mdrp minimum distance positive", 10, 0, Asm().push({1}).op(op::mdrp | 8), 64},
        {"mdrp rounds", 100, 0, Asm().push({1}).op(op::mdrp | 4), 128},
        {"mdrp single width", 100, 0, Asm().push({64, 160}).ops({0x1F, 0x1E}).push({1}).op(op::mdrp), 120},
        {"msirp", 100, 0, Asm().push({1, 40}).op(op::msirp0), 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HintVm vm = machine_with_points({{0, 0}, {c.original, 0}});
        // Written after the machine was sized, so the value is taken as 1/64 pixel units and is
        // not scaled.
        vm.cvt[0] = c.cvt;
        expect_runs(vm, c.program);
        EXPECT_EQ(vm.glyph.cur[1].x, c.placed);
        EXPECT_TRUE(vm.glyph.touched_x[1]);
        // After a relative move rp1 takes the old rp0 and rp2 the moved point. rp0 stays at 0
        // because no opcode in the table asks for it to be changed.
        EXPECT_EQ(vm.gs.rp1, 0u);
        EXPECT_EQ(vm.gs.rp2, 1u);
        EXPECT_EQ(vm.gs.rp0, 0u);
    }
}

TEST(HintPoints, MdrpBit4SetsRp0) {
    HintVm vm = machine_with_points({{0, 0}, {100, 0}});
    // Adding 16 to the base opcode makes the moved point the new rp0, so a following relative move
    // would measure from it.
    expect_runs(vm, Asm().push({1}).op(op::mdrp | 16));
    EXPECT_EQ(vm.gs.rp0, 1u);
}

TEST(HintPoints, MiapRoundsWithinTheCutIn) {
    struct Case {
        std::int32_t at;
        std::uint8_t opcode;
        std::int32_t placed;
    };
    // cvt[0] is 100.
    const Case cases[] = {{80, op::miap1, 128}, {0, op::miap1, 0}, {0, op::miap0, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.at << " " << int(c.opcode));
        HintVm vm = machine_with_points({{0, 0}, {c.at, 0}});
        vm.cvt[0] = 100;
        expect_runs(vm, Asm().push({1, 0}).op(c.opcode));
        EXPECT_EQ(vm.glyph.cur[1].x, c.placed);
        EXPECT_EQ(vm.gs.rp0, 1u);
        EXPECT_EQ(vm.gs.rp1, 1u);
    }
}

TEST(HintPoints, ShiftsSetTheReferenceDisplacement) {
    // rp2 (point 0) moved by 64; point 1 already moved by 30.
    HintVm vm = machine_with_points({{0, 0}, {100, 0}});
    vm.glyph.cur[0].x = 64;
    vm.glyph.cur[1].x = 130;
    // SHP puts the point at its original position plus the reference's displacement: 100 + 64 =
    // 164. The earlier move to 130 is discarded, since adding to it would give 194.
    expect_runs(vm, Asm().push({1, 0}).op(op::srp2).op(op::shp0));
    EXPECT_EQ(vm.glyph.cur[1].x, 164);
    EXPECT_TRUE(vm.glyph.touched_x[1]);
}

TEST(HintPoints, LoopCountDecidesHowManyPointsArePopped) {
    struct Case {
        std::int32_t loop;
        std::vector<std::int32_t> left;  // the stack after SLOOP and SHP
    };
    // Stack 7, 1, 1 below the count: SHP takes as many points as the loop.
    const Case cases[] = {{0, {7, 1, 1}}, {2, {7}}, {-5, {7, 1}}};
    // A count of 0 pops no point, and a negative count acts as 1. With a count of 2, point 1 is
    // shifted twice and still ends at 164, because each shift starts from its original position.
    // The count is back at 1 afterwards in every case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loop);
        HintVm vm = machine_with_points({{0, 0}, {100, 0}});
        vm.glyph.cur[0].x = 64;
        expect_runs(vm, Asm().push({0}).op(op::srp2).push({7, 1, 1, c.loop}).op(op::sloop).op(op::shp0));
        EXPECT_EQ(vm.stack, c.left);
        EXPECT_EQ(vm.glyph.cur[1].x, c.loop == 0 ? 100 : 164);
        EXPECT_EQ(vm.gs.loop, 1);
    }
}

TEST(HintPoints, ShcShiftsOneContourAndLeavesTheReference) {
    HintVm vm = machine_with_points({{0, 0}, {10, 0}, {20, 0}, {30, 0}}, {2, 3});
    vm.glyph.cur[1].x = 74;  // the reference, moved by 64
    // SRP2 takes the 1 on top and SHC the 0 below it. Contour 0 holds points 0 to 2, so point 3
    // stays put. The reference lies in that contour and must not be shifted a second time. SHC
    // leaves the touch flags clear.
    expect_runs(vm, Asm().push({0, 1}).op(op::srp2).op(op::shc0));
    EXPECT_EQ(vm.glyph.cur[0].x, 64);
    EXPECT_EQ(vm.glyph.cur[1].x, 74);
    EXPECT_EQ(vm.glyph.cur[2].x, 84);
    EXPECT_EQ(vm.glyph.cur[3].x, 30);
    EXPECT_FALSE(vm.glyph.touched_x[0]);

    // A contour number past the last one is ignored and raises no error.
    expect_runs(vm, Asm().push({5}).op(op::shc0));
    EXPECT_EQ(vm.glyph.cur[3].x, 30);
}

TEST(HintPoints, ShzShiftsTheWholeZone) {
    HintVm vm = machine_with_points({{0, 0}, {10, 0}, {20, 0}});
    vm.glyph.cur[0].x = 32;
    // SRP2 takes point 0, displaced by 32, and SHZ takes zone 1, the glyph zone.
    expect_runs(vm, Asm().push({1, 0}).op(op::srp2).op(op::shz0));
    EXPECT_EQ(vm.glyph.cur[1].x, 42);
    EXPECT_EQ(vm.glyph.cur[2].x, 52);
    // Zones are numbered 0 and 1 only, so zone 2 is an error, unlike the missing contour that SHC
    // ignores.
    EXPECT_EQ(run(vm, Asm().push({2}).op(op::shz0)), reference_error);
}

TEST(HintPoints, IpInterpolatesBetweenTheReferences) {
    HintVm vm = machine_with_points({{0, 0}, {100, 0}, {50, 0}, {150, 0}});
    vm.glyph.cur[1].x = 200;
    // From the top of the stack: rp2 = 1, rp1 = 0, a loop count of 2, then points 3 and 2. The
    // references went from 100 apart to 200 apart, so 50 becomes 100, and 150, outside them,
    // becomes 300 by the same ratio.
    expect_runs(vm, Asm().push({2, 3, 2, 0, 1}).ops({op::srp2, op::srp1, op::sloop, op::ip}));
    EXPECT_EQ(vm.glyph.cur[2].x, 100);
    EXPECT_EQ(vm.glyph.cur[3].x, 300);
    EXPECT_EQ(vm.gs.loop, 1);

    // References at one position as loaded: touched, not moved.
    HintVm same = machine_with_points({{40, 0}, {40, 0}, {50, 0}});
    same.glyph.cur[1].x = 90;
    expect_runs(same, Asm().push({2, 0, 1}).ops({op::srp2, op::srp1, op::ip}));
    EXPECT_EQ(same.glyph.cur[2].x, 50);
    EXPECT_TRUE(same.glyph.touched_x[2]);
}

// The interpolated position is rounded to the nearest 1/64, halves away
// from zero, whichever way the references run.
TEST(HintPoints, IpRoundsToTheNearestUnit) {
    struct Case {
        std::int32_t org1, cur1, org2, cur2, org, expected;
    };
    // In the first case the offset from rp1 is (207 - 361) · (0 - 384) / (-7 - 361) = -160.7, and
    // 384 - 160.7 = 223.3. The references run downward there, so the divisor is negative.
    const Case cases[] = {
        // Liberation Serif's e at 12 pixels per em: the crossbar's top
        // between the x-height (rp1) and the baseline (rp2) is 223.3.
        {361, 384, -7, 0, 207, 223},
        {0, 0, 3, 2, 1, 1},       // 0.67
        {0, 0, 4, 2, 1, 1},       // 0.5
        {0, 0, 4, -2, 1, -1},     // -0.5
        {0, 0, 100, 200, 30, 60}, // exact
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.org1 << " " << c.org2 << " " << c.org);
        HintVm vm = machine_with_points({{c.org1, 0}, {c.org2, 0}, {c.org, 0}});
        vm.glyph.cur[0].x = c.cur1;
        vm.glyph.cur[1].x = c.cur2;
        // rp1 takes point 0 and rp2 point 1, matching `org1` and `org2`; the point to interpolate
        // is left for IP.
        expect_runs(vm, Asm().push({2, 1, 0}).ops({op::srp1, op::srp2, op::ip}));
        EXPECT_EQ(vm.glyph.cur[2].x, c.expected);
    }
}

TEST(HintPoints, IupInterpolatesUntouchedPoints) {
    // Contour order: t1 (org 0, cur 10), 50, t2 (org 100, cur 120), 130, -20.
    HintVm vm = machine_with_points({{0, 0}, {50, 0}, {100, 0}, {130, 0}, {-20, 0}});
    vm.glyph.cur[0].x = 10;
    vm.glyph.cur[2].x = 120;
    vm.glyph.touched_x[0] = vm.glyph.touched_x[2] = true;
    // 50 lies between the touched originals and is interpolated: 10 + 50 · 110 / 100 = 65. 130 and
    // -20 lie outside them and take the shift of the nearer one, +20 and +10. Both are reached by
    // going around the contour's end from t2 back to t1.
    expect_runs(vm, Asm().op(op::iup_x));
    std::vector<std::int32_t> xs;
    for (const HintPoint& p : vm.glyph.cur)
        xs.push_back(p.x);
    EXPECT_EQ(xs, (std::vector<std::int32_t>{10, 65, 120, 150, -10}));
    EXPECT_FALSE(vm.glyph.touched_x[1]);

    // One touched point carries its contour; the other contour has none.
    HintVm one = machine_with_points({{0, 0}, {0, 50}, {0, 90}, {0, 7}}, {2, 3});
    one.glyph.cur[1].y = 70;
    one.glyph.cur[0].y = 3;  // moved, untouched: reset from its org
    one.glyph.touched_y[1] = true;
    // Point 1 moved from 50 to 70, so the rest of its contour gets +20 from the original
    // positions: 0 becomes 20 and 90 becomes 110.
    expect_runs(one, Asm().op(op::iup_y));
    EXPECT_EQ(one.glyph.cur[0].y, 20);
    EXPECT_EQ(one.glyph.cur[2].y, 110);
    EXPECT_EQ(one.glyph.cur[3].y, 7);
}

TEST(HintPoints, IupStopsAtAnEndBeyondTheZone) {
    // The second contour claims points 2 to 9 in a zone of three. Point 2 is touched below so that
    // this contour has something to work from, yet the run must end without an error and leave it
    // at 100. The first contour is still shifted by 10.
    HintVm vm = machine_with_points({{0, 0}, {50, 0}, {100, 0}}, {1, 9});
    vm.glyph.cur[0].x = 10;
    vm.glyph.touched_x[0] = true;
    vm.glyph.touched_x[2] = true;
    expect_runs(vm, Asm().op(op::iup_x));
    EXPECT_EQ(vm.glyph.cur[1].x, 60);
    EXPECT_EQ(vm.glyph.cur[2].x, 100);
}

TEST(HintPoints, IsectMeetsOrFallsMidway) {
    // p = 0; line a from point 1 to 2, line b from point 3 to 4.
    struct Case {
        const char* name;
        HintPoint a0, a1, b0, b1, at;
    };
    // For parallel lines the result is midway between the two starting points, (0, 0) and (10,
    // 30), giving (5, 15). Averaging all four ends would give (55, 15).
    const Case cases[] = {
        {"crossing", {0, 0}, {100, 0}, {50, -50}, {50, 50}, {50, 0}},
        {"slanted", {0, 0}, {100, 100}, {0, 100}, {100, 0}, {50, 50}},
        {"parallel", {0, 0}, {100, 0}, {10, 30}, {110, 30}, {5, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Point 0 starts at (7, 7), which no case expects, so an ISECT that did nothing would
        // show.
        HintVm vm = machine_with_points({{7, 7}, c.a0, c.a1, c.b0, c.b1});
        expect_runs(vm, Asm().push({0, 1, 2, 3, 4}).op(op::isect));
        EXPECT_EQ(vm.glyph.cur[0], c.at);
    }
}

TEST(HintPoints, DeltapMovesAtItsSizeOnly) {
    // Delta base 9 and shift 3: bits 7-4 of the argument pick ppem 9 + n,
    // bits 3-0 the step of 8 units, 0 to 7 being -8 to -1 and 8 to 15 +1 to +8.
    struct Case {
        std::uint16_t ppem;
        std::int32_t arg;
        std::int32_t point;
        std::optional<HintError> error;
        std::int32_t x;
    };
    // The point number matters only when the size matches: point 99 passes unnoticed at 13 ppem
    // and fails at 12.
    const Case cases[] = {
        {12, 0x3F, 0, std::nullopt, 64},  {12, 0x37, 0, std::nullopt, -8},  {12, 0x38, 0, std::nullopt, 8},
        {12, 0x30, 0, std::nullopt, -64}, {13, 0x3F, 0, std::nullopt, 0},   {13, 0x3F, 99, std::nullopt, 0},
        {12, 0x3F, 99, reference_error, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.ppem << " " << c.arg << " " << c.point);
        HintVm vm = small_machine(c.ppem);
        vm.glyph = new_hint_zone(1);
        // The pair count is on top, then the point, then the argument.
        EXPECT_EQ(run(vm, Asm().push({c.arg, c.point, 1}).op(op::deltap1)), c.error);
        EXPECT_EQ(vm.glyph.cur[0].x, c.x);
        EXPECT_EQ(vm.glyph.touched_x[0], c.x != 0);
    }
}

TEST(HintPoints, DeltapRangesAndShift) {
    // DELTAP2 covers ppem base + 16 to base + 31; SDS 0 makes steps whole pixels.
    HintVm vm = small_machine(30);
    vm.glyph = new_hint_zone(2);
    // At 30 ppem the matching high digit is 30 - 9 - 16 = 5. So 0x5F moves point 1 by 8 steps of
    // 64 units, while 0x4F is meant for 29 ppem and leaves point 0 alone.
    expect_runs(vm, Asm().push({0}).op(op::sds).push({0x5F, 1, 0x4F, 0, 2}).op(0x71));
    EXPECT_EQ(vm.glyph.cur[1].x, 8 * 64);
    EXPECT_EQ(vm.glyph.cur[0].x, 0);
}

TEST(HintPoints, FlagInstructions) {
    HintVm vm = machine_with_points(std::vector<HintPoint>(10));
    vm.glyph.on_curve.assign(10, false);
    // The range runs from 3 to 1000 and is cut at the last point instead of failing.
    expect_runs(vm, Asm().push({3, 1000}).op(op::fliprgon));
    EXPECT_EQ(vm.glyph.on_curve, (std::vector<bool>{false, false, false, true, true, true, true, true, true, true}));
    expect_runs(vm, Asm().push({4, 55, 0, 2}).op(op::sloop).op(op::flippt));
    EXPECT_EQ(vm.glyph.on_curve[0], true);
    EXPECT_EQ(vm.glyph.on_curve[4], true);  // the pop past the loop count left it alone
    // With a count of 3, FLIPPT toggles point 0 back, passes over the nonexistent 55 and still
    // reaches point 4, so a bad point number does not end the loop.
    expect_runs(vm, Asm().push({4, 55, 0, 3}).op(op::sloop).op(op::flippt));
    EXPECT_EQ(vm.glyph.on_curve[0], false);
    EXPECT_EQ(vm.glyph.on_curve[4], false);

    vm.glyph.touched_x[1] = vm.glyph.touched_y[1] = true;
    // UTP clears the flag on the freedom vector's axis only, here x. Point 99 does not exist and
    // is ignored.
    expect_runs(vm, Asm().push({99, 1}).op(op::utp).op(op::utp));
    EXPECT_FALSE(vm.glyph.touched_x[1]);
    EXPECT_TRUE(vm.glyph.touched_y[1]);
}

TEST(HintPoints, AlignInstructions) {
    HintVm vm = machine_with_points({{64, 0}, {0, 0}, {300, 0}});
    // Both points meet at the middle of 0 and 300 without being marked as touched.
    expect_runs(vm, Asm().push({1, 2}).op(op::alignpts));
    EXPECT_EQ(vm.glyph.cur[1].x, 150);
    EXPECT_EQ(vm.glyph.cur[2].x, 150);
    EXPECT_FALSE(vm.glyph.touched_x[1]);

    // rp0 is point 0; the second repetition finds no point and fails after
    // the first has aligned point 1.
    EXPECT_EQ(run(vm, Asm().push({1, 2}).op(op::sloop).op(op::alignrp)), stack_error);
    EXPECT_EQ(vm.glyph.cur[1].x, 64);
    EXPECT_TRUE(vm.glyph.touched_x[1]);

    // SCFS takes a coordinate to reach, not a distance to add: point 2 goes from 150 to 10.
    expect_runs(vm, Asm().push({2, 10}).op(op::scfs));
    EXPECT_EQ(vm.glyph.cur[2].x, 10);
}

TEST(HintPoints, TwilightPointsTakeTheirOriginalPositionFromMiapAndMirp) {
    HintVm vm = small_machine(12, {100, 40, 0, 0});
    // Sizing has already scaled the loaded values by 768 / 1024, to 75 and 30. Writing them again
    // gives the plain 100 and 40 used below.
    vm.cvt[0] = 100;
    vm.cvt[1] = 40;
    // MIAP twilight 3 to cvt 0, then MIRP twilight 4 from it by cvt 1.
    expect_runs(vm, Asm().push({0}).op(op::szps).push({3, 0}).op(op::miap0).push({4, 1}).op(op::mirp));
    EXPECT_EQ(vm.twilight.org[3], (HintPoint{100, 0}));
    EXPECT_EQ(vm.twilight.cur[3], (HintPoint{100, 0}));
    EXPECT_EQ(vm.twilight.org[4], (HintPoint{140, 0}));
    EXPECT_EQ(vm.twilight.cur[4], (HintPoint{140, 0}));
    // The original outline now measures what was placed.
    expect_runs(vm, Asm().push({4, 3}).op(op::md1));
    EXPECT_EQ(vm.stack, std::vector<std::int32_t>({40}));
}

TEST(HintPoints, MeasureAndGetCoordinate) {
    // Point 0 loaded at x 100 and moved to 150; point 1 loaded at 30, now 20.
    struct Case {
        const char* name;
        Asm program;
        std::int32_t value;
    };
    // The current distance is 150 - 20 = 130 and the original one 100 - 30 = 70; swapping the
    // points changes the sign.
    const Case cases[] = {
        {"md current, top point subtracted", Asm().push({0, 1}).op(op::md0), 130},
        {"md original", Asm().push({0, 1}).op(op::md1), 70},
        {"md the other way", Asm().push({1, 0}).op(op::md0), -130},
        {"gc current", Asm().push({0}).op(op::gc0), 150},
        {"gc original", Asm().push({0}).op(op::gc0 + 1), 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HintVm vm = machine_with_points({{100, 0}, {30, 0}});
        vm.glyph.cur[0].x = 150;
        vm.glyph.cur[1].x = 20;
        expect_runs(vm, c.program);
        EXPECT_EQ(vm.stack, std::vector<std::int32_t>({c.value}));
    }
}

TEST(HintPoints, InvalidReferencesFail) {
    struct Case {
        const char* name;
        Asm program;
    };
    // The zone has only points 0 and 1. Each program has one bad number, as the point to move, as
    // a reference point or as the end of a line, and the other operands are valid, so the error
    // can come from that number alone.
    const Case cases[] = {
        {"mdap", Asm().push({5}).op(op::mdap1)},
        {"mdrp with rp0 missing", Asm().push({0, 9}).op(op::srp0).op(op::mdrp)},
        {"mirp", Asm().push({5, 0}).op(op::mirp)},
        {"shp reference", Asm().push({0, 9}).op(op::srp2).op(op::shp0)},
        {"ip reference", Asm().push({0, 9}).op(op::srp1).op(op::ip)},
        {"isect", Asm().push({0, 1, 1, 1, 9}).op(op::isect)},
        {"alignpts", Asm().push({0, 9}).op(op::alignpts)},
        {"scfs", Asm().push({9, 0}).op(op::scfs)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HintVm vm = machine_with_points({{0, 0}, {10, 0}});
        EXPECT_EQ(run(vm, c.program), reference_error);
    }
}

}  // namespace hint_points_test
}  // namespace zarn::font
