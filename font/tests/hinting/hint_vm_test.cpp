// Creation, sizing and glyph hinting of the machine.
#include "font/src/hinting/vm/hint_vm.h"
#include "font/tests/hinting/hint_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace zarn::font {
namespace hint_vm_test {

using namespace test;

HintVm new_machine(const Asm& fpgm, const Asm& prep, std::vector<std::int16_t> cvt = {},
                   MaxpLimits limits = {16, 16, 16, 0}) {
    auto vm = hint_vm_new(fpgm.bytes, prep.bytes, cvt, limits);
    EXPECT_TRUE(vm.ok());
    return std::move(vm).value();
}

// A square of four on-curve points, 1000 units wide at 1000 units per em,
// advancing 1200 units, with the given instructions.
HintGlyph square(const Asm& instructions = {}) {
    HintGlyph glyph;
    glyph.points = {{0, 0, true}, {0, 1000, true}, {1000, 1000, true}, {1000, 0, false}};
    glyph.contour_ends = {3};
    glyph.instructions = instructions.bytes;
    glyph.advance_width = 1200;
    return glyph;
}

TEST(HintVm, SizesFollowTheMaxpLimits) {
    struct Case {
        MaxpLimits limits;
        std::size_t stack_limit;
        std::size_t functions;
        std::size_t storage;
        std::size_t twilight;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, 256, 0, 0, 0},
        {{20000, 3, 5, 100}, 256, 5, 3, 16384},
        {{7, 0, 0, 1000}, 1000, 0, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stack_limit);
        HintVm vm = new_machine({}, {}, {}, c.limits);
        EXPECT_EQ(vm.stack_limit, c.stack_limit);
        EXPECT_EQ(vm.function_defs.size(), c.functions);
        EXPECT_EQ(vm.storage.size(), c.storage);
        EXPECT_EQ(vm.twilight.size(), c.twilight);
        EXPECT_EQ(vm.glyph.size(), 0u);
        EXPECT_EQ(vm.saved_gs, GraphicsState{});
        EXPECT_FALSE(vm.active_ppem.has_value());
    }
}

TEST(HintVm, WithoutFunctionSlotsFdefIsDroppedAndCallFails) {
    HintVm vm = new_machine(Asm().push({0}).op(op::fdef).op(op::endf), {}, {}, MaxpLimits{});
    EXPECT_EQ(run(vm, Asm().push({0}).op(op::call)), reference_error);
}

TEST(HintVm, FontProgramStateBecomesTheStart) {
    HintVm vm = new_machine(Asm().op(op::roff).push({96}).op(op::smd), {});
    EXPECT_EQ(vm.saved_gs.round_state, round_off);
    EXPECT_EQ(vm.saved_gs.minimum_distance, 96);
    auto failing = hint_vm_new(Asm().push({1}).op(0x7B).bytes, {}, {}, MaxpLimits{});
    ASSERT_FALSE(failing.ok());
    EXPECT_EQ(failing.error(), invalid_instruction(0x7B));
}

TEST(HintVm, SetSizeScalesControlValues) {
    struct Case {
        std::uint16_t ppem;
        std::uint16_t units_per_em;
        std::vector<std::int32_t> cvt;
    };
    const Case cases[] = {
        {12, 2048, {375, -375, 0}},
        {12, 0, {0, 0, 0}},
        {72, 1000, {4608, -4608, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units_per_em);
        // prep marks storage 0 so that each run shows; a later WCVTP is undone
        // by the next size.
        HintVm vm = new_machine({}, Asm().push({0, 1}).op(op::ws).push({2, 64}).op(op::wcvtp), {1000, -1000, 0});
        vm.storage[0] = 0;
        EXPECT_EQ(hint_vm_set_size(vm, c.ppem, c.units_per_em), hint_vm_size_set);
        EXPECT_EQ(vm.storage[0], 1);
        EXPECT_EQ(vm.cvt[2], 64);
        vm.cvt[2] = 0;
        EXPECT_EQ(vm.cvt, c.cvt);
    }
}

TEST(HintVm, FailingPrepStillSetsTheGlyphStart) {
    HintVm vm = new_machine({}, Asm().op(op::roff).op(op::pop));
    EXPECT_EQ(hint_vm_set_size(vm, 12, 1000), hint_vm_size_set);
    EXPECT_EQ(vm.saved_gs.round_state, round_off);
    // The glyph program reads the round state back through ROUND.
    (void)hint_vm_hint_glyph(vm, square(Asm().push({33}).op(op::round).push({0}).op(op::swap).op(op::ws)));
    EXPECT_EQ(vm.storage[0], 33);
}

TEST(HintVm, ProgramsStartWithDefaultVectorsAndReferences) {
    // prep leaves the vectors along y, zone pointers at twilight, rp0 at 3,
    // a loop count and a minimum distance; only the last carries over.
    HintVm vm = new_machine({}, Asm().op(op::svtca_y).push({0, 3, 5, 90}).ops({op::smd, op::sloop, op::srp0, op::szps}));
    (void)hint_vm_set_size(vm, 12, 1000);
    (void)hint_vm_hint_glyph(vm, square(Asm().op(op::gpv)));
    EXPECT_EQ(vm.stack, std::vector<std::int32_t>({16384, 0}));
    EXPECT_EQ(vm.gs.rp0, 0u);
    EXPECT_EQ(vm.gs.zp0, 1u);
    EXPECT_EQ(vm.gs.loop, 1);
    EXPECT_EQ(vm.gs.minimum_distance, 90);
    // The next size's prep starts from the defaults as well.
    (void)hint_vm_set_size(vm, 13, 1000);
    EXPECT_EQ(vm.saved_gs.projection_vector, (HintVector{0, 16384}));
    EXPECT_EQ(vm.saved_gs.minimum_distance, 90);
}

TEST(HintVm, GlyphWithoutInstructionsComesBackScaled) {
    HintVm vm = new_machine({}, {});
    (void)hint_vm_set_size(vm, 10, 1000);
    HintedGlyph hinted = hint_vm_hint_glyph(vm, square());
    // 1000 units at 10 ppem: 10 px; the advance of 1200 units: 12 px.
    const std::vector<OutlinePoint> expected = {{0, 0, true},  {0, 10, true}, {10, 10, true}, {10, 0, false},
                                                {0, 0, true},  {12, 0, true}, {0, 0, true},   {0, 0, true}};
    EXPECT_EQ(hinted.points, expected);
    EXPECT_EQ(hinted.contour_ends, std::vector<std::size_t>({3}));
    EXPECT_EQ(hinted.advance, 12.0);
}

TEST(HintVm, GlyphProgramMovesPointsAndTheAdvance) {
    HintVm vm = new_machine({}, {});
    (void)hint_vm_set_size(vm, 10, 1000);
    // Point 2 one pixel right; pp2 (point 5) half a pixel right.
    HintedGlyph hinted = hint_vm_hint_glyph(vm, square(Asm().push({2, 64}).op(op::shpix).push({5, 32}).op(op::shpix)));
    EXPECT_EQ(hinted.points[2], (OutlinePoint{11, 10, true}));
    EXPECT_EQ(hinted.points[5], (OutlinePoint{12.5, 0, true}));
    EXPECT_EQ(hinted.advance, 12.5);
}

// The advance point stays at the exact scaled advance, not on the grid:
// text drawing places glyphs at the document's advances, and a glyph fitted
// to a rounded advance would be drawn up to half a pixel narrower or wider.
TEST(HintVm, AdvancePointAtTheScaledAdvance) {
    const std::uint16_t widths[] = {1200, 1250, 1249};
    HintVm vm = new_machine({}, {});
    (void)hint_vm_set_size(vm, 10, 1000);
    for (std::uint16_t width : widths) {
        SCOPED_TRACE(width);
        HintGlyph glyph = square(Asm().push({5}).op(op::gc0).push({5}).op(0x47));
        glyph.advance_width = width;
        HintedGlyph hinted = hint_vm_hint_glyph(vm, glyph);
        const std::int32_t scaled = scale_funits(width, 10, 1000);
        EXPECT_EQ(vm.stack, std::vector<std::int32_t>({scaled, scaled}));
        EXPECT_EQ(hinted.advance, scaled / 64.0);
    }
    // A point aligned to the advance point, and IUP between it and the
    // origin: x = 600 of a 1250 unit advance lands at 600 / 1250 of 12.5 px.
    HintGlyph wide;
    wide.points = {{0, 0, true}, {600, 0, true}, {1250, 0, true}};
    wide.contour_ends = {2};
    wide.advance_width = 1250;
    // MDAP point 0, then point 2 onto pp2 (point 4) with ALIGNRP, then IUP x.
    wide.instructions = Asm().push({0}).op(op::mdap0).push({4}).op(op::srp0).push({2}).op(op::alignrp).op(op::iup_x).bytes;
    HintedGlyph hinted = hint_vm_hint_glyph(vm, wide);
    EXPECT_EQ(hinted.points[2].x, 12.5);
    EXPECT_EQ(hinted.points[1].x, 6);
}

TEST(HintVm, DeltapLeavesThePhantomPoints) {
    HintVm vm = new_machine({}, {});
    (void)hint_vm_set_size(vm, 10, 1000);
    // One pixel right at 10 ppem (argument 0x1F) for outline point 2, then
    // for each phantom point (4 to 7): only point 2 moves, the advance stays.
    Asm program;
    for (std::int32_t point : {2, 4, 5, 6, 7})
        program.push({0x1F, point, 1}).op(op::deltap1);
    HintedGlyph hinted = hint_vm_hint_glyph(vm, square(program));
    EXPECT_EQ(hinted.points[2], (OutlinePoint{11, 10, true}));
    EXPECT_EQ(hinted.points[4], (OutlinePoint{0, 0, true}));
    EXPECT_EQ(hinted.points[5], (OutlinePoint{12, 0, true}));
    EXPECT_EQ(hinted.advance, 12);
}

TEST(HintVm, FailingGlyphFallsBackToQuantisedPoints) {
    HintVm vm = new_machine({}, {});
    (void)hint_vm_set_size(vm, 7, 1000);
    HintGlyph glyph = square(Asm().push({2, 64}).op(op::shpix).op(0x7B));
    glyph.points[1].y = 333.3;
    HintedGlyph hinted = hint_vm_hint_glyph(vm, glyph);
    ASSERT_EQ(hinted.points.size(), 8u);
    // 333 units at 7 ppem: 333 · 448 / 1000 = 149 (truncated) / 64 px.
    EXPECT_EQ(hinted.points[1], (OutlinePoint{0, 149 / 64.0, true}));
    // The move before the failure is not kept.
    EXPECT_EQ(hinted.points[2], (OutlinePoint{7, 7, true}));
    for (const OutlinePoint& p : hinted.points) {
        EXPECT_EQ(p.x * 64, std::floor(p.x * 64));
        EXPECT_EQ(p.y * 64, std::floor(p.y * 64));
    }
    // 1200 units at 7 ppem: 537.6 in 26.6, truncated to 537.
    EXPECT_EQ(hinted.advance, 537 / 64.0);
}

// The faults shipped fonts have (DejaVu Sans ends a glyph with one IP too
// many, DejaVu Serif gives SHZ zone 18, Liberation Mono names a point past
// the glyph) leave the glyph unhinted, whatever the program moved before.
TEST(HintVm, FailingGlyphProgramsLeaveTheGlyphUnhinted) {
    struct Case {
        const char* name;
        Asm program;
    };
    const Case cases[] = {
        {"underflow", Asm().push({2, 64}).op(op::shpix).op(op::pop)},
        {"bad point", Asm().push({2, 64}).op(op::shpix).push({99}).op(op::mdap0)},
        {"bad zone", Asm().op(op::svtca_y).push({0, 64, 1, 128}).op(op::shpix).op(op::shpix).push({18}).op(0x37)},
        {"unknown opcode", Asm().push({2, 64}).op(op::shpix).op(0x7B)},
    };
    HintVm vm = new_machine({}, {});
    (void)hint_vm_set_size(vm, 10, 1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HintedGlyph hinted = hint_vm_hint_glyph(vm, square(c.program));
        const double x[] = {0, 0, 10, 10};
        const double y[] = {0, 10, 10, 0};
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(hinted.points[i].x, x[i]) << i;
            EXPECT_EQ(hinted.points[i].y, y[i]) << i;
        }
    }
}

TEST(HintVm, OutOfRangeCoordinatesSaturate) {
    HintVm vm = new_machine({}, {});
    (void)hint_vm_set_size(vm, 1, 64);
    HintGlyph glyph = square();
    glyph.points[0] = {std::nan(""), 1e300, true};
    HintedGlyph hinted = hint_vm_hint_glyph(vm, glyph);
    EXPECT_EQ(hinted.points[0].x, 0);
    EXPECT_EQ(hinted.points[0].y, 2147483647 / 64.0);
}

TEST(HintVm, StatePersistsAcrossGlyphsButGraphicsStateDoesNot) {
    HintVm vm = new_machine({}, {}, {0});
    (void)hint_vm_set_size(vm, 10, 1000);
    // The first glyph moves twilight point 0, writes storage and cvt, and
    // turns rounding off; the second finds all but the rounding.
    (void)hint_vm_hint_glyph(vm, square(Asm().push({0}).op(op::szp2).push({0, 50}).op(op::scfs).push({1, 7}).op(op::ws).push({0, 9}).op(op::wcvtp).op(op::roff)));
    EXPECT_EQ(vm.twilight.cur[0].x, 50);
    (void)hint_vm_hint_glyph(vm, square());
    EXPECT_EQ(vm.gs.round_state, round_to_grid);
    EXPECT_EQ(vm.storage[1], 7);
    EXPECT_EQ(vm.cvt[0], 9);
    EXPECT_EQ(vm.twilight.cur[0].x, 50);
}

TEST(HintVm, DebugLinesOnlyWhenAsked) {
    HintVm vm = new_machine({}, Asm().op(op::pop));
    ::unsetenv("ZARN_TT_HINT_DEBUG");
    ::testing::internal::CaptureStderr();
    (void)hint_vm_set_size(vm, 12, 1000);
    (void)hint_vm_hint_glyph(vm, square(Asm().op(0x7B)));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    ::setenv("ZARN_TT_HINT_DEBUG", "", 1);
    ::testing::internal::CaptureStderr();
    (void)hint_vm_set_size(vm, 12, 1000);
    (void)hint_vm_hint_glyph(vm, square(Asm().op(0x7B)));
    std::string text = ::testing::internal::GetCapturedStderr();
    ::unsetenv("ZARN_TT_HINT_DEBUG");
    EXPECT_EQ(text,
              "tt-hint prep execute failed: stack overflow or underflow\n"
              "tt-hint glyph execute failed: invalid instruction 0x7B\n");
}

}  // namespace hint_vm_test
}  // namespace zarn::font
