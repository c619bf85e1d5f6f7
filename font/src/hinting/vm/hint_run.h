// What the interpreter loop and the point-moving instructions share: the
// state of one run (the machine and its sticky error), the stack discipline,
// point references, projections, the move rule and 26.6 arithmetic that
// wraps instead of overflowing.
#pragma once

#include "font/src/hinting/vm/hint_round.h"
#include "font/src/hinting/vm/hint_vm.h"

#include <cstdint>
#include <optional>

namespace zarn::font::hint {

// 32-bit arithmetic of hostile programs wraps around, as the machine's
// registers would; done on unsigned types so that it is defined.
inline std::int32_t wrap_add(std::int32_t a, std::int32_t b) { return std::int32_t(std::uint32_t(a) + std::uint32_t(b)); }
inline std::int32_t wrap_sub(std::int32_t a, std::int32_t b) { return std::int32_t(std::uint32_t(a) - std::uint32_t(b)); }
inline std::int32_t wrap_neg(std::int32_t a) { return std::int32_t(0u - std::uint32_t(a)); }
inline std::int64_t wrap_add64(std::int64_t a, std::int64_t b) { return std::int64_t(std::uint64_t(a) + std::uint64_t(b)); }
inline std::int64_t wrap_mul64(std::int64_t a, std::int64_t b) { return std::int64_t(std::uint64_t(a) * std::uint64_t(b)); }

// Truncating division that survives INT64_MIN / -1 (wrapping) and a zero
// divisor (0).
inline std::int64_t div_trunc(std::int64_t a, std::int64_t b) {
    if (b == 0)
        return 0;
    if (b == -1)
        return std::int64_t(0u - std::uint64_t(a));
    return a / b;
}

// Division rounding half away from zero; a zero divisor gives 0. Works on
// magnitudes so that no operand can overflow.
inline std::int64_t div_round(std::int64_t a, std::int64_t b) {
    if (b == 0)
        return 0;
    const std::uint64_t ma = a < 0 ? 0u - std::uint64_t(a) : std::uint64_t(a);
    const std::uint64_t mb = b < 0 ? 0u - std::uint64_t(b) : std::uint64_t(b);
    const std::uint64_t q = ma / mb + (ma % mb >= mb - mb / 2 ? 1 : 0);
    return (a < 0) != (b < 0) ? std::int64_t(0u - q) : std::int64_t(q);
}

// (p · v) >> 14 on 2.14 vectors; the sum wraps in 64 bits.
inline std::int32_t project(HintPoint p, HintVector v) {
    std::int64_t dot = wrap_add64(std::int64_t(p.x) * v.x, std::int64_t(p.y) * v.y);
    return std::int32_t(dot >> 14);
}

inline std::int64_t vector_dot(HintVector a, HintVector b) {
    return wrap_add64(std::int64_t(a.x) * b.x, std::int64_t(a.y) * b.y);
}

// The move of a DELTAP or DELTAC pair: bits 3-0 of the argument select -8
// to -1 (0 to 7) or +1 to +8 (8 to 15) steps of 2^-delta_shift pixel. Fonts
// rely on this order: the width deltas of real fonts are whole pixels only
// when read this way.
inline std::int32_t delta_amount(std::int32_t arg, std::uint16_t delta_shift) {
    std::int32_t step = arg & 15;
    step = step < 8 ? step - 8 : step - 7;
    return std::int32_t(std::uint32_t(step) << (6 - delta_shift));
}

// One hint_vm_execute and the calls it makes: the machine and the first
// error met. Helpers return false once they have recorded an error.
struct HintRun {
    HintVm& vm;
    std::optional<HintError> error;

    bool fail(HintError e) {
        error = e;
        return false;
    }
    bool fail_stack() { return fail(HintError{StackOverflowOrUnderflow{}}); }
    bool fail_reference() { return fail(HintError{InvalidReference{}}); }

    // Checks for n operands before they are popped. Popping the values that
    // are there and then failing leaves the stack empty; so does this.
    bool need(std::size_t n) {
        if (vm.stack.size() >= n)
            return true;
        vm.stack.clear();
        return fail_stack();
    }
    std::int32_t pop() {
        std::int32_t v = vm.stack.back();
        vm.stack.pop_back();
        return v;
    }
    bool push(std::int32_t v) {
        if (vm.stack.size() >= vm.stack_limit)
            return fail_stack();
        vm.stack.push_back(v);
        return true;
    }

    // The zone a zone pointer selects; null for any value but 0 and 1.
    HintZone* zone(std::size_t pointer) {
        if (pointer == 0)
            return &vm.twilight;
        if (pointer == 1)
            return &vm.glyph;
        return nullptr;
    }
    // The zone when point `index` (read as unsigned) is valid in it.
    HintZone* point_zone(std::size_t pointer, std::uint32_t index) {
        HintZone* z = zone(pointer);
        return z && index < z->size() ? z : nullptr;
    }

    // Instructions that walk a whole contour or zone (IUP, SHC, SHZ,
    // FLIPRGON, FLIPRGOFF) count each point they visit toward the
    // instruction limit, and skips (IF, ELSE, FDEF, IDEF) each byte they step
    // over, so that a loop over them ends as soon as a loop of simple
    // instructions would.
    void charge(std::size_t points) { vm.instruction_count += points; }

    std::int32_t scale(std::int64_t funits) const { return scale_funits(funits, vm.ppem, vm.units_per_em); }
    std::int32_t round(std::int32_t value) const {
        return round_value(vm.gs.round_state, vm.gs.super_round_selector, value);
    }
    std::int32_t proj(const HintZone& z, std::size_t p) const { return project(z.cur[p], vm.gs.projection_vector); }
    std::int32_t dual_proj(const HintZone& z, std::size_t p) const {
        return project(z.org[p], vm.gs.dual_projection_vector);
    }
};

// pv · fv in 2.14 (truncated) as move_point divides by it: 0 when the two
// vectors are perpendicular, 16384 when they are less than 1/16 from it.
std::int64_t move_divisor(const GraphicsState& gs);
// Moves point p by d along the projection vector, in the freedom vector's
// direction; a freedom vector perpendicular to the projection vector leaves
// the point where it is, and one nearly so moves it by d along itself.
void move_point(HintRun& run, HintZone& zone, std::size_t p, std::int32_t d);
// Marks p touched on the axes the freedom vector moves it along.
void touch_point(const HintRun& run, HintZone& zone, std::size_t p);
inline void move_to(HintRun& run, HintZone& zone, std::size_t p, std::int32_t target) {
    move_point(run, zone, p, wrap_sub(target, run.proj(zone, p)));
}

// The point-moving instructions; each pops its own operands.
bool op_mdap(HintRun& run, bool round);
bool op_miap(HintRun& run, bool round);
bool op_mdrp(HintRun& run, std::uint8_t opcode);
bool op_mirp(HintRun& run, std::uint8_t opcode);
bool op_msirp(HintRun& run, bool set_rp0);
bool op_alignrp(HintRun& run);
bool op_alignpts(HintRun& run);
bool op_scfs(HintRun& run);
bool op_shp(HintRun& run, bool use_rp1);
bool op_shc(HintRun& run, bool use_rp1);
bool op_shz(HintRun& run, bool use_rp1);
bool op_shpix(HintRun& run);
bool op_ip(HintRun& run);
bool op_iup(HintRun& run, bool x_axis);
bool op_isect(HintRun& run);
bool op_deltap(HintRun& run, std::uint16_t range_offset);
bool op_flippt(HintRun& run);
bool op_fliprg(HintRun& run, bool on);
bool op_utp(HintRun& run);

}  // namespace zarn::font::hint
