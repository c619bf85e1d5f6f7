/*
 * Turns the points of a glyph's contours into straight segments and pairs those that may bound a
 * stem. Labelled points from classify_contour_into go to detect_segments, which gathers steps of
 * one direction into runs, has add_segment measure them, then links the finished list. Links and
 * serifs are indices into that list, so reordering it or removing entries afterwards makes them
 * point at the wrong segments. mutual_segment_pairs reads the links last and keeps those that hold
 * both ways.
 */
#include "render/src/auto_hinter/segments.h"

#include <cmath>
#include <limits>

namespace zarn::render {

namespace {

// A step counts as vertical (horizontal) when it is more than this many
// times longer along y (x) than across; steeper diagonals are no run.
constexpr double straight_ratio = 14;

// A step shorter than this on both axes has no direction.
constexpr double still_step = 0.5;

// The weight of the overlap in a link score: stems that share a long
// stretch beat nearer stems that barely overlap.
constexpr double overlap_weight = 6000;

// With dx = 100, a dy of 7 still gives Right, since 100 > 14 * 7 = 98, while a dy of 8 gives None.
// Coordinates that are not numbers fail the comparisons and also end as None.
PointDirection direction_of_step(double dx, double dy) {
    const double ax = std::fabs(dx);
    const double ay = std::fabs(dy);
    if (ax < still_step && ay < still_step)
        return PointDirection::None;
    if (ay > straight_ratio * ax)
        return dy > 0 ? PointDirection::Up : PointDirection::Down;
    if (ax > straight_ratio * ay)
        return dx > 0 ? PointDirection::Right : PointDirection::Left;
    return PointDirection::None;
}

// None matches neither axis, which is how a diagonal or a tiny step ends a run in detect_segments.
bool matches_axis(PointDirection direction, std::uint8_t axis) {
    if (axis == 0)
        return direction == PointDirection::Left || direction == PointDirection::Right;
    return direction == PointDirection::Up || direction == PointDirection::Down;
}

// Gives each segment its own best partner, so a link need not be returned: a may choose b while b
// chooses c. links_to_serifs and mutual_segment_pairs both build on that difference.
void link_segments(std::vector<HintSegment>& segments, double link_range) {
    if (segments.size() < 2)
        return;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const HintSegment& a = segments[i];
        const PointDirection wanted = opposite_direction(a.direction);
        std::optional<std::size_t> best;
        double best_score = std::numeric_limits<double>::infinity();
        for (std::size_t j = 0; j < segments.size(); ++j) {
            const HintSegment& b = segments[j];
            if (j == i || b.direction != wanted)
                continue;
            const double overlap = std::min(a.max, b.max) - std::max(a.min, b.min);
            // Segments that lie apart along the run have a negative overlap. The test also keeps
            // the division in the score away from zero.
            if (!(overlap > 0))
                continue;
            const double distance = std::fabs(a.position - b.position);
            // Runs less than one unit apart enclose no stem, so coinciding outlines are not
            // linked.
            if (!(distance >= 1 && distance <= link_range))
                continue;
            // The lower score wins. An overlap of 600 at distance 80 scores 10 + 80 = 90 and beats
            // an overlap of 60 at distance 40, which scores 100 + 40 = 140.
            const double score = overlap_weight / overlap + distance;
            // On equal scores the earlier segment stays, so the result depends only on the order
            // of the list.
            if (!best || score < best_score) {
                best = j;
                best_score = score;
            }
        }
        segments[i].link = best;
    }
}

// A vertical segment whose partner pairs with another one is a serif of
// that other stem rather than half of a stem of its own.
void links_to_serifs(std::vector<HintSegment>& segments) {
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const std::optional<std::size_t> j = segments[i].link;
        // With links 0 to 1, 1 to 2 and 2 to 1, segment 0 becomes a serif of 2 and loses its link,
        // while 1 and 2 keep theirs.
        if (!j || segments[*j].link == i)
            continue;
        segments[i].serif = segments[*j].link;
        segments[i].link.reset();
    }
}

}  // namespace

PointDirection opposite_direction(PointDirection direction) {
    switch (direction) {
    case PointDirection::Up: return PointDirection::Down;
    case PointDirection::Down: return PointDirection::Up;
    case PointDirection::Left: return PointDirection::Right;
    case PointDirection::Right: return PointDirection::Left;
    case PointDirection::None: return PointDirection::None;
    }
    return PointDirection::None;
}

SegmentThresholds segment_thresholds(std::uint16_t units_per_em) {
    const double em = units_per_em == 0 ? 1000.0 : double(units_per_em);
    // An em of 1000 gives 10, about 71.4 and 300; an em of 2048 gives 20.48, about 146.3 and
    // 614.4.
    return {10 * (em / 1000), em / 14, 300 * (em / 1000)};
}

void classify_contour_into(std::span<const font::OutlinePoint> contour, std::vector<HintPoint>& target) {
    target.clear();
    const std::size_t n = contour.size();
    if (n == 1) {
        target.push_back({contour[0].x, contour[0].y, PointDirection::None, contour[0].on_curve});
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const font::OutlinePoint& p = contour[i];
        // The last point steps to the first, so the closing edge gets a direction like the others.
        const font::OutlinePoint& next = contour[i + 1 == n ? 0 : i + 1];
        target.push_back({p.x, p.y, direction_of_step(next.x - p.x, next.y - p.y), p.on_curve});
    }
}

std::vector<HintPoint> classify_contour(std::span<const font::OutlinePoint> contour) {
    std::vector<HintPoint> points;
    classify_contour_into(contour, points);
    return points;
}

void add_segment(std::span<const HintPoint> points, std::size_t contour, std::uint8_t axis,
                 PointDirection direction, std::size_t first, std::size_t last, const SegmentThresholds& thresholds,
                 std::vector<HintSegment>& segments) {
    const std::size_t n = points.size();
    // A run needs two different points. The range checks also matter for the loop below, which
    // stops only on reaching last and would otherwise never end.
    if (first == last || first >= n || last >= n)
        return;
    constexpr double inf = std::numeric_limits<double>::infinity();
    double t_min = inf, t_max = -inf, v_min = inf, v_max = -inf;
    double on_min = inf, on_max = -inf;
    bool min_off_curve = false, max_off_curve = false;
    // Walks the run circularly with last included: first 8 and last 1 on a contour of 10 points
    // visit 8, 9, 0 and 1.
    for (std::size_t i = first;; i = i + 1 == n ? 0 : i + 1) {
        const HintPoint& p = points[i];
        // t runs along the segment and v across it, so the rest of the loop serves both axes.
        const double t = axis == 0 ? p.x : p.y;
        const double v = axis == 0 ? p.y : p.x;
        // Whether the run's extremes along it are control points: a run
        // that reaches its ends through off-curve points is a curve's flat.
        if (t < t_min)
            min_off_curve = !p.on_curve;
        if (t > t_max)
            max_off_curve = !p.on_curve;
        // The off-curve flags are decided against the old extremes, so these updates have to come
        // after them.
        t_min = std::min(t_min, t);
        t_max = std::max(t_max, t);
        v_min = std::min(v_min, v);
        v_max = std::max(v_max, v);
        if (p.on_curve) {
            on_min = std::min(on_min, t);
            on_max = std::max(on_max, t);
        }
        if (i == last)
            break;
    }
    if (!(t_max - t_min >= thresholds.min_length))
        return;
    // Without on-curve points on_min stays above on_max, and the extent counts as 0. At an em of
    // 1000, a run with off-curve ends is round when its on-curve points span 50 units, but not
    // when they span 160.
    const double on_extent = on_min <= on_max ? on_max - on_min : 0;
    HintSegment segment;
    segment.contour = contour;
    segment.position = (v_min + v_max) * 0.5;
    segment.min = t_min;
    segment.max = t_max;
    segment.axis = axis;
    segment.round = (min_off_curve || max_off_curve) && on_extent < thresholds.round_limit;
    segment.direction = direction;
    segments.push_back(segment);
}

void detect_segments(std::span<const std::vector<HintPoint>> contours, std::uint8_t axis,
                     std::uint16_t units_per_em, std::vector<HintSegment>& segments) {
    // Cleared before the size check, so an outline that is too large leaves no segments of an
    // earlier call behind.
    segments.clear();
    std::size_t total = 0;
    for (const std::vector<HintPoint>& points : contours)
        total += points.size();
    if (total > max_hinted_points)
        return;
    const SegmentThresholds thresholds = segment_thresholds(units_per_em);
    for (std::size_t c = 0; c < contours.size(); ++c) {
        const std::vector<HintPoint>& points = contours[c];
        const std::size_t n = points.size();
        if (n < 3)
            continue;
        std::optional<std::size_t> start;
        PointDirection run = PointDirection::None;
        for (std::size_t i = 0; i < n; ++i) {
            const PointDirection d = points[i].direction;
            if (matches_axis(d, axis)) {
                if (!start) {
                    start = i;
                    run = d;
                } else if (d != run) {
                    // A direction belongs to the step leaving a point, so the run's last step
                    // arrives at point i. That point closes this run and opens the next.
                    add_segment(points, c, axis, run, *start, i, thresholds, segments);
                    start = i;
                    run = d;
                }
            } else if (start) {
                add_segment(points, c, axis, run, *start, i, thresholds, segments);
                start.reset();
            }
        }
        if (!start)
            continue;
        // The run still open at the end goes on from the contour's start.
        for (std::size_t j = 0; j < n && j != *start; ++j) {
            // Point j is where the wrapped run arrives. If the open run began at 8 of 10 points
            // and point 1 is the first to turn away, add_segment gets 8 and 1.
            if (!matches_axis(points[j].direction, axis) || points[j].direction != run) {
                add_segment(points, c, axis, run, *start, j, thresholds, segments);
                break;
            }
        }
    }
    // Linking waits for the segments of all contours, since a stem may lie between an outer
    // contour and the inner one of its counter.
    link_segments(segments, thresholds.link_range);
    if (axis == 1)
        links_to_serifs(segments);
}

std::vector<std::pair<std::size_t, std::size_t>> mutual_segment_pairs(std::span<const HintSegment> segments) {
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const std::optional<std::size_t> j = segments[i].link;
        // Asking for j above i reports a pair once, and the bounds check comes before the list is
        // indexed with j.
        if (j && *j > i && *j < segments.size() && segments[*j].link == i)
            pairs.emplace_back(i, *j);
    }
    return pairs;
}

}  // namespace zarn::render
