// The instructions that move outline points or change their flags. All moves
// go through move_point, which applies the freedom and projection vectors,
// and all touches through touch_point.
#include "font/src/hinting/vm/hint_run.h"

#include <algorithm>

namespace zarn::font::hint {

namespace {

std::int32_t wrap32(std::int64_t value) { return std::int32_t(std::uint32_t(std::uint64_t(value))); }

std::int64_t magnitude(std::int64_t value) { return value < 0 ? -value : value; }

// `value`'s magnitude with the sign of `sign_of` (negative when it is).
std::int32_t with_sign_of(std::int32_t value, std::int32_t sign_of) {
    std::int32_t m = value < 0 ? wrap_neg(value) : value;
    return sign_of < 0 ? wrap_neg(m) : m;
}

// `from` moved by `distance` along the projection vector.
HintPoint along_projection(const HintRun& run, HintPoint from, std::int32_t distance) {
    const HintVector pv = run.vm.gs.projection_vector;
    return HintPoint{wrap_add(from.x, wrap32(std::int64_t(distance) * pv.x / 16384)),
                     wrap_add(from.y, wrap32(std::int64_t(distance) * pv.y / 16384))};
}

// Takes the loop count and resets it, as every looping instruction does.
std::int32_t take_loop(HintRun& run) {
    std::int32_t count = run.vm.gs.loop;
    run.vm.gs.loop = 1;
    return count;
}

// Pops a point number and checks it against the zone of `pointer`.
HintZone* pop_point(HintRun& run, std::size_t pointer, std::uint32_t& p) {
    if (!run.need(1))
        return nullptr;
    p = std::uint32_t(run.pop());
    HintZone* z = run.point_zone(pointer, p);
    if (!z)
        run.fail_reference();
    return z;
}

// The end of the relative moves (MDRP, MIRP, MSIRP): p goes to rp0's
// projection plus `distance` and becomes the new rp2.
void finish_relative_move(HintRun& run, HintZone& zone, std::uint32_t p, std::int32_t reference_position,
                          std::int32_t distance, bool set_rp0) {
    GraphicsState& gs = run.vm.gs;
    move_to(run, zone, p, wrap_add(reference_position, distance));
    touch_point(run, zone, p);
    gs.rp1 = gs.rp0;
    gs.rp2 = p;
    if (set_rp0)
        gs.rp0 = p;
}

std::int32_t apply_minimum_distance(const HintRun& run, std::int32_t distance, std::int32_t original) {
    std::int32_t minimum = run.vm.gs.minimum_distance;
    if (original >= 0)
        return std::max(distance, minimum);
    return std::min(distance, wrap_neg(minimum));
}

// Validates a reference point (rp0, rp1, rp2) in the zone of `pointer`.
HintZone* reference_zone(HintRun& run, std::size_t pointer, std::size_t point) {
    HintZone* z = point <= UINT32_MAX ? run.point_zone(pointer, std::uint32_t(point)) : nullptr;
    if (!z)
        run.fail_reference();
    return z;
}

// The reference point of SHP, SHC and SHZ and how far it has moved from
// where it was loaded.
struct ShiftReference {
    HintZone* zone = nullptr;
    std::int32_t displacement = 0;
};

ShiftReference shift_reference(HintRun& run, bool use_rp1) {
    const GraphicsState& gs = run.vm.gs;
    const std::size_t point = use_rp1 ? gs.rp1 : gs.rp2;
    HintZone* z = reference_zone(run, use_rp1 ? gs.zp0 : gs.zp1, point);
    if (!z)
        return {};
    return ShiftReference{z, wrap_sub(run.proj(*z, point), run.dual_proj(*z, point))};
}

// Sets p's displacement to the reference's: a point already moved is not
// shifted a second time.
void shift_point(HintRun& run, HintZone& zone, std::size_t p, std::int32_t displacement) {
    move_point(run, zone, p, wrap_sub(displacement, wrap_sub(run.proj(zone, p), run.dual_proj(zone, p))));
}

// IUP on one axis: the coordinate accessors of that axis.
struct Axis {
    bool x;
    std::int32_t get(const HintPoint& p) const { return x ? p.x : p.y; }
    void set(HintPoint& p, std::int32_t v) const { (x ? p.x : p.y) = v; }
    bool touched(const HintZone& z, std::size_t i) const { return x ? z.touched_x[i] : z.touched_y[i]; }
};

// Sets every point strictly between touched points a and b (in contour order
// from a, wrapping from `end` back to `start`) from the pair.
void interpolate_between(HintZone& z, Axis axis, std::size_t start, std::size_t end, std::size_t a,
                         std::size_t b) {
    std::size_t lo = a;
    std::size_t hi = b;
    if (axis.get(z.org[b]) < axis.get(z.org[a]))
        std::swap(lo, hi);
    const std::int64_t org_lo = axis.get(z.org[lo]);
    const std::int64_t org_hi = axis.get(z.org[hi]);
    const std::int64_t cur_lo = axis.get(z.cur[lo]);
    const std::int64_t cur_hi = axis.get(z.cur[hi]);
    for (std::size_t i = a == end ? start : a + 1; i != b; i = i == end ? start : i + 1) {
        const std::int64_t org = axis.get(z.org[i]);
        std::int64_t value;
        if (org <= org_lo)
            value = cur_lo + org - org_lo;
        else if (org >= org_hi)
            value = cur_hi + org - org_hi;
        else
            value = cur_lo + std::int64_t(__int128(org - org_lo) * (cur_hi - cur_lo) / (org_hi - org_lo));
        axis.set(z.cur[i], wrap32(value));
    }
}

void interpolate_contour(HintZone& z, Axis axis, std::size_t start, std::size_t end) {
    std::size_t first = start;
    while (first <= end && !axis.touched(z, first))
        ++first;
    if (first > end)
        return;
    std::size_t previous = first;
    for (std::size_t i = first + 1; i <= end; ++i) {
        if (!axis.touched(z, i))
            continue;
        interpolate_between(z, axis, start, end, previous, i);
        previous = i;
    }
    if (previous != first) {
        interpolate_between(z, axis, start, end, previous, first);
        return;
    }
    // One touched point: the whole contour follows it.
    const std::int32_t shift = wrap_sub(axis.get(z.cur[first]), axis.get(z.org[first]));
    for (std::size_t i = start; i <= end; ++i)
        if (i != first)
            axis.set(z.cur[i], wrap_add(axis.get(z.org[i]), shift));
}

}  // namespace

std::int64_t move_divisor(const GraphicsState& gs) {
    const std::int64_t dot = vector_dot(gs.projection_vector, gs.freedom_vector) / 16384;
    if (dot == 0)
        return 0;
    // A freedom vector within about 3.6 degrees of perpendicular to the
    // projection vector would multiply the move by 16 or more and fling the
    // point across the em: DejaVu Sans Mono Oblique moves the apex of 'A' along its
    // slanted stroke to fit a distance measured almost across it, and would
    // send it 50 pixels down at 36 ppem. Such a move goes along the freedom
    // vector by the distance itself.
    if (dot > -1024 && dot < 1024)
        return 16384;
    return dot;
}

void move_point(HintRun& run, HintZone& zone, std::size_t p, std::int32_t d) {
    const HintVector fv = run.vm.gs.freedom_vector;
    const std::int64_t divisor = move_divisor(run.vm.gs);
    if (divisor == 0)
        return;
    zone.cur[p].x = wrap_add(zone.cur[p].x, wrap32(std::int64_t(__int128(fv.x) * d / divisor)));
    zone.cur[p].y = wrap_add(zone.cur[p].y, wrap32(std::int64_t(__int128(fv.y) * d / divisor)));
}

void touch_point(const HintRun& run, HintZone& zone, std::size_t p) {
    const HintVector fv = run.vm.gs.freedom_vector;
    const std::int64_t ax = magnitude(fv.x);
    const std::int64_t ay = magnitude(fv.y);
    if (ax > ay || (fv.x != 0 && ax == ay))
        zone.touched_x[p] = true;
    if (ay > ax || (fv.y != 0 && ax == ay))
        zone.touched_y[p] = true;
}

bool op_mdap(HintRun& run, bool round) {
    std::uint32_t p = 0;
    HintZone* z = pop_point(run, run.vm.gs.zp0, p);
    if (!z)
        return false;
    if (round)
        move_to(run, *z, p, run.round(run.proj(*z, p)));
    touch_point(run, *z, p);
    run.vm.gs.rp0 = run.vm.gs.rp1 = p;
    return true;
}

bool op_miap(HintRun& run, bool round) {
    if (!run.need(2))
        return false;
    std::uint32_t n = std::uint32_t(run.pop());
    std::uint32_t p = 0;
    HintZone* z = pop_point(run, run.vm.gs.zp0, p);
    if (!z)
        return false;
    std::int32_t v = n < run.vm.cvt.size() ? run.vm.cvt[n] : 0;
    if (z == &run.vm.twilight) {
        // A twilight point has no outline of its own: MIAP gives it one at
        // the control value, so that later measures of the original
        // outline (MD, GC, IP) see where it was placed.
        z->org[p] = along_projection(run, HintPoint{}, v);
        z->cur[p] = z->org[p];
    }
    if (round) {
        std::int32_t current = run.proj(*z, p);
        if (magnitude(std::int64_t(v) - current) > run.vm.gs.control_value_cut_in)
            v = current;
        v = run.round(v);
    }
    move_to(run, *z, p, v);
    touch_point(run, *z, p);
    run.vm.gs.rp0 = run.vm.gs.rp1 = p;
    return true;
}

bool op_mdrp(HintRun& run, std::uint8_t opcode) {
    const GraphicsState& gs = run.vm.gs;
    std::uint32_t p = 0;
    HintZone* z = pop_point(run, gs.zp1, p);
    if (!z)
        return false;
    HintZone* rz = reference_zone(run, gs.zp0, gs.rp0);
    if (!rz)
        return false;
    const std::int32_t f = wrap_sub(run.dual_proj(*z, p), run.dual_proj(*rz, gs.rp0));
    std::int32_t d = f;
    if (gs.single_width_cut_in > 0 &&
        magnitude(std::int64_t(gs.single_width_value) - f) < gs.single_width_cut_in)
        d = with_sign_of(gs.single_width_value, f);
    if (opcode & 4)
        d = run.round(d);
    if (opcode & 8)
        d = apply_minimum_distance(run, d, f);
    finish_relative_move(run, *z, p, run.proj(*rz, gs.rp0), d, opcode & 16);
    return true;
}

bool op_mirp(HintRun& run, std::uint8_t opcode) {
    const GraphicsState& gs = run.vm.gs;
    if (!run.need(2))
        return false;
    std::uint32_t n = std::uint32_t(run.pop());
    std::uint32_t p = 0;
    HintZone* z = pop_point(run, gs.zp1, p);
    if (!z)
        return false;
    HintZone* rz = reference_zone(run, gs.zp0, gs.rp0);
    if (!rz)
        return false;
    std::int32_t v = n < run.vm.cvt.size() ? run.vm.cvt[n] : 0;
    if (z == &run.vm.twilight) {
        // As with MIAP: the twilight point's original position is put at
        // the control value's distance from rp0's before anything is measured.
        z->org[p] = along_projection(run, rz->org[gs.rp0], v);
        z->cur[p] = z->org[p];
    }
    const std::int32_t f = wrap_sub(run.dual_proj(*z, p), run.dual_proj(*rz, gs.rp0));
    if (gs.auto_flip && (v < 0) != (f < 0))
        v = wrap_neg(v);
    if (gs.single_width_cut_in > 0 &&
        magnitude(std::int64_t(v) - gs.single_width_value) < gs.single_width_cut_in)
        v = with_sign_of(gs.single_width_value, f);
    if (magnitude(std::int64_t(f) - v) > gs.control_value_cut_in)
        v = f;
    if (opcode & 4)
        v = run.round(v);
    if (opcode & 8)
        v = apply_minimum_distance(run, v, f);
    finish_relative_move(run, *z, p, run.proj(*rz, gs.rp0), v, opcode & 16);
    return true;
}

bool op_msirp(HintRun& run, bool set_rp0) {
    const GraphicsState& gs = run.vm.gs;
    if (!run.need(2))
        return false;
    std::int32_t d = run.pop();
    std::uint32_t p = 0;
    HintZone* z = pop_point(run, gs.zp1, p);
    if (!z)
        return false;
    HintZone* rz = reference_zone(run, gs.zp0, gs.rp0);
    if (!rz)
        return false;
    finish_relative_move(run, *z, p, run.proj(*rz, gs.rp0), d, set_rp0);
    return true;
}

bool op_alignrp(HintRun& run) {
    const GraphicsState& gs = run.vm.gs;
    std::int32_t count = take_loop(run);
    HintZone* rz = reference_zone(run, gs.zp0, gs.rp0);
    if (!rz)
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        std::uint32_t p = 0;
        HintZone* z = pop_point(run, gs.zp1, p);
        if (!z)
            return false;
        move_to(run, *z, p, run.proj(*rz, gs.rp0));
        touch_point(run, *z, p);
    }
    return true;
}

bool op_alignpts(HintRun& run) {
    if (!run.need(2))
        return false;
    std::uint32_t p2 = std::uint32_t(run.pop());
    std::uint32_t p1 = std::uint32_t(run.pop());
    HintZone* z2 = run.point_zone(run.vm.gs.zp0, p2);
    HintZone* z1 = run.point_zone(run.vm.gs.zp1, p1);
    if (!z1 || !z2)
        return run.fail_reference();
    if (move_divisor(run.vm.gs) == 0)
        return true;
    const std::int32_t middle = wrap_add(run.proj(*z1, p1), run.proj(*z2, p2)) / 2;
    move_to(run, *z1, p1, middle);
    move_to(run, *z2, p2, middle);
    return true;
}

bool op_scfs(HintRun& run) {
    if (!run.need(2))
        return false;
    std::int32_t v = run.pop();
    std::uint32_t p = 0;
    HintZone* z = pop_point(run, run.vm.gs.zp2, p);
    if (!z)
        return false;
    move_to(run, *z, p, v);
    touch_point(run, *z, p);
    return true;
}

bool op_shp(HintRun& run, bool use_rp1) {
    std::int32_t count = take_loop(run);
    ShiftReference ref = shift_reference(run, use_rp1);
    if (!ref.zone)
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        std::uint32_t p = 0;
        HintZone* z = pop_point(run, run.vm.gs.zp2, p);
        if (!z)
            return false;
        shift_point(run, *z, p, ref.displacement);
        touch_point(run, *z, p);
    }
    return true;
}

bool op_shc(HintRun& run, bool use_rp1) {
    if (!run.need(1))
        return false;
    std::uint32_t c = std::uint32_t(run.pop());
    ShiftReference ref = shift_reference(run, use_rp1);
    if (!ref.zone)
        return false;
    HintZone* z = run.zone(run.vm.gs.zp2);
    if (!z || c >= z->contour_ends.size() || z->size() == 0)
        return true;
    std::size_t start = 0;
    if (c > 0) {
        if (z->contour_ends[c - 1] >= z->size() - 1)
            return true;
        start = z->contour_ends[c - 1] + 1;
    }
    const std::size_t end = std::min(z->contour_ends[c], z->size() - 1);
    for (std::size_t i = start; i <= end; ++i)
        shift_point(run, *z, i, ref.displacement);
    if (start <= end)
        run.charge(end - start + 1);
    return true;
}

bool op_shz(HintRun& run, bool use_rp1) {
    if (!run.need(1))
        return false;
    std::int32_t e = run.pop();
    if (e != 0 && e != 1)
        return run.fail_reference();
    ShiftReference ref = shift_reference(run, use_rp1);
    if (!ref.zone)
        return false;
    HintZone* z = run.zone(std::size_t(e));
    for (std::size_t i = 0; i < z->size(); ++i)
        shift_point(run, *z, i, ref.displacement);
    run.charge(z->size());
    return true;
}

bool op_shpix(HintRun& run) {
    std::int32_t count = take_loop(run);
    if (!run.need(1))
        return false;
    std::int32_t d = run.pop();
    for (std::int32_t i = 0; i < count; ++i) {
        std::uint32_t p = 0;
        HintZone* z = pop_point(run, run.vm.gs.zp2, p);
        if (!z)
            return false;
        move_point(run, *z, p, d);
        touch_point(run, *z, p);
    }
    return true;
}

// The interpolated position is rounded to the nearest 1/64, not truncated:
// fonts round it to the grid next (MDAP) and correct the result with
// deltas, so a truncated 3.49 pixels that became 3.5 and then 4 lifted the
// crossbar of Liberation Serif's e into its eye at 12 pixels per em.
bool op_ip(HintRun& run) {
    const GraphicsState& gs = run.vm.gs;
    std::int32_t count = take_loop(run);
    HintZone* z1 = reference_zone(run, gs.zp0, gs.rp1);
    if (!z1)
        return false;
    HintZone* z2 = reference_zone(run, gs.zp1, gs.rp2);
    if (!z2)
        return false;
    const std::int32_t o1 = run.dual_proj(*z1, gs.rp1);
    const std::int32_t o2 = run.dual_proj(*z2, gs.rp2);
    const std::int32_t c1 = run.proj(*z1, gs.rp1);
    const std::int32_t c2 = run.proj(*z2, gs.rp2);
    const std::int32_t original_span = wrap_sub(o2, o1);
    const std::int32_t current_span = wrap_sub(c2, c1);
    for (std::int32_t i = 0; i < count; ++i) {
        std::uint32_t p = 0;
        HintZone* z = pop_point(run, gs.zp2, p);
        if (!z)
            return false;
        if (o1 != o2) {
            std::int64_t offset = std::int64_t(wrap_sub(run.dual_proj(*z, p), o1)) * current_span;
            move_to(run, *z, p, wrap_add(c1, wrap32(div_round(offset, original_span))));
        }
        touch_point(run, *z, p);
    }
    return true;
}

bool op_iup(HintRun& run, bool x_axis) {
    HintZone& z = run.vm.glyph;
    const Axis axis{x_axis};
    std::size_t start = 0;
    for (std::size_t end : z.contour_ends) {
        if (end >= z.size())
            break;
        if (end < start) {
            start = end + 1;
            continue;
        }
        interpolate_contour(z, axis, start, end);
        run.charge(end - start + 1);
        start = end + 1;
    }
    return true;
}

bool op_isect(HintRun& run) {
    const GraphicsState& gs = run.vm.gs;
    if (!run.need(5))
        return false;
    std::uint32_t b1 = std::uint32_t(run.pop());
    std::uint32_t b0 = std::uint32_t(run.pop());
    std::uint32_t a1 = std::uint32_t(run.pop());
    std::uint32_t a0 = std::uint32_t(run.pop());
    std::uint32_t p = std::uint32_t(run.pop());
    HintZone* zb1 = run.point_zone(gs.zp0, b1);
    HintZone* zb0 = run.point_zone(gs.zp0, b0);
    HintZone* za1 = run.point_zone(gs.zp1, a1);
    HintZone* za0 = run.point_zone(gs.zp1, a0);
    HintZone* zp = run.point_zone(gs.zp2, p);
    if (!zb1 || !zb0 || !za1 || !za0 || !zp)
        return run.fail_reference();
    const HintPoint pa0 = za0->cur[a0];
    const HintPoint pa1 = za1->cur[a1];
    const HintPoint pb0 = zb0->cur[b0];
    const HintPoint pb1 = zb1->cur[b1];
    const std::int64_t dax = std::int64_t(pa1.x) - pa0.x;
    const std::int64_t day = std::int64_t(pa1.y) - pa0.y;
    const std::int64_t dbx = std::int64_t(pb1.x) - pb0.x;
    const std::int64_t dby = std::int64_t(pb1.y) - pb0.y;
    const std::int64_t det = wrap_add64(wrap_mul64(dby, dax), wrap_mul64(-dbx, day));
    HintPoint& target = zp->cur[p];
    if (det == 0) {
        // Parallel lines: halfway between the two lines' first points.
        target = HintPoint{wrap32((std::int64_t(pa0.x) + pb0.x) / 2), wrap32((std::int64_t(pa0.y) + pb0.y) / 2)};
    } else {
        const std::int64_t t = wrap_add64(wrap_mul64(dbx, std::int64_t(pa0.y) - pb0.y),
                                          wrap_mul64(dby, std::int64_t(pb0.x) - pa0.x));
        auto along = [&](std::int64_t d) {
            __int128 q = __int128(d) * t / det;  // |d · t| < 2^97: no overflow
            return std::int64_t(std::uint64_t(static_cast<unsigned __int128>(q)));
        };
        target = HintPoint{wrap32(wrap_add64(pa0.x, along(dax))), wrap32(wrap_add64(pa0.y, along(day)))};
    }
    touch_point(run, *zp, p);
    return true;
}

bool op_deltap(HintRun& run, std::uint16_t range_offset) {
    if (!run.need(1))
        return false;
    std::int32_t n = run.pop();
    for (std::int32_t i = 0; i < n; ++i) {
        if (!run.need(2))
            return false;
        const GraphicsState& gs = run.vm.gs;
        // Each pair has its point on top and the argument below, as fonts
        // push them.
        std::uint32_t p = std::uint32_t(run.pop());
        std::int32_t arg = run.pop();
        std::uint16_t applies_at = std::uint16_t(gs.delta_base + range_offset + ((arg >> 4) & 15));
        if (applies_at != run.vm.ppem)
            continue;
        HintZone* z = run.point_zone(gs.zp0, p);
        if (!z)
            return run.fail_reference();
        // Exceptions by size to the phantom points are left out: the glyph
        // keeps the advance scaled from the font's width, which is where
        // text drawing places the next glyph. The ones shipped fonts carry
        // move the advance by up to three pixels either way (Liberation
        // Sans 'W' to 38 pixels at 37 ppem, 'w' of the italic to 9 at 16
        // ppem) and drag the glyph's points with it, off its place.
        if (z == &run.vm.glyph && z->size() >= 4 && p >= z->size() - 4)
            continue;
        move_point(run, *z, p, delta_amount(arg, gs.delta_shift));
        touch_point(run, *z, p);
    }
    return true;
}

bool op_flippt(HintRun& run) {
    std::int32_t count = take_loop(run);
    for (std::int32_t i = 0; i < count; ++i) {
        if (!run.need(1))
            return false;
        std::uint32_t p = std::uint32_t(run.pop());
        if (HintZone* z = run.point_zone(run.vm.gs.zp0, p))
            z->on_curve[p] = !z->on_curve[p];
    }
    return true;
}

bool op_fliprg(HintRun& run, bool on) {
    if (!run.need(2))
        return false;
    std::uint32_t hi = std::uint32_t(run.pop());
    std::uint32_t lo = std::uint32_t(run.pop());
    HintZone* z = run.zone(run.vm.gs.zp0);
    if (!z || z->size() == 0)
        return true;
    std::size_t last = std::min<std::size_t>(hi, z->size() - 1);
    for (std::size_t i = lo; i <= last; ++i)
        z->on_curve[i] = on;
    if (lo <= last)
        run.charge(last - lo + 1);
    return true;
}

bool op_utp(HintRun& run) {
    if (!run.need(1))
        return false;
    std::uint32_t p = std::uint32_t(run.pop());
    HintZone* z = run.point_zone(run.vm.gs.zp0, p);
    if (!z)
        return true;
    const HintVector fv = run.vm.gs.freedom_vector;
    if (magnitude(fv.x) >= magnitude(fv.y))
        z->touched_x[p] = false;
    if (magnitude(fv.y) >= magnitude(fv.x))
        z->touched_y[p] = false;
    return true;
}

}  // namespace zarn::font::hint
