// The interpreter loop and the instructions that do not move points: stack,
// arithmetic, logic, control flow, functions, graphics state, storage and
// control values.
#include "font/src/hinting/vm/hint_interpreter.h"

#include "font/src/hinting/vm/hint_run.h"
#include "font/src/types/saturating_cast.h"

#include <cmath>

namespace zarn::font {

// Null means no tracing. When set, it is called before each instruction takes effect, so it sees
// the stack and graphics state the instruction is about to work on. It is one global, shared by
// all runs.
HintTraceHook hint_trace_hook = nullptr;

namespace {

using hint::HintRun;
using hint::wrap_add;
using hint::wrap_neg;
using hint::wrap_sub;

// One run, including every function it calls, executes at most this many
// instructions; calls nest at most this deep.
constexpr std::uint64_t max_instructions = 1'000'000;
// Each nested call is a C++ recursion through execute, so this also bounds the native stack. A
// call at depth 64 fails with the instruction limit error.
constexpr std::uint32_t max_call_depth = 64;

// The opcodes that the scanners below match to find the end of a branch or definition, or that an
// error names when control flow is malformed.
constexpr std::uint8_t op_if = 0x58;
constexpr std::uint8_t op_else = 0x1B;
constexpr std::uint8_t op_eif = 0x59;
constexpr std::uint8_t op_fdef = 0x2C;
constexpr std::uint8_t op_endf = 0x2D;
constexpr std::uint8_t op_idef = 0x89;
constexpr std::uint8_t op_jmpr = 0x1C;

// Vector components are fixed point with 16384 for 1.0. The callers pass the low opcode bit, which
// is 1 for x and 0 for y.
HintVector axis_vector(bool x_axis) { return x_axis ? HintVector{16384, 0} : HintVector{0, 16384}; }

// The vector along `dx, dy` (turned a quarter counter-clockwise when asked),
// 16384 long; (16384, 0) for a zero difference.
HintVector normalised(std::int64_t dx, std::int64_t dy, bool perpendicular) {
    // The turn maps (3, 0) to (0, 3). The operands are 64 bits wide, so neither the callers'
    // coordinate differences nor this negation can overflow.
    if (perpendicular) {
        std::int64_t t = dx;
        dx = -dy;
        dy = t;
    }
    if (dx == 0 && dy == 0)
        return HintVector{};
    // A difference of (3, 4) has length 5 and becomes (9830, 13107). The zero case has to return
    // earlier, or this would divide by zero.
    double length = std::hypot(double(dx), double(dy));
    return HintVector{saturating_cast<std::int32_t>(double(dx) * 16384.0 / length),
                      saturating_cast<std::int32_t>(double(dy) * 16384.0 / length)};
}

// Sets vectors from the line through two current points. A point that cannot be resolved is no
// error here: v keeps its default, the x axis, and the program goes on. The projection vector
// takes the dual one along, while the freedom vector is set alone.
bool op_spvtl(HintRun& run, bool perpendicular, bool freedom) {
    if (!run.need(2))
        return false;
    std::uint32_t p2 = std::uint32_t(run.pop());
    std::uint32_t p1 = std::uint32_t(run.pop());
    HintZone* z2 = run.point_zone(run.vm.gs.zp2, p2);
    HintZone* z1 = run.point_zone(run.vm.gs.zp1, p1);
    HintVector v;
    if (z1 && z2)
        v = normalised(std::int64_t(z1->cur[p1].x) - z2->cur[p2].x, std::int64_t(z1->cur[p1].y) - z2->cur[p2].y,
                       perpendicular);
    if (freedom) {
        run.vm.gs.freedom_vector = v;
    } else {
        run.vm.gs.projection_vector = v;
        run.vm.gs.dual_projection_vector = v;
    }
    return true;
}

// Measures the same line twice: the dual projection vector comes from the original positions and
// the projection vector from the current ones, so the two can differ afterwards. Unlike op_spvtl,
// an unresolved point stops the program. The freedom vector is left as it was.
bool op_sdpvtl(HintRun& run, bool perpendicular) {
    if (!run.need(2))
        return false;
    std::uint32_t p2 = std::uint32_t(run.pop());
    std::uint32_t p1 = std::uint32_t(run.pop());
    HintZone* z2 = run.point_zone(run.vm.gs.zp1, p2);
    HintZone* z1 = run.point_zone(run.vm.gs.zp2, p1);
    if (!z1 || !z2)
        return run.fail_reference();
    run.vm.gs.dual_projection_vector = normalised(std::int64_t(z1->org[p1].x) - z2->org[p2].x,
                                                  std::int64_t(z1->org[p1].y) - z2->org[p2].y, perpendicular);
    run.vm.gs.projection_vector = normalised(std::int64_t(z1->cur[p1].x) - z2->cur[p2].x,
                                             std::int64_t(z1->cur[p1].y) - z2->cur[p2].y, perpendicular);
    return true;
}

bool op_gc(HintRun& run, bool original) {
    if (!run.need(1))
        return false;
    std::uint32_t p = std::uint32_t(run.pop());
    HintZone* z = run.point_zone(run.vm.gs.zp2, p);
    if (!z)
        return run.fail_reference();
    return run.push(original ? run.dual_proj(*z, p) : run.proj(*z, p));
}

// The distance from the top point to the one below it: fonts divide it by
// the same distance taken with GC and SUB (lower minus top) to scale their
// twilight zones, which works only with this sign.
bool op_md(HintRun& run, bool original) {
    if (!run.need(2))
        return false;
    std::uint32_t p2 = std::uint32_t(run.pop());
    std::uint32_t p1 = std::uint32_t(run.pop());
    HintZone* z2 = run.point_zone(run.vm.gs.zp1, p2);
    HintZone* z1 = run.point_zone(run.vm.gs.zp0, p1);
    if (!z1 || !z2)
        return run.fail_reference();
    if (original)
        return run.push(wrap_sub(run.dual_proj(*z1, p1), run.dual_proj(*z2, p2)));
    return run.push(wrap_sub(run.proj(*z1, p1), run.proj(*z2, p2)));
}

// Adjusts control values for single sizes. The count on top is followed by that many pairs; a zero
// or negative count does nothing, and a count larger than the stack holds fails at the first
// missing pair, which also bounds the loop.
bool op_deltac(HintRun& run, std::uint16_t range_offset) {
    if (!run.need(1))
        return false;
    std::int32_t n = run.pop();
    HintVm& vm = run.vm;
    for (std::int32_t i = 0; i < n; ++i) {
        if (!run.need(2))
            return false;
        // The control value index on top, the argument below, as with the
        // points of DELTAP.
        std::uint32_t index = std::uint32_t(run.pop());
        std::int32_t arg = run.pop();
        // The upper four bits of the argument's low byte select the size. With delta_base 9,
        // range_offset 16 and argument 0x3C, the pair applies at 9 + 16 + 3 = 28 pixels per em.
        // Pairs for another size or an unknown control value are consumed without effect.
        std::uint16_t applies_at = std::uint16_t(vm.gs.delta_base + range_offset + ((arg >> 4) & 15));
        if (applies_at != vm.ppem || index >= vm.cvt.size())
            continue;
        vm.cvt[index] = wrap_add(vm.cvt[index], hint::delta_amount(arg, vm.gs.delta_shift));
    }
    return true;
}

// Each selector bit asks one question, and a feature's answer sits seven bits above its question.
// Selector 33 asks for bits 0 and 5 and gets 40 + 4096 = 4136. Bits not tested here are answered
// with 0.
std::int32_t getinfo(std::int32_t selector) {
    std::int32_t result = 0;
    if (selector & 1)
        result |= 40;  // the interpreter version answered
    // Grayscale, ClearType, sub-pixel positioning, symmetric smoothing and
    // BGR queries are all answered as true.
    if (selector & (1 << 5))
        result |= 1 << 12;
    if (selector & (1 << 6))
        result |= 1 << 13;
    if (selector & (1 << 10))
        result |= 1 << 17;
    if (selector & (1 << 11))
        result |= 1 << 18;
    if (selector & (1 << 12))
        result |= 1 << 19;
    return result;
}

// Both operands popped, b the top: pushes f(a, b).
template <class F>
bool binary(HintRun& run, F f) {
    if (!run.need(2))
        return false;
    std::int32_t b = run.pop();
    std::int32_t a = run.pop();
    run.vm.stack.push_back(f(a, b));  // two popped, one pushed: room is certain
    return true;
}

// Rewrites the top value in place, so the stack keeps its depth and no check for room is needed.
// On an empty stack it returns false before f runs.
template <class F>
bool unary(HintRun& run, F f) {
    if (!run.need(1))
        return false;
    run.vm.stack.back() = f(run.vm.stack.back());
    return true;
}

bool execute(HintRun& run, std::span<const std::uint8_t> code);

// Runs a function count times through a recursive execute. A number outside the table is an error
// even when the count is zero, while a slot inside the table that was never defined does nothing
// and succeeds. A zero or negative count runs nothing. The first failing repetition ends the loop.
bool call_function(HintRun& run, std::uint32_t number, std::int64_t count) {
    HintVm& vm = run.vm;
    if (number >= vm.function_defs.size())
        return run.fail_reference();
    if (vm.call_depth + 1 > max_call_depth)
        return run.fail(HintError{InstructionLimitExceeded{}});
    // Holding the body keeps it alive should it redefine its own slot.
    HintFunction body = vm.function_defs[number];
    // From here to the decrement there must be no return, or the depth would stay raised for later
    // calls in the same vm. That is why the limit check in the loop breaks.
    ++vm.call_depth;
    bool ok = true;
    for (std::int64_t i = 0; i < count && ok; ++i) {
        // Every repetition counts, so that an empty body looped 2^31 times
        // still ends at the instruction limit.
        if (i > 0 && ++vm.instruction_count > max_instructions) {
            ok = run.fail(HintError{InstructionLimitExceeded{}});
            break;
        }
        if (body)
            ok = execute(run, *body);
    }
    --vm.call_depth;
    return ok;
}

// Runs one stretch of code, either a whole program or one function body, until its end, an ENDF or
// an error. False means that the error has been recorded in run; true only ends this stretch, so a
// caller's code continues after the call. All stretches share the stack, graphics state and
// counter of the vm, but positions and jumps are relative to their own code.
bool execute(HintRun& run, std::span<const std::uint8_t> code) {
    HintVm& vm = run.vm;
    GraphicsState& gs = vm.gs;
    const std::size_t size = code.size();
    std::size_t pc = 0;
    while (pc < size) {
        // The counter lives in the vm, so nested calls draw on the same budget, and a jump that
        // loops forever ends here.
        if (++vm.instruction_count > max_instructions)
            return run.fail(HintError{InstructionLimitExceeded{}});
        const std::uint8_t opcode = code[pc];
        if (hint_trace_hook) [[unlikely]]
            hint_trace_hook(pc, opcode, vm);
        // Starts as the following byte. Instructions with inline data, jumps and skipped blocks
        // replace it, and it becomes pc only after the instruction has succeeded.
        std::size_t next = pc + 1;
        bool ok = true;
        switch (opcode) {
        case 0x00:
        case 0x01:
            // The dual projection vector follows the projection vector in each case of this loop
            // that sets the latter, except 0x86 and 0x87, which compute the two separately.
            gs.projection_vector = gs.freedom_vector = gs.dual_projection_vector = axis_vector(opcode & 1);
            break;
        case 0x02:
        case 0x03:
            gs.projection_vector = gs.dual_projection_vector = axis_vector(opcode & 1);
            break;
        case 0x04:
        case 0x05: gs.freedom_vector = axis_vector(opcode & 1); break;
        case 0x06:
        case 0x07: ok = op_spvtl(run, opcode & 1, false); break;
        case 0x08:
        case 0x09: ok = op_spvtl(run, opcode & 1, true); break;
        case 0x0A:
        case 0x0B: {
            if (!(ok = run.need(2)))
                break;
            // y is on top and x below it, matching 0x0C and 0x0D, which push x first. Reading a
            // vector and setting it again therefore restores it.
            std::int32_t y = run.pop();
            std::int32_t x = run.pop();
            if (opcode == 0x0A)
                gs.projection_vector = gs.dual_projection_vector = HintVector{x, y};
            else
                gs.freedom_vector = HintVector{x, y};
            break;
        }
        case 0x0C:
        case 0x0D: {
            HintVector v = opcode == 0x0C ? gs.projection_vector : gs.freedom_vector;
            ok = run.push(v.x) && run.push(v.y);
            break;
        }
        case 0x0E: gs.freedom_vector = gs.projection_vector; break;
        case 0x0F: ok = hint::op_isect(run); break;
        case 0x10:
        case 0x11:
        case 0x12: {
            if (!(ok = run.need(1)))
                break;
            // Any number is accepted and kept as unsigned, so -1 is stored as 4294967295.
            std::size_t value = std::uint32_t(run.pop());
            (opcode == 0x10 ? gs.rp0 : opcode == 0x11 ? gs.rp1 : gs.rp2) = value;
            break;
        }
        case 0x13:
        case 0x14:
        case 0x15:
        case 0x16: {
            if (!(ok = run.need(1)))
                break;
            std::int32_t z = run.pop();
            // Only zones 0 and 1 exist. Rejecting other numbers before any assignment leaves all
            // three zone pointers unchanged on failure; 0x16 sets them all.
            if (z != 0 && z != 1) {
                ok = run.fail_reference();
                break;
            }
            if (opcode == 0x13 || opcode == 0x16)
                gs.zp0 = std::size_t(z);
            if (opcode == 0x14 || opcode == 0x16)
                gs.zp1 = std::size_t(z);
            if (opcode == 0x15 || opcode == 0x16)
                gs.zp2 = std::size_t(z);
            break;
        }
        case 0x17:
            if ((ok = run.need(1))) {
                // SLOOP 0 makes the next looping instruction take no point:
                // generated glyph programs push nothing for it. Negative
                // counts mean one.
                std::int32_t n = run.pop();
                gs.loop = n >= 0 ? n : 1;
            }
            break;
        case 0x18: gs.round_state = round_to_grid; break;
        case 0x19: gs.round_state = round_to_half_grid; break;
        case 0x3D: gs.round_state = round_to_double_grid; break;
        case 0x7C: gs.round_state = round_up_to_grid; break;
        case 0x7D: gs.round_state = round_down_to_grid; break;
        case 0x7A: gs.round_state = round_off; break;
        case 0x1A:
            if ((ok = run.need(1)))
                gs.minimum_distance = run.pop();
            break;
        case 0x1B: {
            // Execution arrives at an ELSE only by running through the branch before it, so the
            // ELSE branch is skipped up to and past its EIF.
            auto end = skip_else(code, next);
            if (!end)
                return run.fail(HintError{InvalidInstruction{op_else}});
            // Skipped bytes are charged against the budget, so that a loop around a long untaken
            // branch cannot make the scanner do large amounts of work cheaply.
            run.charge(*end - next);
            next = *end;
            break;
        }
        case 0x1C:
        case 0x78:
        case 0x79: {
            bool jump = true;
            if (opcode == 0x1C) {
                if (!(ok = run.need(1)))
                    break;
            } else {
                if (!(ok = run.need(2)))
                    break;
                // The condition lies above the offset. 0x78 jumps when it is nonzero, 0x79 when it
                // is zero.
                std::int32_t e = run.pop();
                jump = opcode == 0x78 ? e != 0 : e == 0;
            }
            // Popped before the condition is looked at, so that a jump not taken leaves the same
            // stack depth as one taken.
            std::int32_t offset = run.pop();
            if (!jump)
                break;
            // The offset counts from the jump instruction itself: at position 10, offset 3 leads
            // to 13 and offset 1 to the next byte. The sum is taken in 64 bits so that it cannot
            // wrap.
            std::int64_t target = std::int64_t(pc) + offset;
            if (target < 0)
                return run.fail(HintError{InvalidInstruction{op_jmpr}});
            // Jumping to or beyond the end finishes this stretch of code normally, whereas a
            // target before its start is an error.
            if (std::uint64_t(target) >= size)
                return true;
            next = std::size_t(target);
            break;
        }
        case 0x1D:
            if ((ok = run.need(1)))
                gs.control_value_cut_in = run.pop();
            break;
        case 0x1E:
            if ((ok = run.need(1)))
                gs.single_width_cut_in = run.pop();
            break;
        case 0x1F:
            if ((ok = run.need(1)))
                gs.single_width_value = run.scale(run.pop());
            break;
        case 0x20:
            if ((ok = run.need(1)))
                ok = run.push(vm.stack.back());
            break;
        case 0x21:
            if ((ok = run.need(1)))
                run.pop();
            break;
        case 0x22: vm.stack.clear(); break;
        case 0x23:
            if ((ok = run.need(2)))
                std::swap(vm.stack[vm.stack.size() - 1], vm.stack[vm.stack.size() - 2]);
            break;
        // The depth is taken before the push, so three values on the stack push a 3.
        case 0x24: ok = run.push(std::int32_t(vm.stack.size())); break;
        case 0x25:
        case 0x26: {
            if (!(ok = run.need(1)))
                break;
            std::uint32_t k = std::uint32_t(run.pop());
            if (k == 0 || k > vm.stack.size()) {
                ok = run.fail_stack();
                break;
            }
            // Positions count from 1 at the top, after k itself is popped. With 10 20 30 and k =
            // 3, 0x25 gives 10 20 30 10 and 0x26 gives 20 30 10. A negative k turns into a huge
            // unsigned number and has already been refused as a stack error.
            std::size_t at = vm.stack.size() - k;
            std::int32_t value = vm.stack[at];
            if (opcode == 0x26) {
                // Moving a value up from deep in the stack shifts every value
                // above it; those count like instructions.
                vm.stack.erase(vm.stack.begin() + std::ptrdiff_t(at));
                vm.stack.push_back(value);
                run.charge(k);
            } else {
                ok = run.push(value);
            }
            break;
        }
        case 0x27: ok = hint::op_alignpts(run); break;
        case 0x28: break;
        case 0x29: ok = hint::op_utp(run); break;
        case 0x2A: {
            if (!(ok = run.need(2)))
                break;
            // The function number is on top, with the repetition count below it.
            std::uint32_t f = std::uint32_t(run.pop());
            std::int32_t count = run.pop();
            ok = call_function(run, f, count);
            break;
        }
        case 0x2B:
            if ((ok = run.need(1)))
                ok = call_function(run, std::uint32_t(run.pop()), 1);
            break;
        case 0x2C: {
            if (!(ok = run.need(1)))
                break;
            std::uint32_t f = std::uint32_t(run.pop());
            // The definition is recorded while the surrounding program runs; its body is not
            // executed now, only scanned for the matching ENDF.
            FunctionExtent extent = find_function_end(code, next);
            run.charge(extent.body_end - next);
            // The bytes are copied, so the function stays callable after the program that defined
            // it is gone. A number outside the table stores nothing, but the body is still
            // skipped. A redefinition replaces the slot, and a call in progress keeps the old body
            // through its own reference.
            if (f < vm.function_defs.size())
                vm.function_defs[f] = std::make_shared<const std::vector<std::uint8_t>>(
                    code.begin() + std::ptrdiff_t(next), code.begin() + std::ptrdiff_t(extent.body_end));
            // Without an ENDF the rest of the code is taken as the body, so nothing is left to run
            // and the program ends successfully.
            if (!extent.closed)
                return true;
            next = extent.body_end + 1;
            break;
        }
        // Stored bodies exclude their closing ENDF and end by running out of code. An ENDF that is
        // reached ends the current stretch in the same way.
        case 0x2D: return true;
        case 0x2E:
        case 0x2F: ok = hint::op_mdap(run, opcode & 1); break;
        case 0x30:
        case 0x31: ok = hint::op_iup(run, opcode & 1); break;
        case 0x32:
        case 0x33: ok = hint::op_shp(run, opcode & 1); break;
        case 0x34:
        case 0x35: ok = hint::op_shc(run, opcode & 1); break;
        case 0x36:
        case 0x37: ok = hint::op_shz(run, opcode & 1); break;
        case 0x38: ok = hint::op_shpix(run); break;
        case 0x39: ok = hint::op_ip(run); break;
        case 0x3A:
        case 0x3B: ok = hint::op_msirp(run, opcode & 1); break;
        case 0x3C: ok = hint::op_alignrp(run); break;
        case 0x3E:
        case 0x3F: ok = hint::op_miap(run, opcode & 1); break;
        case 0x40:
        case 0x41: {
            // The count byte and then the data must lie inside the code before subspan may be
            // called. Because next is below size here, it is at most size after the increment, and
            // size - next cannot wrap. With 0x41 and a count of 3, six data bytes follow and next
            // ends 8 bytes after the opcode, which must agree with instruction_length.
            if (next >= size)
                return run.fail(HintError{InvalidInstruction{opcode}});
            std::size_t count = code[next];
            std::size_t width = opcode == 0x40 ? 1 : 2;
            ++next;
            if (count * width > size - next)
                return run.fail(HintError{InvalidInstruction{opcode}});
            ok = push_inline(run, code.subspan(next, count * width), width);
            next += count * width;
            break;
        }
        case 0x42:
        case 0x44: {
            if (!(ok = run.need(2)))
                break;
            std::int32_t value = run.pop();
            std::uint32_t index = std::uint32_t(run.pop());
            std::vector<std::int32_t>& target = opcode == 0x42 ? vm.storage : vm.cvt;
            // The value is on top and the index below. A write outside the array is dropped
            // without an error, and a read outside it gives 0, so neither stops the program.
            if (index < target.size())
                target[index] = value;
            break;
        }
        case 0x70: {
            if (!(ok = run.need(2)))
                break;
            std::int32_t value = run.pop();
            std::uint32_t index = std::uint32_t(run.pop());
            // Stores the value after run.scale, whereas 0x44 writes its operand to the same array
            // unchanged.
            if (index < vm.cvt.size())
                vm.cvt[index] = run.scale(value);
            break;
        }
        case 0x43:
        case 0x45: {
            if (!(ok = run.need(1)))
                break;
            // The index is replaced in place by the value read, so this cannot overflow the stack.
            std::uint32_t index = std::uint32_t(vm.stack.back());
            const std::vector<std::int32_t>& source = opcode == 0x43 ? vm.storage : vm.cvt;
            vm.stack.back() = index < source.size() ? source[index] : 0;
            break;
        }
        case 0x46:
        case 0x47: ok = op_gc(run, opcode & 1); break;
        case 0x48: ok = hint::op_scfs(run); break;
        case 0x49:
        case 0x4A: ok = op_md(run, opcode == 0x4A); break;
        case 0x4B:
        case 0x4C: ok = run.push(vm.ppem); break;
        case 0x4D: gs.auto_flip = true; break;
        case 0x4E: gs.auto_flip = false; break;
        case 0x4F:
        case 0x7E:
        case 0x7F:
            // The operand is discarded without effect, which keeps the stack balanced for the code
            // that follows.
            if ((ok = run.need(1)))
                run.pop();
            break;
        case 0x50: ok = binary(run, [](std::int32_t a, std::int32_t b) { return std::int32_t(a < b); }); break;
        case 0x51: ok = binary(run, [](std::int32_t a, std::int32_t b) { return std::int32_t(a <= b); }); break;
        case 0x52: ok = binary(run, [](std::int32_t a, std::int32_t b) { return std::int32_t(a > b); }); break;
        case 0x53: ok = binary(run, [](std::int32_t a, std::int32_t b) { return std::int32_t(a >= b); }); break;
        case 0x54: ok = binary(run, [](std::int32_t a, std::int32_t b) { return std::int32_t(a == b); }); break;
        case 0x55: ok = binary(run, [](std::int32_t a, std::int32_t b) { return std::int32_t(a != b); }); break;
        case 0x56:
        case 0x57: {
            bool odd = opcode == 0x56;
            ok = unary(run, [&](std::int32_t v) {
                // Bit 64 is the lowest whole-pixel bit of a value in 64ths. Adding 32 first picks
                // the nearest pixel even when the current rounding leaves a fraction: 100 becomes
                // 132, where the bit is clear, so pixel 2 is even; 64 becomes 96, where it is set,
                // so pixel 1 is odd.
                std::int32_t r = wrap_add(run.round(v), 32);
                return std::int32_t(((r & 64) != 0) == odd);
            });
            break;
        }
        case 0x58: {
            if (!(ok = run.need(1)))
                break;
            // A true condition simply runs on into the branch. No record of open conditionals is
            // kept: a later ELSE finds its own end by scanning, and an EIF that is reached does
            // nothing.
            if (run.pop() != 0)
                break;
            // A false condition continues after the ELSE of the same level, or after the EIF if
            // there is none.
            auto end = skip_conditional(code, next);
            if (!end)
                return run.fail(HintError{InvalidInstruction{op_if}});
            run.charge(*end - next);
            next = *end;
            break;
        }
        case 0x59: break;
        case 0x5A:
            ok = binary(run, [](std::int32_t a, std::int32_t b) { return std::int32_t(a != 0 && b != 0); });
            break;
        case 0x5B:
            ok = binary(run, [](std::int32_t a, std::int32_t b) { return std::int32_t(a != 0 || b != 0); });
            break;
        case 0x5C: ok = unary(run, [](std::int32_t v) { return std::int32_t(v == 0); }); break;
        case 0x5D: ok = hint::op_deltap(run, 0); break;
        case 0x71: ok = hint::op_deltap(run, 16); break;
        case 0x72: ok = hint::op_deltap(run, 32); break;
        case 0x5E:
            if ((ok = run.need(1)))
                gs.delta_base = std::uint16_t(run.pop());
            break;
        case 0x5F:
            if ((ok = run.need(1))) {
                std::int32_t v = run.pop();
                // A shift outside 0 to 6 is consumed but leaves the previous one in force.
                if (v >= 0 && v <= 6)
                    gs.delta_shift = std::uint16_t(v);
            }
            break;
        case 0x60: ok = binary(run, wrap_add); break;
        case 0x61: ok = binary(run, wrap_sub); break;
        case 0x62:
            // The operands are in 64ths, so the dividend is scaled up by 64 first: 64 / 128,
            // meaning 1.0 / 2.0, is 4096 / 128 = 32, or 0.5. The scaled value needs 64 bits, and
            // only the low 32 bits of the quotient are kept.
            ok = binary(run, [](std::int32_t a, std::int32_t b) {
                return std::int32_t(std::uint32_t(std::uint64_t(hint::div_trunc(std::int64_t(a) * 64, b))));
            });
            break;
        case 0x63:
            // The product carries the factor 64 twice, and the shift removes one: 96 * 128 = 12288
            // becomes 192, which is 1.5 * 2.0 = 3.0.
            ok = binary(run, [](std::int32_t a, std::int32_t b) {
                return std::int32_t(std::uint32_t(std::uint64_t((std::int64_t(a) * b) >> 6)));
            });
            break;
        case 0x64: ok = unary(run, [](std::int32_t v) { return v < 0 ? wrap_neg(v) : v; }); break;
        case 0x65: ok = unary(run, wrap_neg); break;
        // Clearing the low six bits rounds down to a whole pixel, also below zero: 100 gives 64
        // and -1 gives -64.
        case 0x66: ok = unary(run, [](std::int32_t v) { return std::int32_t(std::uint32_t(v) & ~63u); }); break;
        case 0x67:
            // Adding 63 before clearing the bits rounds up: 65 gives 128, while 64 stays 64. The
            // sum is unsigned, so values near the upper limit wrap without undefined behaviour.
            ok = unary(run, [](std::int32_t v) { return std::int32_t((std::uint32_t(v) + 63u) & ~63u); });
            break;
        case 0x68:
        case 0x69:
        case 0x6A:
        // The four opcodes differ in the standard by a distance type, which makes no difference
        // here.
        case 0x6B: ok = unary(run, [&](std::int32_t v) { return run.round(v); }); break;
        case 0x6C:
        case 0x6D:
        case 0x6E:
        // The value stays as it is, but an empty stack is still an error.
        case 0x6F: ok = run.need(1); break;
        case 0x73: ok = op_deltac(run, 0); break;
        case 0x74: ok = op_deltac(run, 16); break;
        case 0x75: ok = op_deltac(run, 32); break;
        case 0x76:
        case 0x77:
            if ((ok = run.need(1))) {
                gs.super_round_selector = run.pop();
                gs.round_state = opcode == 0x76 ? round_super : round_super_45;
            }
            break;
        case 0x80: ok = hint::op_flippt(run); break;
        case 0x81: ok = hint::op_fliprg(run, true); break;
        case 0x82: ok = hint::op_fliprg(run, false); break;
        case 0x83:
        case 0x84:
        case 0x8F:
        case 0x90:
        case 0x91: break;
        case 0x85:
            if ((ok = run.need(1)))
                gs.scan_control = run.pop() != 0;
            break;
        case 0x86:
        case 0x87: ok = op_sdpvtl(run, opcode & 1); break;
        case 0x88: ok = unary(run, getinfo); break;
        case 0x89: {
            if (!(ok = run.need(1)))
                break;
            run.pop();  // no instruction is ever defined
            // The body is skipped with its ENDF and not kept. Unlike an unclosed function
            // definition, an unclosed one here is an error.
            auto end = skip_instruction_definition(code, next);
            if (!end)
                return run.fail(HintError{InvalidInstruction{op_idef}});
            run.charge(*end - next);
            next = *end;
            break;
        }
        case 0x8A:
            if ((ok = run.need(3))) {
                // Rotates the three topmost values so that the deepest comes to the top: 1 2 3,
                // with 3 on top, becomes 2 3 1.
                std::size_t top = vm.stack.size() - 1;
                std::int32_t third = vm.stack[top - 2];
                vm.stack[top - 2] = vm.stack[top - 1];
                vm.stack[top - 1] = vm.stack[top];
                vm.stack[top] = third;
            }
            break;
        case 0x8B: ok = binary(run, [](std::int32_t a, std::int32_t b) { return a > b ? a : b; }); break;
        case 0x8C: ok = binary(run, [](std::int32_t a, std::int32_t b) { return a < b ? a : b; }); break;
        case 0x8D:
            if ((ok = run.need(1)))
                gs.scan_type = std::uint16_t(run.pop());
            break;
        case 0x8E: {
            if (!(ok = run.need(2)))
                break;
            std::int32_t selector = run.pop();
            std::int32_t value = run.pop();
            // Selector 1 controls bit 0 and selector 2 bit 1; a nonzero value sets the bit and
            // zero clears it. Other selectors are consumed without effect.
            if (selector == 1 || selector == 2) {
                std::uint8_t bit = std::uint8_t(1u << (selector - 1));
                gs.instruct_control = value != 0 ? std::uint8_t(gs.instruct_control | bit)
                                                 : std::uint8_t(gs.instruct_control & ~bit);
            }
            break;
        }
        case 0x92: ok = run.push(17); break;
        default:
            if (opcode >= 0xB0 && opcode <= 0xBF) {
                // The opcode itself holds the count, less one, in its low three bits. 0xB9
                // therefore pushes two words and has four data bytes after it.
                std::size_t width = opcode < 0xB8 ? 1 : 2;
                std::size_t count = std::size_t(opcode & 7) + 1;
                if (count * width > size - next)
                    return run.fail(HintError{InvalidInstruction{opcode}});
                ok = push_inline(run, code.subspan(next, count * width), width);
                next += count * width;
            } else if (opcode >= 0xE0) {
                // This range has to be tested before the one from 0xC0, whose condition also holds
                // for these opcodes.
                ok = hint::op_mirp(run, opcode);
            } else if (opcode >= 0xC0) {
                ok = hint::op_mdrp(run, opcode);
            } else {
                // 0x7B and 0x93 to 0xAF
                return run.fail(HintError{InvalidInstruction{opcode}});
            }
            break;
        }
        if (!ok)
            return false;
        pc = next;
    }
    return true;
}

}  // namespace

// Pushes inline data in code order, so the last value ends on top. Bytes are unsigned and words
// are big-endian and signed: the byte FE pushes 254, the word FF FE pushes -2. A failure midway
// leaves the values already pushed on the stack.
bool push_inline(hint::HintRun& run, std::span<const std::uint8_t> data, std::size_t width) {
    if (width == 1) {
        for (std::uint8_t byte : data)
            if (!run.push(byte))
                return false;
        return true;
    }
    for (std::size_t i = 0; i + 1 < data.size(); i += 2)
        if (!run.push(std::int16_t(std::uint16_t(data[i] << 8 | data[i + 1]))))
            return false;
    return true;
}

// The size of the instruction at pc, including its inline data; pc must lie inside the code. The
// scanners below step by it, so that a data byte equal to 0x59 or 0x2D is not mistaken for an EIF
// or ENDF. The result can reach past the end of truncated code, where their loop condition stops
// them.
std::size_t instruction_length(std::span<const std::uint8_t> code, std::size_t pc) {
    const std::uint8_t opcode = code[pc];
    if (opcode == 0x40 || opcode == 0x41) {
        // A count byte past the end still steps over two bytes, which ends
        // any scan.
        if (pc + 1 >= code.size())
            return 2;
        return 2 + std::size_t(code[pc + 1]) * (opcode == 0x40 ? 1 : 2);
    }
    // 0xB2 carries three bytes and is 4 long; 0xB9 carries two words and is 5 long.
    if (opcode >= 0xB0 && opcode <= 0xB7)
        return 1 + std::size_t(opcode - 0xB0 + 1);
    if (opcode >= 0xB8 && opcode <= 0xBF)
        return 1 + 2 * std::size_t(opcode - 0xB8 + 1);
    return 1;
}

// Expects pc just after an IF, which is the level depth starts with. In 58 58 1B 59 1B 59, scanned
// from 1, the ELSE at 2 belongs to the inner IF and is passed over, the EIF at 3 closes that IF,
// and the ELSE at 4 gives the result 5. None means that the code ran out first.
std::optional<std::size_t> skip_conditional(std::span<const std::uint8_t> code, std::size_t pc) {
    unsigned depth = 1;
    while (pc < code.size()) {
        const std::uint8_t opcode = code[pc];
        if (opcode == op_if) {
            ++depth;
        } else if (opcode == op_eif) {
            if (--depth == 0)
                return pc + 1;
        } else if (opcode == op_else && depth == 1) {
            return pc + 1;
        }
        pc += instruction_length(code, pc);
    }
    return std::nullopt;
}

// Expects pc just after an ELSE. Further ELSE opcodes are ignored at every level, since only the
// EIF that balances the count can end the branch.
std::optional<std::size_t> skip_else(std::span<const std::uint8_t> code, std::size_t pc) {
    unsigned depth = 1;
    while (pc < code.size()) {
        const std::uint8_t opcode = code[pc];
        if (opcode == op_if)
            ++depth;
        else if (opcode == op_eif && --depth == 0)
            return pc + 1;
        pc += instruction_length(code, pc);
    }
    return std::nullopt;
}

// Expects pc just after an FDEF. The end returned is the position of the ENDF itself, so the
// caller can cut the body before it and resume one byte later. Nested definitions are counted, and
// their ENDF stays in the body.
FunctionExtent find_function_end(std::span<const std::uint8_t> code, std::size_t pc) {
    unsigned depth = 1;
    while (pc < code.size()) {
        const std::uint8_t opcode = code[pc];
        if (opcode == op_fdef)
            ++depth;
        else if (opcode == op_endf && --depth == 0)
            return FunctionExtent{pc, true};
        pc += instruction_length(code, pc);
    }
    return FunctionExtent{code.size(), false};
}

// Counts both kinds of definition, because each is closed by an ENDF. The result lies past that
// ENDF, unlike the one of find_function_end.
std::optional<std::size_t> skip_instruction_definition(std::span<const std::uint8_t> code, std::size_t pc) {
    unsigned depth = 1;
    while (pc < code.size()) {
        const std::uint8_t opcode = code[pc];
        if (opcode == op_fdef || opcode == op_idef)
            ++depth;
        else if (opcode == op_endf && --depth == 0)
            return pc + 1;
        pc += instruction_length(code, pc);
    }
    return std::nullopt;
}

// Runs a program on the vm as the caller left it. Nothing is reset first, including the
// instruction count, and nothing is rolled back on failure: stack, storage and control values keep
// the changes made before the error.
core::Result<void, HintError> hint_vm_execute(HintVm& vm, std::span<const std::uint8_t> program) {
    HintRun run{vm, std::nullopt};
    if (execute(run, program))
        return {};
    // Reading the optional relies on each false return in this interpreter having recorded an
    // error, which a new instruction must do too.
    return *run.error;
}

}  // namespace zarn::font
