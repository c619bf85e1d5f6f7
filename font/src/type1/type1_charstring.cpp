/*
 * Interprets one glyph program: numbers go on the operand stack, and operators use them to move
 * the current point and extend the contour in progress. All state lives in the machine, so
 * subroutines run by recursion on the same stacks, point and contour. The drawing helpers append
 * to `current`, and end_contour moves it to `contours` once it has two points or more. During
 * flex, moves only shift the point and the other-subroutine calls record it. A false result ends
 * every level of the run.
 */
#include "font/src/type1/type1_charstring.h"

#include "font/src/types/saturating_cast.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zarn::font {

namespace {

// Serves both as the tolerance for two points coinciding and as the bound below which a divisor
// counts as zero.
constexpr double epsilon = std::numeric_limits<double>::epsilon();  // 2^-52

// Ends the contour being drawn. A closing point that repeats the start is
// dropped (the contour closes implicitly); a lone point draws nothing.
void end_contour(Type1Machine& m) {
    auto& points = m.current;
    if (points.size() >= 2) {
        const OutlinePoint& first = points.front();
        const OutlinePoint& last = points.back();
        if (last.on_curve && std::fabs(last.x - first.x) <= epsilon && std::fabs(last.y - first.y) <= epsilon)
            points.pop_back();
    }
    // Tested again because the drop can leave one point: a move to (10, 10) and a line by (0, 0)
    // give two equal points, then one, and nothing is stored.
    if (points.size() >= 2) {
        m.contours.push_back(std::move(points));
        points = {};
        points.reserve(16);
    } else {
        points.clear();
    }
}

// A line or curve drawn with no moveto before it starts at the current
// point, as the drawing would.
void start_if_needed(Type1Machine& m) {
    if (m.current.empty())
        m.current.push_back({m.x, m.y, true});
}

void move_to(Type1Machine& m, double dx, double dy) {
    m.x += dx;
    m.y += dy;
    // Inside flex the moves only lead from one curve point to the next; ending the contour here
    // would split the outline at each of them.
    if (m.in_flex)
        return;
    end_contour(m);
    m.current.push_back({m.x, m.y, true});
}

void line_to(Type1Machine& m, double dx, double dy) {
    start_if_needed(m);
    m.x += dx;
    m.y += dy;
    m.current.push_back({m.x, m.y, true});
}

void curve_to(Type1Machine& m, double dx1, double dy1, double dx2, double dy2, double dx3, double dy3) {
    start_if_needed(m);
    // Each pair is relative to the point before it: from (100, 0) the operands 10 0 20 30 0 40
    // give controls (110, 0) and (130, 30) and the end (130, 70).
    const double x1 = m.x + dx1, y1 = m.y + dy1;
    const double x2 = x1 + dx2, y2 = y1 + dy2;
    m.x = x2 + dx3;
    m.y = y2 + dy3;
    m.current.push_back({x1, y1, false});
    m.current.push_back({x2, y2, false});
    m.current.push_back({m.x, m.y, true});
}

// Each (position, width) pair of the operands, from the bottom of the stack.
void add_stems(const Type1Stack& operands, std::size_t pairs, double origin, std::vector<StemHint>& stems) {
    // The caller guarantees two operands per pair. Positions are relative to the side-bearing
    // point: with an origin of 50, the operands 20 80 give a stem at 70 of width 80.
    for (std::size_t i = 0; i < pairs; ++i)
        stems.push_back({origin + operands.values[2 * i], operands.values[2 * i + 1]});
}

// The top operand is the routine's number, the next its argument count, and below lie the
// arguments. Values meant for the program go to `results`, where the pop operator fetches them.
void call_other_subr(Type1Machine& m) {
    auto& operands = m.operands;
    if (operands.size < 2) {
        operands.clear();
        return;
    }
    const std::int32_t number = saturating_cast<std::int32_t>(operands.top(0));
    const std::int32_t count = saturating_cast<std::int32_t>(operands.top(1));
    operands.size -= 2;
    // The count comes from the font, so it is held between 0 and what is there: with 3 operands
    // left, a count of 9 becomes 3 and -1 becomes 0.
    const std::size_t arguments = std::min(std::size_t(std::max(count, 0)), operands.size);
    switch (number) {
        case 1:  // flex start
            m.in_flex = true;
            m.flex_count = 0;
            return;
        case 2: {  // one flex point: the reference point, then the two curves
            const std::uint32_t at = m.flex_count;
            // Stops at the maximum, since a wrapped counter would come back to 1 to 6 and record
            // points again.
            if (m.flex_count < std::numeric_limits<std::uint32_t>::max())
                ++m.flex_count;
            // Call 0 is the reference point, which is not on the outline. Calls 1 to 6 are two
            // curves of two controls and an end point, so 3 and 6 are on-curve.
            if (at >= 1 && at <= 6) {
                start_if_needed(m);
                m.current.push_back({m.x, m.y, at == 3 || at == 6});
            }
            return;
        }
        case 0:  // flex end: two pops give the end point for setcurrentpoint
            operands.size -= arguments;
            // y goes first so that x is popped first and setcurrentpoint finds x below y.
            m.results.push(m.y);
            m.results.push(m.x);
            m.in_flex = false;
            m.flex_count = 0;
            return;
        default:
            // Hint replacement (3) and the rest: the arguments come back
            // through pop, first argument first. Replaced hints add to the
            // stems already declared.
            for (std::size_t i = 0; i < arguments; ++i)
                m.results.push(operands.values[operands.size - 1 - i]);
            operands.size -= arguments;
            return;
    }
}

}  // namespace

bool run_type1_charstring(Type1Machine& m, std::span<const std::uint8_t> program, std::uint32_t depth) {
    if (depth > limits::max_type1_subr_depth)
        return false;
    auto& operands = m.operands;
    const std::size_t size = program.size();
    std::size_t i = 0;
    while (i < size) {
        // Counted in the machine, not per call: the depth limit alone would still let subroutines
        // that call others several times multiply the work.
        if (++m.steps > limits::max_type1_steps)
            return false;
        const std::uint8_t b0 = program[i++];
        if (b0 >= 32) {
            double value;
            if (b0 <= 246) {
                // 32 to 246 stand for -107 to 107 in one byte; 139 is 0.
                value = int(b0) - 139;
            } else if (b0 <= 254) {
                if (i >= size)
                    return false;
                const int b1 = program[i++];
                // Two bytes reach from 108 (247, 0) to 1131 (250, 255), and from -108 (251, 0) to
                // -1131 (254, 255).
                value = b0 <= 250 ? (b0 - 247) * 256 + b1 + 108 : -(b0 - 251) * 256 - b1 - 108;
            } else {
                if (size - i < 4)
                    return false;
                // Big-endian two's complement, assembled unsigned so that no shift overflows a
                // signed value: FF FF FF FE is -2.
                value = std::int32_t(std::uint32_t(program[i]) << 24 | std::uint32_t(program[i + 1]) << 16 |
                                     std::uint32_t(program[i + 2]) << 8 | std::uint32_t(program[i + 3]));
                i += 4;
            }
            if (!operands.push(value))
                return false;
            continue;
        }
        // Operators compare this with what they need before calling top, which does not check its
        // index.
        const std::size_t n = operands.size;
        switch (b0) {
            case 13:  // hsbw: sbx wx
                if (n < 2)
                    return false;
                m.sbx = m.x = operands.top(1);
                m.sby = m.y = 0;
                m.width = operands.top(0);
                break;
            case 1:  // hstem
                add_stems(operands, n / 2, m.sby, m.hstems);
                break;
            case 3:  // vstem
                add_stems(operands, n / 2, m.sbx, m.vstems);
                break;
            case 21:  // rmoveto
                if (n < 2)
                    return false;
                move_to(m, operands.top(1), operands.top(0));
                break;
            case 22:  // hmoveto
                if (n < 1)
                    return false;
                move_to(m, operands.top(0), 0);
                break;
            case 4:  // vmoveto
                if (n < 1)
                    return false;
                move_to(m, 0, operands.top(0));
                break;
            case 5:  // rlineto
                if (n < 2)
                    return false;
                line_to(m, operands.top(1), operands.top(0));
                break;
            case 6:  // hlineto
                if (n < 1)
                    return false;
                line_to(m, operands.top(0), 0);
                break;
            case 7:  // vlineto
                if (n < 1)
                    return false;
                line_to(m, 0, operands.top(0));
                break;
            case 8:  // rrcurveto
                if (n < 6)
                    return false;
                curve_to(m, operands.top(5), operands.top(4), operands.top(3), operands.top(2), operands.top(1),
                         operands.top(0));
                break;
            case 30:  // vhcurveto: dy1 dx2 dy2 dx3
                if (n < 4)
                    return false;
                curve_to(m, 0, operands.top(3), operands.top(2), operands.top(1), operands.top(0), 0);
                break;
            case 31:  // hvcurveto: dx1 dx2 dy2 dy3
                if (n < 4)
                    return false;
                curve_to(m, operands.top(3), 0, operands.top(2), operands.top(1), 0, operands.top(0));
                break;
            case 9:  // closepath
                end_contour(m);
                break;
            case 10: {  // callsubr: the rest of the stack stays for the subroutine
                double number = 0;
                // Only the number is taken off, before the run, so that the subroutine sees its
                // arguments on top; an empty stack calls subroutine 0.
                if (n > 0)
                    number = operands.values[--operands.size];
                const std::int32_t index = saturating_cast<std::int32_t>(number);
                if (index < 0 || std::size_t(index) >= m.subrs.size())
                    continue;
                if (!run_type1_charstring(m, m.subrs[std::size_t(index)], depth + 1))
                    return false;
                // endchar or seac inside the subroutine ends the glyph, so the caller's remaining
                // bytes must not run.
                if (m.finished)
                    return true;
                continue;
            }
            case 11:  // return
                return true;
            case 14:  // endchar
                end_contour(m);
                m.finished = true;
                return true;
            case 12: {
                if (i >= size)
                    return false;
                const std::uint8_t b1 = program[i++];
                switch (b1) {
                    case 7:  // sbw: sbx sby wx wy
                        if (n < 4)
                            return false;
                        m.sbx = m.x = operands.top(3);
                        m.sby = m.y = operands.top(2);
                        m.width = operands.top(1);
                        break;
                    case 2:  // hstem3
                        if (n > 5)
                            add_stems(operands, 3, m.sby, m.hstems);
                        break;
                    case 1:  // vstem3
                        if (n > 5)
                            add_stems(operands, 3, m.sbx, m.vstems);
                        break;
                    case 6:  // seac: asb adx ady bchar achar
                        if (n > 4) {
                            m.accent.present = true;
                            m.accent.asb = operands.top(4);
                            m.accent.adx = operands.top(3);
                            m.accent.ady = operands.top(2);
                            // Clamped before narrowing: 300 becomes 255, where a plain conversion
                            // would wrap to 44.
                            m.accent.base_code = std::uint8_t(std::clamp(saturating_cast<int>(operands.top(1)), 0, 255));
                            m.accent.accent_code = std::uint8_t(std::clamp(saturating_cast<int>(operands.top(0)), 0, 255));
                        }
                        operands.clear();
                        end_contour(m);
                        m.finished = true;
                        return true;
                    case 12: {  // div: the quotient stays
                        if (n < 2)
                            return false;
                        const double divisor = operands.top(0);
                        const double dividend = operands.top(1);
                        operands.size -= 2;
                        // A divisor of zero gives 0 rather than infinity. The push cannot fail, as
                        // two operands were just removed. 7 2 leaves 3.5.
                        operands.push(std::fabs(divisor) <= epsilon ? 0 : dividend / divisor);
                        continue;
                    }
                    case 16:  // callothersubr: the operands left stay
                        call_other_subr(m);
                        continue;
                    case 17:  // pop
                        if (!operands.push(m.results.size > 0 ? m.results.values[--m.results.size] : 0))
                            return false;
                        continue;
                    case 33:  // setcurrentpoint
                        if (n < 2)
                            return false;
                        m.x = operands.top(1);
                        m.y = operands.top(0);
                        break;
                    default:  // dotsection and the operators without effect here
                        break;
                }
                break;
            }
            default:  // reserved codes: ignored, the stack stays
                continue;
        }
        // Operators that leave through break use up the whole stack; those whose operands or
        // result must survive continue past this line.
        operands.clear();
    }
    // Without endchar the contour is still kept, but `finished` stays false, so a calling program
    // goes on after a subroutine that ends here.
    end_contour(m);
    return true;
}

}  // namespace zarn::font
