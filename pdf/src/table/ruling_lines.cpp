#include "pdf/src/table/ruling_lines.h"

#include "pdf/src/text/numeric.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <variant>

namespace zarn::pdf {

namespace {

// Shortest extent of a rule along its direction.
constexpr double min_rule_length = 5.0;
// A rule (or a thin bar) is thinner than this across its direction.
constexpr double max_rule_thickness = 3.0;
// A fill-only rectangle's side counts as framed by a rule this near.
constexpr double frame_tolerance = 6.0;
constexpr double snap_step = 3.0;
// Collinear pieces join when their positions are nearer than this ...
constexpr double join_position_tolerance = 3.0;
// ... and the gap between them is at most this.
constexpr double join_gap = 6.0;

RulingLine horizontal(double y, double x0, double x1) { return RulingLine{y, x0, x1, false}; }
RulingLine vertical(double x, double y0, double y1) { return RulingLine{x, y0, y1, true}; }

void append_segment(const core::LineShape& segment, std::vector<RulingLine>& lines) {
    double dx = std::fabs(segment.x2 - segment.x1);
    double dy = std::fabs(segment.y2 - segment.y1);
    // A NaN fails every comparison, so such a segment yields nothing.
    if (dx >= min_rule_length && dy < max_rule_thickness)
        lines.push_back(horizontal((segment.y1 + segment.y2) * 0.5, std::min(segment.x1, segment.x2),
                                   std::max(segment.x1, segment.x2)));
    else if (dx < max_rule_thickness && dy >= min_rule_length)
        lines.push_back(vertical((segment.x1 + segment.x2) * 0.5, std::min(segment.y1, segment.y2),
                                 std::max(segment.y1, segment.y2)));
}

// A rectangle with its sizes made non-negative and its corner moved to the
// lower left.
FilledRect normalised(const core::RectShape& rect) {
    FilledRect out;
    out.width = std::fabs(rect.width);
    out.height = std::fabs(rect.height);
    out.x = rect.width < 0 ? rect.x + rect.width : rect.x;
    out.y = rect.height < 0 ? rect.y + rect.height : rect.y;
    return out;
}

// The long enough sides of a rectangle: bottom, top, left, right.
void append_sides(const FilledRect& r, std::vector<RulingLine>& lines) {
    double right = r.x + r.width;
    double top = r.y + r.height;
    if (r.width >= min_rule_length) {
        lines.push_back(horizontal(r.y, r.x, right));
        lines.push_back(horizontal(top, r.x, right));
    }
    if (r.height >= min_rule_length) {
        lines.push_back(vertical(r.x, r.y, top));
        lines.push_back(vertical(right, r.y, top));
    }
}

void append_rect(const core::RectShape& shape, bool stroked, std::vector<RulingLine>& lines,
                 std::vector<FilledRect>& filled) {
    FilledRect r = normalised(shape);
    // A thin bar is a rule whether it is stroked or filled.
    if (r.width >= min_rule_length && r.height < max_rule_thickness)
        lines.push_back(horizontal(r.y + r.height * 0.5, r.x, r.x + r.width));
    else if (r.width < max_rule_thickness && r.height >= min_rule_length)
        lines.push_back(vertical(r.x + r.width * 0.5, r.y, r.y + r.height));
    else if (stroked)
        append_sides(r, lines);
    else
        filled.push_back(r);
}

// The rule positions of one orientation in ascending order, for the question
// "is any rule nearer than the framing tolerance to v?". NaN positions never
// answer it and are left out, so the rest is in numeric order.
class PositionSet {
public:
    PositionSet(const std::vector<RulingLine>& lines, bool is_vertical) {
        for (const RulingLine& line : lines)
            if (line.is_vertical == is_vertical && !std::isnan(line.position))
                m_positions.push_back(line.position);
        sort_values(m_positions);
    }

    // Some position p with |p - value| < tolerance. p - value grows with p,
    // so the candidates are the first p with p - value > -tolerance.
    bool near(double value) const {
        auto first = std::partition_point(m_positions.begin(), m_positions.end(),
                                          [&](double p) { return !(p - value > -frame_tolerance); });
        return first != m_positions.end() && std::fabs(*first - value) < frame_tolerance;
    }

private:
    std::vector<double> m_positions;
};

bool framed(const FilledRect& r, const PositionSet& horizontals, const PositionSet& verticals) {
    return horizontals.near(r.y) && horizontals.near(r.y + r.height) && verticals.near(r.x) &&
           verticals.near(r.x + r.width);
}

double snap(double value) { return std::round(value / snap_step) * snap_step; }

}  // namespace

bool may_hold_rule(const core::PathShape& shape) {
    if (std::holds_alternative<core::RectShape>(shape.value))
        return true;
    const auto* line = std::get_if<core::LineShape>(&shape.value);
    if (line == nullptr)
        return false;
    // append_segment's test in either direction, with a margin for the
    // rounding a turned frame adds; a NaN fails both tests and is kept,
    // which costs nothing.
    constexpr double margin = 0.01;
    const double dx = std::fabs(line->x2 - line->x1);
    const double dy = std::fabs(line->y2 - line->y1);
    const bool short_piece = dx < min_rule_length - margin && dy < min_rule_length - margin;
    const bool slanted = dx >= max_rule_thickness + margin && dy >= max_rule_thickness + margin;
    return !short_piece && !slanted;
}

std::vector<RulingLine> extract_ruling_lines(std::span<const PathItem> items) {
    // Most items give one rule or none: room for one each saves growing.
    std::vector<RulingLine> lines;
    lines.reserve(items.size());
    std::vector<FilledRect> filled;
    for (const PathItem& item : items) {
        const core::PositionedShape& shape = item.shape;
        if (!shape.stroked && !shape.filled)
            continue;
        if (const auto* segment = std::get_if<core::LineShape>(&shape.kind.value))
            append_segment(*segment, lines);
        else if (const auto* rect = std::get_if<core::RectShape>(&shape.kind.value))
            append_rect(*rect, shape.stroked, lines, filled);
    }
    if (filled.empty())
        return lines;

    // Cell shading drawn inside a ruled grid repeats its rules; shading with
    // no rules around it is the only drawing of the grid. Most rectangles
    // decide for all of them.
    PositionSet horizontals(lines, false);
    PositionSet verticals(lines, true);
    std::size_t framed_count = 0;
    for (const FilledRect& r : filled)
        framed_count += framed(r, horizontals, verticals) ? 1 : 0;
    if (2 * framed_count < filled.size()) {
        lines.reserve(lines.size() + 4 * filled.size());
        for (const FilledRect& r : filled)
            append_sides(r, lines);
    }
    return lines;
}

void snap_ruling_lines(std::vector<RulingLine>& lines) {
    for (RulingLine& line : lines) {
        line.position = snap(line.position);
        double s = snap(line.start);
        double e = snap(line.end);
        line.start = std::min(s, e);
        line.end = std::max(s, e);
    }
}

std::vector<RulingLine> merge_collinear_lines(std::vector<RulingLine> lines) {
    if (lines.empty())
        return lines;
    // Ordered by position, then start, in the total order, equal lines in
    // the order they were drawn: the keys are worked out once a line and
    // the lines moved once.
    struct LineKey {
        std::int64_t position;
        std::int64_t start;
        std::size_t index;
    };
    std::vector<LineKey> keys(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        keys[i] = LineKey{total_order_key(lines[i].position), total_order_key(lines[i].start), i};
    std::sort(keys.begin(), keys.end(), [](const LineKey& a, const LineKey& b) {
        return std::tie(a.position, a.start, a.index) < std::tie(b.position, b.start, b.index);
    });
    {
        std::vector<RulingLine> ordered;
        ordered.reserve(lines.size());
        for (const LineKey& key : keys)
            ordered.push_back(lines[key.index]);
        lines = std::move(ordered);
    }
    // Runs are written over the sorted list in place; a run keeps its first
    // line's position and start and only its end grows.
    std::size_t run = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const RulingLine& q = lines[i];
        RulingLine& current = lines[run];
        if (std::fabs(q.position - current.position) < join_position_tolerance &&
            q.start <= current.end + join_gap)
            current.end = fold_max(current.end, q.end);
        else
            lines[++run] = q;
    }
    lines.resize(run + 1);
    return lines;
}

std::pair<std::vector<RulingLine>, std::vector<RulingLine>> split_and_merge_lines(std::vector<RulingLine> lines) {
    std::size_t vertical_count = 0;
    for (const RulingLine& line : lines)
        vertical_count += line.is_vertical ? 1 : 0;
    std::vector<RulingLine> horizontals;
    std::vector<RulingLine> verticals;
    horizontals.reserve(lines.size() - vertical_count);
    verticals.reserve(vertical_count);
    for (const RulingLine& line : lines)
        (line.is_vertical ? verticals : horizontals).push_back(line);
    lines.clear();
    lines.shrink_to_fit();
    return {merge_collinear_lines(std::move(horizontals)), merge_collinear_lines(std::move(verticals))};
}

}  // namespace zarn::pdf
