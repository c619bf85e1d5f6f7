/*
 * Turns the path under construction into device-space items appended to the run's output. A
 * template item carries what the graphics state gives to the whole operator. A path of rectangles
 * alone then gives one box per rectangle, while another path is flattened once into scratch
 * polylines, from which both the filled polygon and the stroked edges are read. Two counters limit
 * the work: path_items_made for items, including those the filter turns away, and the page's
 * polygon_points budget for filled points.
 */
#include "pdf/src/content/interpreter/path_ops/path_items.h"

#include "pdf/src/content/color/color_conversion.h"
#include "pdf/src/content/interpreter/path_ops/device_polylines.h"
#include "pdf/src/limits.h"

#include "core/src/format.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <variant>

namespace zarn::pdf {

namespace {

bool is_rect(const SubpathOp& op) { return std::holds_alternative<core::RectSegment>(op.value); }

// The axis-aligned box of a rectangle's four transformed corners. fmin and
// fmax skip a NaN beside a number, so one NaN operand does not blank the box.
core::RectShape device_box(const core::RectSegment& rect, const core::Transform& ctm) {
    const core::Point corners[4] = {core::transform_point(ctm, rect.x, rect.y),
                                    core::transform_point(ctm, rect.x + rect.width, rect.y),
                                    core::transform_point(ctm, rect.x + rect.width, rect.y + rect.height),
                                    core::transform_point(ctm, rect.x, rect.y + rect.height)};
    core::Point low = corners[0];
    core::Point high = corners[0];
    for (const core::Point& corner : corners) {
        low = {std::fmin(low.x, corner.x), std::fmin(low.y, corner.y)};
        high = {std::fmax(high.x, corner.x), std::fmax(high.y, corner.y)};
    }
    // A negative width or height comes out positive: x 10, y 20, width 5, height -4 under the
    // identity has corners from (10, 16) to (15, 20) and gives 10, 16, 5, 4.
    return {low.x, low.y, high.x - low.x, high.y - low.y};
}

// What every item of one operator shares.
PathItem item_template(const ContentInterpreter& run, std::uint32_t z_index) {
    const GraphicsState& state = run.graphics.state;
    PathItem item;
    item.clip_paths = state.clip_paths;
    item.shape.mask_group = state.soft_mask;
    // The scale is the length of the CTM's (a, b) vector, so a width of 2 with a = 3 and b = 4
    // becomes 10; c and d have no effect on it.
    item.shape.line_width = state.line_width * std::sqrt(state.ctm.a * state.ctm.a + state.ctm.b * state.ctm.b);
    item.shape.z_index = z_index;
    item.shape.stroke_color = state.stroke_rgb;
    item.shape.fill_color = state.fill_rgb;
    item.shape.fill_alpha = unit_to_byte(state.fill_alpha);
    item.shape.stroke_alpha = unit_to_byte(state.stroke_alpha);
    item.shape.blend_mode = state.blend_mode;
    return item;
}

// A run without a predicate keeps every shape.
bool keeps(const ContentInterpreter& run, const core::PathShape& shape) {
    return run.collect.keep_path_item == nullptr || run.collect.keep_path_item(shape);
}

// The count goes up before the filter is asked, so the item limit bounds the shapes made and not
// just those stored.
void append_item(ContentInterpreter& run, const PathItem& base, core::PathShape shape, bool stroked, bool filled) {
    ++run.output.path_items_made;
    if (!keeps(run, shape))
        return;
    PathItem& item = run.output.path_items.emplace_back(base);
    item.shape.kind = std::move(shape);
    item.shape.stroked = stroked;
    item.shape.filled = filled;
}

// Every operation must be a RectSegment, because the get_if result is dereferenced unchecked; the
// caller's all_of test ensures this.
void append_rect_items(ContentInterpreter& run, const PathItem& base, bool stroke, bool fill) {
    for (const SubpathOp& op : run.path.subpath_ops) {
        if (run.output.path_items_made >= limits::max_path_items) {
            if (!run.warned.path_limit) {
                run.warned.path_limit = true;
                run_warning(run, core::format("path segment count exceeded limit ({}), dropping further paths",
                                              limits::max_path_items));
            }
            return;
        }
        const auto* rect = std::get_if<core::RectSegment>(&op.value);
        append_item(run, base, {device_box(*rect, run.graphics.state.ctm)}, stroke, fill);
    }
}

// One Line per pair of consecutive points, and a rectangle's closing edge;
// the edges stop silently at the item limit.
void append_edges(ContentInterpreter& run, const PathItem& base, const DevicePolylines& polylines) {
    for (const PolylineRange& range : polylines.lines) {
        std::span<const core::Point> line = polylines.line(range);
        // The index runs one past the last point so that a rectangle can wrap: its four points
        // give edges 0-1, 1-2, 2-3 and 3-0. Three points of another polyline give two edges, since
        // a ClosePath has already repeated the first point where needed.
        for (std::size_t i = 1; i <= line.size(); ++i) {
            if (i == line.size() && !range.from_rect)
                break;
            if (run.output.path_items_made >= limits::max_path_items)
                return;
            core::Point from = line[i - 1];
            core::Point to = line[i % line.size()];
            append_item(run, base, {core::LineShape{from.x, from.y, to.x, to.y}}, true, false);
        }
    }
}

// Marks the whole budget as used even if some points were left, so later fills on the page are
// refused too, however small.
void polygon_budget_spent(ContentInterpreter& run) {
    PageBudget& budget = run.guards.page.polygon_points;
    budget.used = budget.limit;
    if (run.warned.polygon_budget)
        return;
    run.warned.polygon_budget = true;
    run_warning(run, core::format("filled path points exceeded page limit ({}), dropping further fills", budget.limit),
                PdfWarningKind::ResourceLimit);
}

}  // namespace

void append_path_items(ContentInterpreter& run, bool stroke, bool fill, core::FillRule fill_rule,
                       std::uint32_t z_index) {
    PathItem base = item_template(run, z_index);
    // An empty path passes this test and adds nothing. Rectangles are recorded even with both
    // flags false, as after W f, whereas other paths then give no items.
    if (std::all_of(run.path.subpath_ops.begin(), run.path.subpath_ops.end(), is_rect)) {
        append_rect_items(run, base, stroke, fill);
        return;
    }
    // The min keeps the unsigned subtraction from wrapping if the count has passed the limit.
    std::size_t room = limits::max_path_items - std::min(run.output.path_items_made, limits::max_path_items);
    if (room == 0 || (!stroke && !fill))
        return;

    // A filled polygon's points are charged to the page's budget; a polygon
    // the budget cannot take whole is not made (its edges still are).
    PageBudget& polygon_points = run.guards.page.polygon_points;
    const std::size_t most_polygon_points =
        std::size_t(std::min<std::uint64_t>(limits::max_polygon_points, polygon_points.room()));
    if (fill && most_polygon_points == 0) {
        polygon_budget_spent(run);
        fill = false;
        if (!stroke)
            return;
    }

    // The polygon keeps its first limits::max_polygon_points points; the edges need
    // no more than two points each for the items there is room for.
    std::size_t budget = std::max(fill ? most_polygon_points : 0, stroke ? 2 * room : 0);
    DevicePolylines& polylines = run.path.polyline_scratch;
    build_device_polylines(run.path.subpath_ops, run.graphics.state.ctm, budget, polylines);
    // Stroking can raise the point budget above what the page has left: with 500 points left and
    // room for 1000 edges, up to 2000 points are built untruncated, so the size is checked as
    // well. When the page could take a full-size polygon, a longer one is cut further down instead
    // of dropped.
    if (fill && most_polygon_points < limits::max_polygon_points &&
        (polylines.truncated || polylines.points.size() > most_polygon_points)) {
        polygon_budget_spent(run);
        fill = false;
    }

    // The polygon comes first in the items; its points are moved in after
    // the edges have been read from the same polylines.
    std::optional<std::size_t> polygon;
    // Kept apart from the index because a polygon the filter rejects is still charged to the page
    // and can still warn.
    bool polygon_made = false;
    if (fill && !polylines.lines.empty()) {
        core::PathShape shape{core::PolygonShape{{}, fill_rule}};
        polygon_made = true;
        // An index is stored, not a reference, since appending edges may reallocate the items.
        // append_item asks the predicate again, so its answer must be the same both times; it sees
        // the polygon before it has points.
        if (keeps(run, shape))
            polygon = run.output.path_items.size();
        append_item(run, base, std::move(shape), false, true);
    }
    if (stroke)
        append_edges(run, base, polylines);
    if (!polygon_made)
        return;
    bool cut = false;
    auto subpaths = polyline_lists(polylines, limits::max_polygon_points, cut);
    if ((cut || polylines.truncated) && !run.warned.polygon_points) {
        run.warned.polygon_points = true;
        run_warning(run, core::format("filled path exceeds {} points, truncating", limits::max_polygon_points),
                    PdfWarningKind::ResourceLimit);
    }
    // Only points that were kept are charged, and the checks above ensure that they fit in the
    // page's remaining room.
    for (const auto& subpath : subpaths)
        polygon_points.used += subpath.size();
    if (polygon)
        std::get_if<core::PolygonShape>(&run.output.path_items[*polygon].shape.kind.value)->subpaths =
            std::move(subpaths);
}

}  // namespace zarn::pdf
