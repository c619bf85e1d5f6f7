/*
 * Runs Type 2 glyph programs to get a glyph's advance, or its outline with stem hints and bounding
 * box. Each query builds a fresh Type2Machine from the glyph's Private record and passes it to
 * run_type2_charstring, which pushes numbers on the operand stack and lets operators consume them.
 * Subroutines recurse on the same machine, so stack, current point, width and step count carry
 * across calls. Pen adds points to the current contour, which joins the finished ones at the next
 * moveto or endchar.
 */
#include "font/src/cff/type2_charstring.h"

#include "font/src/types/saturating_cast.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zarn::font {
namespace {

enum : std::uint8_t {
    op_hstem = 1,
    op_vstem = 3,
    op_vmoveto = 4,
    op_rlineto = 5,
    op_hlineto = 6,
    op_vlineto = 7,
    op_rrcurveto = 8,
    op_callsubr = 10,
    op_return = 11,
    op_escape = 12,
    op_endchar = 14,
    op_hstemhm = 18,
    op_hintmask = 19,
    op_cntrmask = 20,
    op_rmoveto = 21,
    op_hmoveto = 22,
    op_vstemhm = 23,
    op_rcurveline = 24,
    op_rlinecurve = 25,
    op_vvcurveto = 26,
    op_hhcurveto = 27,
    op_shortint = 28,
    op_callgsubr = 29,
    op_vhcurveto = 30,
    op_hvcurveto = 31,
};

// Second bytes, read after op_escape. As first bytes these values would be numbers, so they are
// matched only in flex_operator.
enum : std::uint8_t {
    op_hflex = 34,
    op_flex = 35,
    op_hflex1 = 36,
    op_flex1 = 37,
};

// The number added to a subroutine operand, by the size of its list.
std::int64_t subr_bias(std::size_t count) {
    if (count < 1240)
        return 107;
    if (count < 33900)
        return 1131;
    return 32768;
}

// Path drawing on the machine's current point and contour.
struct Pen {
    Type2Machine& m;

    void line(double dx, double dy) {
        m.x += dx;
        m.y += dy;
        m.current.push_back({m.x, m.y, true});
    }
    // Each delta counts from the point before it, not from the start. From (0, 0), deltas (10, 0),
    // (5, 5), (0, 10) give off-curve controls (10, 0) and (15, 5) and the end (15, 15).
    void curve(double dxa, double dya, double dxb, double dyb, double dxc, double dyc) {
        double x1 = m.x + dxa;
        double y1 = m.y + dya;
        double x2 = x1 + dxb;
        double y2 = y1 + dyb;
        m.x = x2 + dxc;
        m.y = y2 + dyc;
        m.current.push_back({x1, y1, false});
        m.current.push_back({x2, y2, false});
        m.current.push_back({m.x, m.y, true});
    }
    void close_contour() {
        if (!m.current.empty()) {
            m.contours.push_back(std::move(m.current));
            // A moved-from vector has no guaranteed contents; the clear makes the next contour
            // start empty.
            m.current.clear();
        }
    }
    void move(double dx, double dy) {
        // The old contour has to be stored before the new start point is pushed, or the two would
        // merge.
        close_contour();
        m.x += dx;
        m.y += dy;
        m.current.push_back({m.x, m.y, true});
    }
};

// The width rule: when the operator is the first to decide the width and
// has the extra operand, the first operand is the width (plus the nominal
// width). Gives the index of the operator's own first operand.
std::size_t take_width(Type2Machine& m, bool has_extra) {
    // Callers set width_parsed after this call, or the width would be read as an ordinary operand.
    // With nominal width 500, operands -20 100 0 of a first rmoveto give width 480 and index 1.
    if (m.width_parsed || !has_extra)
        return 0;
    m.width = m.stack[0] + m.nominal_width;
    return 1;
}

// Stems from the operands from `first` on, in (delta, width) pairs, the
// first edge `edge` + delta.
void add_stems(Type2Machine& m, std::vector<StemHint>& stems, std::size_t first, double edge) {
    const std::vector<double>& s = m.stack;
    for (std::size_t i = first; i + 1 < s.size(); i += 2) {
        // Operands 10 20 30 5 from edge 0 give stems at 10 with width 20 and at 60 with width 5,
        // as each delta counts from the far edge of the stem before.
        edge += s[i];
        stems.push_back({edge, s[i + 1]});
        edge += s[i + 1];
    }
    m.hint_count += std::uint32_t((s.size() - first) / 2);
}

void vv_hh_curves(Type2Machine& m, bool vertical) {
    const std::vector<double>& s = m.stack;
    std::size_t n = s.size();
    std::size_t i = 0;
    Pen pen{m};
    // Five operands are one curve with the extra one in front; nine are that curve and one more. A
    // last group of fewer than four is dropped.
    if (n % 4 != 0) {
        if (n < 5)
            return;
        // The odd first operand moves the start across the curves' axis.
        if (vertical)
            pen.curve(s[0], s[1], s[2], s[3], 0, s[4]);
        else
            pen.curve(s[1], s[0], s[2], s[3], s[4], 0);
        i = 5;
    }
    for (; i + 4 <= n; i += 4) {
        if (vertical)
            pen.curve(0, s[i], s[i + 1], s[i + 2], 0, s[i + 3]);
        else
            pen.curve(s[i], 0, s[i + 1], s[i + 2], s[i + 3], 0);
    }
}

void alternating_curves(Type2Machine& m, bool vertical) {
    const std::vector<double>& s = m.stack;
    std::size_t n = s.size();
    Pen pen{m};
    for (std::size_t i = 0; i + 4 <= n; i += 4) {
        // Only the last curve can have a fifth operand, the end delta on the axis that is
        // otherwise zero. With nine operands, i = 4 leaves five, so s[8] is used.
        double last = n - i == 5 ? s[i + 4] : 0;
        if (vertical)
            pen.curve(0, s[i], s[i + 1], s[i + 2], s[i + 3], last);
        else
            pen.curve(s[i], 0, s[i + 1], s[i + 2], last, s[i + 3]);
        vertical = !vertical;
    }
}

void flex_operator(Type2Machine& m, std::uint8_t op) {
    const std::vector<double>& s = m.stack;
    std::size_t n = s.size();
    Pen pen{m};
    switch (op) {
    case op_flex:
        if (n >= 13) {
            pen.curve(s[0], s[1], s[2], s[3], s[4], s[5]);
            pen.curve(s[6], s[7], s[8], s[9], s[10], s[11]);
        }
        break;
    case op_hflex:
        if (n >= 7) {
            pen.curve(s[0], 0, s[1], s[2], s[3], 0);
            pen.curve(s[4], 0, s[5], -s[2], s[6], 0);
        }
        break;
    case op_hflex1:
        if (n >= 9) {
            double start_y = m.y;
            pen.curve(s[0], s[1], s[2], s[3], s[4], 0);
            // The last delta brings the end back to the starting height.
            pen.curve(s[5], 0, s[6], s[7], s[8], start_y - (m.y + s[7]));
        }
        break;
    case op_flex1:
        if (n >= 11) {
            // The sums of the first five deltas pick the main direction. s[10] is the last step
            // along it, and the other axis returns to its start: sums of 100 and 4 end with s[10]
            // in x and -4 in y.
            double dx = s[0] + s[2] + s[4] + s[6] + s[8];
            double dy = s[1] + s[3] + s[5] + s[7] + s[9];
            pen.curve(s[0], s[1], s[2], s[3], s[4], s[5]);
            if (std::abs(dx) > std::abs(dy))
                pen.curve(s[6], s[7], s[8], s[9], s[10], -dy);
            else
                pen.curve(s[6], s[7], s[8], s[9], -dx, s[10]);
        }
        break;
    default:
        break;
    }
}

}  // namespace

Type2Machine::Type2Machine(const CffFont& font_, const CffPrivateDict& private_dict)
    : font(font_), global_subrs(font_.global_subrs), local_subrs(private_dict.local_subrs),
      width(private_dict.default_width_x), nominal_width(private_dict.nominal_width_x) {
    stack.reserve(48);
}

bool run_type2_charstring(Type2Machine& m, std::span<const std::uint8_t> program, int depth) {
    if (depth > type2_max_depth)
        return false;
    const std::uint8_t* p = program.data();
    const std::uint8_t* const end = p + program.size();
    std::vector<double>& s = m.stack;
    Pen pen{m};
    while (p < end) {
        // The count lives in the machine, so it spans nested calls and stops call trees that stay
        // within the depth limit but keep branching. A step pushes at most one operand, so it
        // bounds the stack too.
        if (++m.steps > type2_max_steps)
            return false;
        std::uint8_t b0 = *p++;

        // Numbers.
        if (b0 >= 32) {
            if (b0 <= 246) {
                // One byte covers -107 to 107; byte 139 is 0.
                s.push_back(int(b0) - 139);
            } else if (b0 <= 254) {
                if (p >= end)
                    continue;  // cut off: nothing pushed, reading goes on
                int b1 = *p++;
                // Two bytes carry on from there: 247 0 is 108, 250 255 is 1131, 251 0 is -108 and
                // 254 255 is -1131.
                s.push_back(b0 <= 250 ? (int(b0) - 247) * 256 + b1 + 108 : -(int(b0) - 251) * 256 - b1 - 108);
            } else {
                if (end - p < 4)
                    continue;
                std::uint32_t raw = std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 |
                                    std::uint32_t(p[2]) << 8 | p[3];
                p += 4;
                // 16.16 fixed point, made signed before the division so that negative values
                // survive; bytes 00 01 80 00 are 1.5.
                s.push_back(std::int32_t(raw) / 65536.0);
            }
            continue;
        }
        if (b0 == op_shortint) {
            if (end - p < 2)
                continue;
            s.push_back(std::int16_t(p[0] << 8 | p[1]));
            p += 2;
            continue;
        }

        // Operators.
        const std::size_t n = s.size();
        // Cases that break have the stack cleared after the switch; those that continue leave it
        // for the next operator.
        switch (b0) {
        case op_hstem:
        case op_hstemhm:
        case op_vstem:
        case op_vstemhm: {
            // Stems come in pairs, so an odd count shows a width operand in front. With no
            // operands the width stays undecided.
            std::size_t first = take_width(m, n % 2 == 1);
            if (n > 0)
                m.width_parsed = true;
            bool horizontal = b0 == op_hstem || b0 == op_hstemhm;
            add_stems(m, horizontal ? m.hstems : m.vstems, first, 0);
            break;
        }
        case op_hintmask:
        case op_cntrmask: {
            std::size_t first = take_width(m, n % 2 == 1);
            if (n > 0)
                m.width_parsed = true;
            double edge = m.vstems.empty() ? 0 : m.vstems.back().position + m.vstems.back().width;
            add_stems(m, m.vstems, first, edge);
            // Operands left before a mask are vertical stems and lengthen it, so they are added
            // first. Nine hints take two bytes, which are skipped so that they are not run as
            // operators.
            std::size_t mask_bytes = std::max<std::size_t>(1, (std::size_t(m.hint_count) + 7) / 8);
            p += std::min<std::size_t>(mask_bytes, std::size_t(end - p));
            break;
        }
        case op_rmoveto: {
            if (n < 2)
                return false;
            // A moveto takes a fixed number of operands, so a surplus, not parity, shows the
            // width.
            std::size_t i = take_width(m, n > 2);
            m.width_parsed = true;
            pen.move(s[i], s[i + 1]);
            break;
        }
        case op_hmoveto:
        case op_vmoveto: {
            if (n < 1)
                return false;
            std::size_t i = take_width(m, n > 1);
            m.width_parsed = true;
            if (b0 == op_hmoveto)
                pen.move(s[i], 0);
            else
                pen.move(0, s[i]);
            break;
        }
        case op_rlineto:
            for (std::size_t i = 0; i + 2 <= n; i += 2)
                pen.line(s[i], s[i + 1]);
            break;
        case op_hlineto:
        case op_vlineto: {
            bool horizontal = b0 == op_hlineto;
            for (std::size_t i = 0; i < n; ++i, horizontal = !horizontal) {
                if (horizontal)
                    pen.line(s[i], 0);
                else
                    pen.line(0, s[i]);
            }
            break;
        }
        case op_rrcurveto:
            for (std::size_t i = 0; i + 6 <= n; i += 6)
                pen.curve(s[i], s[i + 1], s[i + 2], s[i + 3], s[i + 4], s[i + 5]);
            break;
        case op_rcurveline: {
            if (n < 8)
                break;
            std::size_t i = 0;
            // Stops while two operands remain for the line: with 14 operands, curves start at 0
            // and 6 and the line at 12.
            for (; i + 8 <= n; i += 6)
                pen.curve(s[i], s[i + 1], s[i + 2], s[i + 3], s[i + 4], s[i + 5]);
            pen.line(s[i], s[i + 1]);
            break;
        }
        case op_rlinecurve: {
            if (n < 8)
                break;
            std::size_t i = 0;
            for (; n - i >= 8; i += 2)
                pen.line(s[i], s[i + 1]);
            pen.curve(s[i], s[i + 1], s[i + 2], s[i + 3], s[i + 4], s[i + 5]);
            break;
        }
        case op_vvcurveto:
        case op_hhcurveto:
            vv_hh_curves(m, b0 == op_vvcurveto);
            break;
        case op_vhcurveto:
        case op_hvcurveto:
            alternating_curves(m, b0 == op_vhcurveto);
            break;
        case op_escape: {
            if (p >= end)
                return false;
            flex_operator(m, *p++);
            break;
        }
        case op_callsubr:
        case op_callgsubr: {
            if (n == 0)
                continue;
            std::int64_t number = saturating_cast<std::int32_t>(s.back());
            s.pop_back();
            std::span<const CffRange> subrs = b0 == op_callsubr ? m.local_subrs : m.global_subrs;
            // With 200 subroutines the bias is 107, so operand -107 calls the first and 92 the
            // last. A number outside the list skips the call, its operand already popped.
            std::int64_t index = number + subr_bias(subrs.size());
            if (index < 0 || index >= std::int64_t(subrs.size()))
                continue;
            if (!run_type2_charstring(m, m.font.program(subrs[std::size_t(index)]), depth + 1))
                return false;
            // An endchar inside a subroutine ends the whole glyph, so each calling level returns
            // too.
            if (m.ended || (m.width_only && m.width_parsed))
                return true;
            continue;  // the rest of the stack stays for the caller
        }
        case op_return:
            return true;
        case op_endchar: {
            take_width(m, n % 2 == 1);
            if (n > 0)
                m.width_parsed = true;
            pen.close_contour();
            s.clear();
            m.ended = true;
            return true;
        }
        default:
            continue;  // reserved: ignored, the stack stays
        }
        s.clear();
        if (m.width_only && m.width_parsed)
            return true;
    }
    return true;
}

const CffPrivateDict& cff_private_for_glyph(const CffFont& font, std::uint16_t glyph) {
    // Record 0 serves fonts without fd_select and glyphs beyond its end; an FD index past the last
    // record is clamped to the last. The list must not be empty, or size() - 1 would wrap.
    std::size_t fd = 0;
    if (font.fd_select && glyph < font.fd_select->size())
        fd = (*font.fd_select)[glyph];
    // parse_cff always gives at least one record.
    return font.private_dicts[std::min(fd, font.private_dicts.size() - 1)];
}

std::optional<std::uint16_t> cff_glyph_advance(const CffFont& font, std::uint16_t glyph) {
    if (glyph >= font.charstrings.size() || font.charstrings[glyph].length == 0 || font.private_dicts.empty())
        return std::nullopt;
    Type2Machine machine(font, cff_private_for_glyph(font, glyph));
    // The width is decided by the first stem, mask, moveto or endchar;
    // nothing after it can change it, so the run may stop there.
    machine.width_only = true;
    (void)run_type2_charstring(machine, font.program(font.charstrings[glyph]), 0);
    // A failed run is no error here: the width is then the default or the one already read.
    double width = std::round(machine.width);
    if (std::isnan(width) || width <= 0)
        return std::uint16_t(0);
    return width >= 65535 ? std::uint16_t(65535) : std::uint16_t(width);
}

std::optional<GlyphOutline> cff_glyph_outline(const CffFont& font, std::uint16_t glyph) {
    if (glyph >= font.charstrings.size() || font.charstrings[glyph].length == 0 || font.private_dicts.empty())
        return std::nullopt;
    Type2Machine machine(font, cff_private_for_glyph(font, glyph));
    if (!run_type2_charstring(machine, font.program(font.charstrings[glyph]), 0))
        return std::nullopt;
    if (machine.contours.empty())
        return std::nullopt;

    // The bounds take in off-curve points too, so the box can be larger than the curves. They are
    // computed before the contours are moved out.
    double x_min = std::numeric_limits<double>::infinity();
    double y_min = x_min;
    double x_max = -x_min;
    double y_max = -x_min;
    for (const auto& contour : machine.contours) {
        for (const OutlinePoint& point : contour) {
            x_min = std::min(x_min, point.x);
            y_min = std::min(y_min, point.y);
            x_max = std::max(x_max, point.x);
            y_max = std::max(y_max, point.y);
        }
    }
    GlyphOutline outline;
    outline.contours = std::move(machine.contours);
    outline.hstems = std::move(machine.hstems);
    outline.vstems = std::move(machine.vstems);
    outline.bbox = {saturating_cast<std::int16_t>(x_min), saturating_cast<std::int16_t>(y_min),
                    saturating_cast<std::int16_t>(x_max), saturating_cast<std::int16_t>(y_max)};
    return outline;
}

std::optional<GlyphOutline> cff_cid_glyph_outline(const CffFont& font, std::uint16_t cid) {
    if (font.is_cid && !font.cid_to_gid.empty()) {
        // A CID without a glyph in the map falls through and is tried as a glyph id.
        if (auto glyph = cff_gid_for_cid(font, cid))
            return cff_glyph_outline(font, *glyph);
    }
    return cff_glyph_outline(font, cid);
}

}  // namespace zarn::font
