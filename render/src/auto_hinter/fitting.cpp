/*
 * Moves the edges of one glyph axis onto the pixel grid and turns the result into a sorted snap
 * table. Control runs from blue zone snapping (axis 0) through the stem pass of the chosen mode to
 * serif edges and then interpolation. These passes skip edges already marked done, so an earlier
 * pass takes precedence over a later one. Positions and fitted values are in font units; the
 * passes that round do so in pixels or 1/64 pixel and divide back by the scale. The snap table is
 * built in a separate call, which needs the edges fitted first.
 */
#include "render/src/auto_hinter/fitting.h"

#include "render/src/auto_hinter/small_sort.h"
#include "render/src/snap_setting.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zarn::render {

namespace {

// Edges this many font units from a zone or nearer snap to it.
constexpr double blue_reach = 10;
// Zones whose flat and round heights differ by at most this many pixels
// are aligned on one pixel, with the overshoot kept within a pixel.
constexpr double overshoot_limit = 0.75;
// Fitted positions closer than this have no span to interpolate over.
constexpr double degenerate_span = 0.001;

using I64 = std::int64_t;
constexpr I64 i64_max = std::numeric_limits<I64>::max();
constexpr I64 i64_min = std::numeric_limits<I64>::min();

// Reals to 1/64 pixel, rounding halves away from zero and saturating;
// not-a-number gives 0.
I64 to_i64(double v) {
    if (std::isnan(v))
        return 0;
    const double r = std::round(v);
    if (r <= -9223372036854775808.0)
        return i64_min;
    // The literal becomes 2^63 as a double, so whatever passes this test is below 2^63 and fits
    // the cast, which is undefined for values out of range.
    if (r >= 9223372036854775807.0)
        return i64_max;
    return I64(r);
}

// Saturating arithmetic: outlines from damaged fonts may hold coordinates
// that saturate the conversion, and the sums below must not wrap.
I64 add(I64 a, I64 b) {
    I64 r;
    // A sum overflows only when both operands share a sign, so the sign of b tells which limit was
    // passed. In sub the test is reversed, because subtracting a negative b overflows upward.
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? i64_max : i64_min;
    return r;
}
I64 sub(I64 a, I64 b) {
    I64 r;
    if (__builtin_sub_overflow(a, b, &r))
        return b < 0 ? i64_max : i64_min;
    return r;
}
I64 abs64(I64 v) { return v < 0 ? (v == i64_min ? i64_max : -v) : v; }
// Nearest multiple of 64, halves going up: 95 gives 64, 96 gives 128 and -32 gives 0.
I64 round_pixel(I64 v) { return add(v, 32) & ~I64(63); }
// The shift rounds an odd negative value down, while half_trunc rounds it toward zero: -5 gives -3
// here and -2 there. Truncation gives opposite widths opposite halves.
I64 half_floor(I64 v) { return v >> 1; }
I64 half_trunc(I64 v) { return v / 2; }

// Adjusts the scale so that the round x-height lands on a whole pixel. The added 40 makes heights
// round up from 24/64 of a pixel: 500 units at s = 0.0148 are 7.4 pixels and become 8, so z is
// 0.016. The change is accepted if it moves the em by less than 2 pixels, here 1.2 for 1000 units;
// otherwise s comes back as it was.
double zone_scale(const GlobalMetrics& metrics, double s) {
    if (!snap_enabled())
        return s;
    const auto zone = std::find_if(metrics.zones.begin(), metrics.zones.end(),
                                   [](const BlueZone& z) { return z.is_x_height; });
    if (zone == metrics.zones.end() || zone->overshoot == 0)
        return s;
    const double h = zone->overshoot * s;
    const double f = double(to_i64(std::floor(h * 64 + 40)) & ~I64(63)) / 64;
    if (!(std::fabs(f - h) >= 1e-9))
        return s;
    const double z = f * s / h;
    const double em = metrics.units_per_em == 0 ? 1000.0 : double(metrics.units_per_em);
    return std::fabs((z - s) * em) < 2 ? z : s;
}

// Appends one pair per zone in the order of metrics.zones, because snap_to_blues finds a zone's
// pixel heights by its index there.
void scale_zones(const GlobalMetrics& metrics, double z, FitWork& work) {
    for (const BlueZone& zone : metrics.zones) {
        double r = zone.reference * z;
        double o = zone.overshoot * z;
        const double d = r - o;
        if (std::fabs(d) <= overshoot_limit) {
            // The flat height goes to a whole pixel and the round one stays on its side of it:
            // heights of 10.3 and 10.9 differ by 0.6 and become 10 and 10.5.
            r = std::round(r);
            const double a = std::fabs(d);
            const double delta = a < 0.5 ? 0 : a < 0.75 ? 0.5 : 1.0;
            o = d < 0 ? r + delta : r - delta;
        }
        work.zones.emplace_back(r, o);
    }
}

void snap_to_blues(std::span<HintEdge> edges, const GlobalMetrics& metrics, double s, const FitWork& work) {
    for (HintEdge& edge : edges) {
        if (edge.done)
            continue;
        const double p = edge.position;
        double best = blue_reach;
        std::optional<double> target;
        for (std::size_t i = 0; i < metrics.zones.size(); ++i) {
            const double dr = std::fabs(p - metrics.zones[i].reference);
            const double d_over = std::fabs(p - metrics.zones[i].overshoot);
            const bool overshoot_wins = d_over < dr;
            const double distance = overshoot_wins ? d_over : dr;
            // The strict comparison lets the earlier zone win a tie; within a zone the flat height
            // wins one.
            if (distance < best) {
                best = distance;
                target = overshoot_wins ? work.zones[i].second : work.zones[i].first;
            }
        }
        if (target) {
            // The target is in pixels, perhaps from the adjusted zone scale, but the division uses
            // the plain s, so that fitted times s gives the zone's pixel height again.
            edge.fitted = *target / s;
            edge.done = true;
        }
    }
}

double pair_width(std::span<const HintEdge> edges, std::size_t a, std::size_t b, const GlobalMetrics& metrics,
                  double s) {
    // The order of a and b does not matter here. A units_per_em of 0 makes the em 0 pixels and so
    // turns the crossbar widening off.
    const HintEdge& e = edges[a];
    const HintEdge& l = edges[b];
    const double distance = std::fabs(e.position - l.position) * s;
    const double standard = metrics.std_widths[e.axis == 0 ? 0 : 1] * s;
    const double em_pixels = double(metrics.units_per_em) * s;
    const bool small_crossbar = em_pixels >= 6 && em_pixels < 16 && (e.crossbar || l.crossbar);
    return cascade_stem_width(distance, standard, small_crossbar);
}

void place_from_partner(std::span<HintEdge> edges, std::size_t e, std::size_t l, const GlobalMetrics& metrics,
                        double s) {
    // Edge l must be done, because its fitted value is the starting point. Edge e keeps its side
    // of the partner; on equal positions it goes below.
    const double w = pair_width(edges, e, l, metrics, s);
    edges[e].fitted = edges[e].position > edges[l].position ? edges[l].fitted + w / s : edges[l].fitted - w / s;
    edges[e].done = true;
}

// An edge the modes may place from its link: one not done, not a serif,
// with a valid link.
std::optional<std::size_t> placeable_link(std::span<const HintEdge> edges, std::size_t e) {
    // Rejecting indices out of range and links to the edge itself lets the callers index with the
    // result directly. The partner's own state is not looked at, so callers test its done flag.
    const HintEdge& edge = edges[e];
    if (edge.done || edge.serif || !edge.link || *edge.link >= edges.size() || *edge.link == e)
        return std::nullopt;
    return edge.link;
}

void fit_cascade(std::span<HintEdge> edges, const GlobalMetrics& metrics, double s) {
    // Repeats until a pass places nothing, so that an edge can follow a partner which was itself
    // placed from a blue-snapped edge, whatever their order in the span. A placed edge is done and
    // no longer placeable, which ends the loop.
    for (bool placed = true; placed;) {
        placed = false;
        for (std::size_t e = 0; e < edges.size(); ++e) {
            const auto l = placeable_link(edges, e);
            if (l && edges[*l].done) {
                place_from_partner(edges, e, *l, metrics, s);
                placed = true;
            }
        }
    }
    for (std::size_t e = 0; e < edges.size(); ++e) {
        const auto l = placeable_link(edges, e);
        if (!l)
            continue;
        // A stem centred earlier in this loop may have made the partner done, so the test is
        // needed again.
        if (edges[*l].done) {
            place_from_partner(edges, e, *l, metrics, s);
            continue;
        }
        // On equal positions the partner counts as the lower edge.
        const bool e_lower = edges[e].position < edges[*l].position;
        HintEdge& lower = e_lower ? edges[e] : edges[*l];
        HintEdge& upper = e_lower ? edges[*l] : edges[e];
        // The stem keeps its centre as nearly as whole-pixel edges allow:
        // the lower edge goes to the pixel line nearest to where the centre
        // puts it. (Rounding the centre to a half pixel instead would put
        // the edges of every other stem on half pixels, and the snap table,
        // which rounds the gaps between fitted edges, would then carry that
        // half pixel up to the blue-snapped edges above the stem.)
        const double w = pair_width(edges, e, *l, metrics, s);
        const double centre = (lower.position + upper.position) * 0.5 * s;
        // Edges at 100 and 180 with s = 0.02 and no standard width are 1.6 pixels apart, so w is
        // 2. The centre of 2.8 puts the bottom at 1.8, which rounds to 2, and the stem is fitted
        // to 100 and 200.
        const double bottom = std::round(centre - w / 2);
        lower.fitted = bottom / s;
        upper.fitted = (bottom + w) / s;
        lower.done = upper.done = true;
    }
}

// Of two candidate positions for a stem's centre, the first when it is
// strictly nearer to the centre.
I64 pick_centre(I64 centre, I64 w) {
    // The candidates lie 64 apart, on half pixels for w below 65 and 26/64 past a pixel line for
    // wider stems. A centre of 100 gives u = 128: a narrow stem takes 96 over 160, a wide one 90
    // over 154.
    const I64 u = round_pixel(centre);
    const I64 first = w < 65 ? sub(u, 32) : sub(u, 38);
    const I64 second = w < 65 ? add(u, 32) : add(u, 26);
    return abs64(sub(first, centre)) < abs64(sub(second, centre)) ? first : second;
}

// Works from the lowest edge up in 1/64 pixel. The first stem with neither edge done is placed by
// its own position and becomes the anchor; later ones are shifted by as much as the anchor moved
// before they are rounded, which keeps the spacing between stems close to the original. Stems with
// a blue-snapped edge do not become the anchor.
void fit_anchored(std::span<HintEdge> edges, const GlobalMetrics& metrics, double s, FitWork& work) {
    const double s64 = s * 64;
    const I64 std64 = to_i64(metrics.std_widths[edges.front().axis == 0 ? 0 : 1] * s64);
    for (const HintEdge& edge : edges) {
        const I64 orig = to_i64(edge.position * s64);
        work.places.emplace_back(orig, orig);
    }
    // Both accessors take an edge index, not a place in the sorted order.
    auto orig = [&](std::size_t i) { return work.places[i].first; };
    auto cur = [&](std::size_t i) -> I64& { return work.places[i].second; };

    for (std::size_t i = 0; i < edges.size(); ++i)
        work.order.push_back(i);
    small_stable_sort(std::span(work.order),
                      [&](std::size_t a, std::size_t b) { return edges[a].position < edges[b].position; });

    std::optional<std::size_t> anchor;
    for (std::size_t k = 0; k < work.order.size(); ++k) {
        const std::size_t e = work.order[k];
        if (edges[e].done) {
            cur(e) = to_i64(edges[e].fitted * s64);
            continue;
        }
        const auto link = placeable_link(edges, e);
        if (!link)
            continue;
        const std::size_t l = *link;
        if (edges[l].done) {
            // The partner may come later in the order, in which case its cur still holds the
            // unfitted position.
            cur(l) = to_i64(edges[l].fitted * s64);
            const I64 d = sub(orig(e), orig(l));
            const I64 w = anchored_stem_width(abs64(d), edges[l].round, std64);
            cur(e) = d >= 0 ? add(cur(l), w) : sub(cur(l), w);
            edges[e].fitted = double(cur(e)) / s64;
            edges[e].done = true;
            continue;
        }
        const I64 d = sub(orig(l), orig(e));
        const I64 w = anchored_stem_width(abs64(d), edges[e].round, std64);
        // The partner can lie below e, for instance when it was passed over for having no
        // placeable link of its own, so the width takes the sign of d.
        const I64 sw = d >= 0 ? w : -w;
        if (!anchor) {
            if (w < 96) {
                const I64 pick = pick_centre(add(orig(e), half_floor(d)), w);
                cur(e) = sub(pick, half_trunc(sw));
            } else {
                cur(e) = round_pixel(orig(e));
            }
            cur(l) = add(cur(e), sw);
            anchor = e;
        } else {
            const I64 shift = sub(cur(*anchor), orig(*anchor));
            const I64 start = add(orig(e), shift);
            const I64 centre = add(start, half_floor(d));
            if (w < 96) {
                const I64 pick = pick_centre(centre, w);
                cur(e) = sub(pick, half_trunc(sw));
                cur(l) = add(pick, half_trunc(sw));
            } else {
                // A wide stem gets either e or its partner on a pixel line, whichever keeps the
                // centre nearer. With start 90 and both d and w 120, c1 is 64 and c2 is 192 - 120
                // = 72; their centres 124 and 132 are compared with 150, and c2 wins.
                const I64 c1 = round_pixel(start);
                const I64 c2 = sub(round_pixel(add(orig(l), shift)), sw);
                const I64 half = half_floor(sw);
                cur(e) = abs64(sub(add(c1, half), centre)) < abs64(sub(add(c2, half), centre)) ? c1 : c2;
                cur(l) = add(cur(e), sw);
            }
            // A stem must not start below the edge placed just before it
            // unless its far edge lies well away from that edge.
            if (k > 0) {
                const std::size_t q = work.order[k - 1];
                if (edges[q].done && cur(e) < cur(q) && abs64(sub(cur(l), cur(q))) > 16)
                    cur(e) = cur(q);
            }
        }
        edges[e].fitted = double(cur(e)) / s64;
        edges[l].fitted = double(cur(l)) / s64;
        edges[e].done = edges[l].done = true;
    }
}

void follow_serifs(std::span<HintEdge> edges) {
    for (HintEdge& edge : edges) {
        if (edge.done || !edge.serif || *edge.serif >= edges.size())
            continue;
        const HintEdge& target = edges[*edge.serif];
        if (!target.done)
            continue;
        // The serif edge takes its target's shift. This is one pass in span order, so a serif
        // whose target is not done by its turn is left to interpolate_rest.
        edge.fitted = edge.position + (target.fitted - target.position);
        edge.done = true;
    }
}

void interpolate_rest(std::span<HintEdge> edges, FitWork& work) {
    for (const HintEdge& edge : edges)
        if (edge.done)
            work.fitted.emplace_back(edge.position, edge.fitted);
    if (work.fitted.empty())
        return;
    small_stable_sort(std::span(work.fitted), [](const auto& a, const auto& b) { return a.first < b.first; });
    const auto& pairs = work.fitted;
    for (HintEdge& edge : edges) {
        if (edge.done)
            continue;
        const double p = edge.position;
        // Finds the first fitted pair at or above p. Outside the fitted range an edge takes the
        // shift of the nearest end; between pairs (100, 100) and (200, 220) an edge at 150 goes to
        // 160.
        const std::size_t k = std::size_t(
            std::partition_point(pairs.begin(), pairs.end(), [p](const auto& pair) { return pair.first < p; }) -
            pairs.begin());
        if (k == 0) {
            edge.fitted = p + (pairs.front().second - pairs.front().first);
        } else if (k == pairs.size()) {
            edge.fitted = p + (pairs.back().second - pairs.back().first);
        } else {
            const auto& lo = pairs[k - 1];
            const auto& hi = pairs[k];
            const double span = hi.first - lo.first;
            edge.fitted = std::fabs(span) < degenerate_span
                              ? p + (lo.second - lo.first)
                              : lo.second + (hi.second - lo.second) * (p - lo.first) / span;
        }
        edge.done = true;
    }
}

}  // namespace

double cascade_stem_width(double distance, double standard, bool small_crossbar) {
    double w;
    // Stems within half a pixel of the standard take the rounded standard and come out alike.
    // Others lean toward it: thinner ones round up from a fraction of 0.25, thicker ones from
    // 0.75. With a standard of 2, distances of 1.3 and 2.6 both give 2.
    if (standard > 0 && std::fabs(distance - standard) >= 0.5) {
        w = std::max(std::floor(distance <= standard ? distance + 0.75 : distance + 0.25), 1.0);
    } else {
        const double v = standard > 0 ? standard : distance;
        w = v < 1 ? 1 : std::max(std::round(v), 1.0);
    }
    if (small_crossbar)
        w = std::max(w, std::max(std::ceil(distance), 1.0) + 1);
    return w;
}

std::int64_t anchored_stem_width(std::int64_t d, bool round, std::int64_t std64) {
    I64 w = round ? (d < 80 ? 64 : d) : (d < 57 ? 56 : d);
    if (std64 <= 0)
        return w;
    // Widths less than 40/64 pixel from the standard are made equal to it, though not under 48.
    if (abs64(sub(w, std64)) < 40)
        return std::max<I64>(std64, 48);
    if (w >= 192)
        return round_pixel(w);
    // Below three pixels, middling fractions are pushed to 10 or 54: 84 has f = 20 and becomes 74,
    // 100 has f = 36 and becomes 118.
    const I64 f = w % 64;
    if (f < 10 || f >= 54)
        return w;
    return f < 32 ? w - f + 10 : w - f + 54;
}

void build_snap_table(std::span<const HintEdge> edges, double scale, HintTable& table) {
    table.clear();
    // Non-finite values stay out because a not-a-number would break the ordering that the sort
    // relies on.
    for (const HintEdge& edge : edges)
        if (edge.done && std::isfinite(edge.position) && std::isfinite(edge.fitted))
            table.push_back({edge.position, edge.fitted});
    small_stable_sort(std::span(table), [](const HintPair& a, const HintPair& b) { return a.source < b.source; });

    drop_duplicate_sources(table);

    if (!(scale > 0))
        return;
    std::size_t base = 0;
    for (std::size_t i = 1; i < table.size(); ++i) {
        // The gap is measured from the base as already moved. At scale 0.02, fitted values 100 and
        // 170 are 1.4 pixels apart, so the second becomes 150.
        const double gap = (table[i].fitted - table[base].fitted) * scale;
        if (gap > 0.5) {
            table[i].fitted = table[base].fitted + std::round(gap) / scale;
            base = i;
        }
    }
}

void fit_edges(std::span<HintEdge> edges, const GlobalMetrics& metrics, FitMode mode, double scale, FitWork& work) {
    work.clear();
    // Written as a negation so that a scale that is not a number is turned away too.
    if (edges.empty() || !(scale > 0))
        return;
    scale_zones(metrics, zone_scale(metrics, scale), work);
    // The first edge's axis stands for the whole span, so edges of the two axes must not be mixed
    // in one call.
    if (edges.front().axis == 0)
        snap_to_blues(edges, metrics, scale, work);
    if (mode == FitMode::Cascade)
        fit_cascade(edges, metrics, scale);
    else
        fit_anchored(edges, metrics, scale, work);
    // Serifs need their targets done, so they follow the stems; interpolation comes last because
    // it takes the done edges as its supports.
    follow_serifs(edges);
    interpolate_rest(edges, work);
}

}  // namespace zarn::render
