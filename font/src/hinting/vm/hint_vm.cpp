#include "font/src/hinting/vm/hint_vm.h"

#include "font/src/ttf/truetype_outline.h"
#include "font/src/types/saturating_cast.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace zarn::font {

namespace {

// Twilight points one machine allocates, whatever 'maxp' asks for.
constexpr std::size_t max_twilight_points = 16384;
// The smallest stack limit: fonts that under-declare maxStackElements are
// common and still expect their programs to run.
constexpr std::size_t min_stack_limit = 256;
constexpr std::size_t max_reserved_stack = 4096;

void debug_line(const char* what, const HintError& error) {
    if (!std::getenv("ZARN_TT_HINT_DEBUG"))
        return;
    std::fprintf(stderr, "tt-hint %s execute failed: %s\n", what, hint_error_text(error).c_str());
}

// A font-unit coordinate to 26.6 at the current size.
std::int32_t scale_coordinate(double funits, std::uint16_t ppem, std::uint16_t units_per_em) {
    return scale_funits(saturating_cast<std::int32_t>(funits), ppem, units_per_em);
}

void place_phantom_points(HintZone& zone, std::size_t n, std::int32_t advance) {
    // pp1 at the origin and pp2 one advance to its right; pp3 and pp4, the
    // vertical pair, stay at (0, 0).
    zone.org[n + 1] = zone.cur[n + 1] = HintPoint{advance, 0};
}

// Where a control value or glyph program starts: the saved state, with the
// vectors, reference points, zone pointers and loop count back at their
// defaults. Only the rounding, cut-in, distance, delta and flag settings
// carry over from the programs before; glyph programs of real fonts begin
// with instructions along x without setting the vectors, although their
// control value programs leave them along y.
GraphicsState run_start_state(const GraphicsState& saved) {
    const GraphicsState defaults;
    GraphicsState gs = saved;
    gs.projection_vector = defaults.projection_vector;
    gs.freedom_vector = defaults.freedom_vector;
    gs.dual_projection_vector = defaults.dual_projection_vector;
    gs.rp0 = defaults.rp0;
    gs.rp1 = defaults.rp1;
    gs.rp2 = defaults.rp2;
    gs.zp0 = defaults.zp0;
    gs.zp1 = defaults.zp1;
    gs.zp2 = defaults.zp2;
    gs.loop = defaults.loop;
    return gs;
}

}  // namespace

HintZone new_hint_zone(std::size_t n) {
    HintZone zone;
    reset_hint_zone(zone, n);
    return zone;
}

void reset_hint_zone(HintZone& zone, std::size_t n) {
    zone.org.assign(n, HintPoint{});
    zone.cur.assign(n, HintPoint{});
    zone.touched_x.assign(n, false);
    zone.touched_y.assign(n, false);
    zone.on_curve.assign(n, true);
    zone.contour_ends.clear();
}

std::int32_t scale_funits(std::int64_t value, std::uint16_t ppem, std::uint16_t units_per_em) {
    if (units_per_em == 0)
        return 0;
    // |value| < 2^32 and ppem · 64 < 2^22: the product fits in 64 bits.
    return std::int32_t(std::uint32_t(std::uint64_t(value * std::int64_t(ppem) * 64 / units_per_em)));
}

void load_cvt(HintVm& vm, std::span<const std::int16_t> cvt) {
    vm.cvt_funits.assign(cvt.begin(), cvt.end());
    vm.cvt.assign(cvt.size(), 0);
}

core::Result<HintVm, HintError> hint_vm_new(std::span<const std::uint8_t> fpgm, std::span<const std::uint8_t> prep,
                                            std::span<const std::int16_t> cvt, MaxpLimits limits) {
    HintVm vm;
    vm.stack_limit = std::max<std::size_t>(limits.max_stack_elements, min_stack_limit);
    vm.stack.reserve(std::min(vm.stack_limit, max_reserved_stack));
    vm.function_defs.resize(limits.max_function_defs);
    vm.storage.assign(limits.max_storage, 0);
    vm.twilight = new_hint_zone(std::min<std::size_t>(limits.max_twilight_points, max_twilight_points));
    load_cvt(vm, cvt);
    vm.prep.assign(prep.begin(), prep.end());
    if (!fpgm.empty()) {
        vm.gs = GraphicsState{};
        vm.instruction_count = 0;
        auto run = hint_vm_execute(vm, fpgm);
        if (!run.ok())
            return std::move(run).error();
        // FDEFs and any state the font program set become every size's start.
        vm.saved_gs = vm.gs;
    }
    return vm;
}

core::Result<HintVm, HintError> hint_vm_new(const TrueTypeFont& font) {
    std::vector<std::int16_t> cvt = read_be_i16_values(font.cvt);
    return hint_vm_new(font.fpgm, font.prep, cvt, font.maxp_limits);
}

int hint_vm_set_size(HintVm& vm, std::uint16_t ppem, std::uint16_t units_per_em) {
    vm.ppem = ppem;
    vm.units_per_em = units_per_em;
    for (std::size_t i = 0; i < vm.cvt.size(); ++i)
        vm.cvt[i] = scale_funits(vm.cvt_funits[i], ppem, units_per_em);
    vm.gs = run_start_state(vm.saved_gs);
    vm.instruction_count = 0;
    vm.stack.clear();
    if (vm.prep.empty())
        return hint_vm_size_set;
    auto run = hint_vm_execute(vm, vm.prep);
    if (!run.ok())
        debug_line("prep", run.error());
    // Kept even after a failure: the state prep reached is what its glyphs
    // were designed against, and a half-run prep is closer than none.
    vm.saved_gs = vm.gs;
    return hint_vm_size_set;
}

std::vector<OutlinePoint> scale_points_unhinted(const HintGlyph& glyph, std::uint16_t ppem,
                                                std::uint16_t units_per_em) {
    std::vector<OutlinePoint> points;
    points.reserve(glyph.points.size() + 4);
    for (const OutlinePoint& p : glyph.points)
        points.push_back(OutlinePoint{scale_coordinate(p.x, ppem, units_per_em) / 64.0,
                                      scale_coordinate(p.y, ppem, units_per_em) / 64.0, p.on_curve});
    return points;
}

void setup_glyph_zone(HintVm& vm, const HintGlyph& glyph) {
    const std::size_t n = glyph.points.size();
    // In place, so that the lists keep their storage from glyph to glyph.
    reset_hint_zone(vm.glyph, n + 4);
    for (std::size_t i = 0; i < n; ++i) {
        const OutlinePoint& p = glyph.points[i];
        HintPoint scaled{scale_coordinate(p.x, vm.ppem, vm.units_per_em),
                         scale_coordinate(p.y, vm.ppem, vm.units_per_em)};
        vm.glyph.org[i] = vm.glyph.cur[i] = scaled;
        vm.glyph.on_curve[i] = p.on_curve;
    }
    vm.glyph.contour_ends.assign(glyph.contour_ends.begin(), glyph.contour_ends.end());
    place_phantom_points(vm.glyph, n, scale_funits(glyph.advance_width, vm.ppem, vm.units_per_em));
    vm.gs = run_start_state(vm.saved_gs);
    vm.stack.clear();
    vm.instruction_count = 0;
}

HintedGlyph hint_vm_hint_glyph(HintVm& vm, const HintGlyph& glyph) {
    setup_glyph_zone(vm, glyph);
    HintedGlyph result;
    result.contour_ends = glyph.contour_ends;
    auto run = glyph.instructions.empty() ? core::Result<void, HintError>() : hint_vm_execute(vm, glyph.instructions);
    if (run.ok()) {
        const HintZone& zone = vm.glyph;
        result.points.reserve(zone.size());
        for (std::size_t i = 0; i < zone.size(); ++i)
            result.points.push_back(OutlinePoint{zone.cur[i].x / 64.0, zone.cur[i].y / 64.0, zone.on_curve[i]});
        const std::size_t n = glyph.points.size();
        result.advance = double(std::int64_t(zone.cur[n + 1].x) - zone.cur[n].x) / 64.0;
        return result;
    }
    debug_line("glyph", run.error());
    std::int32_t advance = scale_funits(glyph.advance_width, vm.ppem, vm.units_per_em);
    result.points = scale_points_unhinted(glyph, vm.ppem, vm.units_per_em);
    HintZone phantoms = new_hint_zone(4);
    place_phantom_points(phantoms, 0, advance);
    for (const HintPoint& p : phantoms.cur)
        result.points.push_back(OutlinePoint{p.x / 64.0, p.y / 64.0, true});
    result.advance = advance / 64.0;
    return result;
}

}  // namespace zarn::font
