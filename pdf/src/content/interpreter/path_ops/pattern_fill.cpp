/*
 * Turns the current path and the selected pattern into one record on the run's output. The fill
 * and stroke entry points wrap their rule or style in a PatternUse and share one routine, which
 * looks the name up and sends shading patterns down one branch and tiling patterns down the other.
 * A false answer means that no record was pushed, so the caller can still paint flat; budget taken
 * on the way is not given back. Tile bytes, paint elements and warnings are counted on the run
 * itself.
 */
#include "pdf/src/content/interpreter/path_ops/pattern_fill.h"

#include "pdf/src/content/color/color_conversion.h"
#include "pdf/src/content/interpreter/paint_records.h"
#include "pdf/src/content/interpreter/pattern_cell.h"
#include "pdf/src/content/interpreter/path_ops/clip_paths.h"
#include "pdf/src/content/interpreter/shading_operator.h"
#include "pdf/src/content/pattern/estimate_fill_color.h"
#include "pdf/src/content/pattern/fill_subpaths.h"
#include "pdf/src/content/pattern/shading_pattern.h"
#include "pdf/src/content/pattern/tiling_pattern.h"
#include "pdf/src/limits.h"

#include "core/src/format.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace zarn::pdf {

namespace {

// Once the set of names is full, further missing names are dropped without a warning, so content
// that names endless patterns can grow neither the set nor the warnings.
void report_missing(ContentInterpreter& run, const std::string& name) {
    std::unordered_set<std::string>& missing = run.warned.missing_patterns;
    if (missing.contains(name) || missing.size() >= limits::max_missing_pattern_names)
        return;
    missing.insert(name);
    run_warning(run, core::format("scn: Pattern /{} not found in /Resources /Pattern, falling through to base fill",
                                  name));
}

// Only tests for room; the caller adds the bytes once its other checks pass. The first refusal
// closes the budget for good: with a limit of 100 and 90 used, a tile of 20 sets used to 100, and
// a later tile of 5 is refused too.
bool pattern_bytes_room(ContentInterpreter& run, std::uint64_t bytes) {
    PageBudget& budget = run.guards.page.pattern_bytes;
    if (bytes <= budget.room())
        return true;
    budget.used = budget.limit;
    if (!run.warned.pattern_budget) {
        run.warned.pattern_budget = true;
        run_warning(run,
                    core::format("pattern tile content exceeded page limit ({}), dropping further pattern fills",
                                 budget.limit),
                    PdfWarningKind::ResourceLimit);
    }
    return false;
}

std::uint64_t point_count(const std::vector<core::Subpath>& subpaths) {
    std::uint64_t points = 0;
    for (const core::Subpath& subpath : subpaths)
        points += subpath.size();
    return points;
}

// How a painting operator uses the pattern: the fill with its rule, or the
// stroke with its style, whose outline is the area painted.
struct PatternUse {
    core::FillRule rule = core::FillRule::NonZeroWinding;
    // Its presence is what makes the use a stroke; the shading branch then ignores the rule.
    std::optional<core::StrokeStyle> stroke;
};

// Copies the segments untransformed and puts the CTM beside them, whereas the shading branch
// transforms a filled area's points before storing them.
core::StrokeArea stroke_area(const ContentInterpreter& run, const core::StrokeStyle& style) {
    return core::StrokeArea{
        std::vector<core::PathSegment>(run.path.paint_segments.begin(), run.path.paint_segments.end()), style,
        run.graphics.state.ctm};
}

// A shading pattern: its shading, placed by the pattern's matrix, painted
// inside the clip and the filled area, which becomes one more clip; or, for
// a stroke, inside the clip and the stroke's outline.
bool paint_with_shading(ContentInterpreter& run, const std::string& name, const PdfObject& object,
                        const PatternUse& use) {
    const GraphicsState& state = run.graphics.state;
    std::optional<ShadingPattern> pattern =
        load_shading_pattern(name, object, *run.environment.resolver, *run.environment.sink);
    // A spent budget is noticed here, before the clip list and the path are copied for nothing.
    if (!pattern || run.guards.page.paint_elements.spent())
        return false;
    std::vector<core::ClipPath> clips = clone_clip_paths(state.clip_paths);
    if (!use.stroke) {
        std::vector<core::Subpath> subpaths = path_to_fill_subpaths(run.path.paint_segments);
        if (subpaths.empty())
            return false;
        core::ClipPath area;
        // Clips are held in page space, so each point goes through the CTM before the area joins
        // them.
        for (core::Subpath& subpath : subpaths) {
            for (core::Point& point : subpath)
                point = core::transform_point(state.ctm, point.x, point.y);
        }
        area.subpaths = std::move(subpaths);
        area.fill_rule =
            use.rule == core::FillRule::EvenOdd ? core::ClipFillRule::EvenOdd : core::ClipFillRule::NonZero;
        // shading_record charges the points of every clip it is given, so the filled area is paid
        // for there. A stroke adds no clip, which is why the other branch charges its segments
        // here.
        clips.push_back(std::move(area));
    } else if (!take_paint_budget(run, run.path.paint_segments.size())) {
        return false;
    }
    // The pattern's matrix applies first and the pattern space second. The current CTM is left
    // out, so a change of CTM before the fill moves the path but not the shading.
    std::optional<core::PaintShading> record =
        shading_record(run, pattern->shading, core::multiply(pattern->matrix, state.pattern_space), std::move(clips));
    // A shading that gives nothing to draw leaves the flat fill, as an
    // unreadable pattern does.
    const auto* unsupported = record ? std::get_if<core::UnsupportedShading>(&record->kind.value) : nullptr;
    // Function and mesh shadings keep the unsupported kind and carry their drawing as triangles,
    // so the kind alone is no reason to refuse; it must also have no triangles.
    if (!record || (unsupported && record->triangles.empty()))
        return false;
    if (use.stroke)
        record->stroke_area = stroke_area(run, *use.stroke);
    record->z_index = painting_operator_z(run);
    run.output.paint_shadings.push_back(std::move(*record));
    return true;
}

bool paint_with_pattern(ContentInterpreter& run, const std::string& name, const PatternUse& use) {
    const GraphicsState& state = run.graphics.state;
    auto found = run.resources.pattern_resources.find(name);
    if (found == run.resources.pattern_resources.end()) {
        report_missing(run, name);
        return false;
    }
    // Type 2 is a shading pattern. Any other type goes to the tiling loader, whose result holds a
    // Tile only when the pattern could be used.
    if (pattern_type(found->second, *run.environment.resolver) == 2)
        return paint_with_shading(run, name, found->second, use);
    TilingPattern pattern = load_tiling_pattern(name, found->second, *run.environment.resolver, *run.environment.sink);
    auto* tile = std::get_if<TilingPattern::Tile>(&pattern.value);
    if (!tile)
        return false;
    std::vector<core::Subpath> subpaths = path_to_fill_subpaths(run.path.paint_segments);
    // A stroke may go on without polygons: a single line encloses nothing but still has an outline
    // to paint.
    if (subpaths.empty() && !use.stroke)
        return false;
    // The record costs one element plus its points: a fill with subpaths of 4 and 3 points takes
    // 8, a stroke of 4 segments takes 5.
    const std::uint64_t points = use.stroke ? run.path.paint_segments.size() : point_count(subpaths);
    // The byte test comes first, so a tile refused for its size takes nothing from the paint
    // budget.
    if (!pattern_bytes_room(run, tile->content.size()) || !take_paint_budget(run, 1 + points))
        return false;
    // Counted before the cell is asked for, so the bytes stay counted even when no cell comes
    // back.
    run.guards.page.pattern_bytes.used += tile->content.size();
    // The cell runs nested, on a path and state of its own; one that does
    // not run leaves the flat fill.
    std::shared_ptr<const core::PatternCell> cell = pattern_cell(run, *tile);
    if (!cell)
        return false;

    core::PaintPattern record;
    record.cell = std::move(cell);
    record.resource_name = name;
    record.bbox = tile->bbox;
    record.xstep = tile->xstep;
    record.ystep = tile->ystep;
    record.matrix = core::multiply(tile->matrix, state.pattern_space);
    record.ctm_at_paint = state.ctm;
    record.alpha = unit_to_byte(use.stroke ? state.stroke_alpha : state.fill_alpha);
    record.blend_mode = state.blend_mode;
    record.z_index = painting_operator_z(run);
    record.fill_subpaths = std::move(subpaths);
    record.fill_rule = use.rule;
    // A clip asked for along with this path takes effect only after the path is painted, so while
    // one is pending the record takes the clip from before it.
    record.clip = run.path.pending_clip ? run.path.clip_before_pending : state.clip_paths;
    record.mask_group = state.soft_mask;
    if (tile->uncoloured)
        record.cell_color = use.stroke ? state.stroke_rgb : state.fill_rgb;
    // A coloured tile has no cell colour, so its fallback is estimated from the content stream
    // instead.
    record.fallback_color = record.cell_color ? record.cell_color : estimate_fill_color(tile->content);
    if (use.stroke)
        record.stroke_area = stroke_area(run, *use.stroke);
    // Moved last, because the byte count, the cell and the colour estimate all read the content
    // first.
    record.content_stream = std::move(tile->content);
    run.output.paint_patterns.push_back(std::move(record));
    return true;
}

}  // namespace

bool fill_with_pattern(ContentInterpreter& run, core::FillRule rule) {
    // A fill pattern must be selected, as the optional is read unchecked. The name is copied so
    // that the reference passed down does not point into graphics state that a nested run
    // replaces.
    const std::string name = *run.graphics.state.fill_pattern_name;
    return paint_with_pattern(run, name, PatternUse{rule, std::nullopt});
}

bool stroke_with_pattern(ContentInterpreter& run, const core::StrokeStyle& style) {
    const std::string name = *run.graphics.state.stroke_pattern_name;
    // The rule is only a filler here, since the area painted comes from the stroke's outline.
    return paint_with_pattern(run, name, PatternUse{core::FillRule::NonZeroWinding, style});
}

}  // namespace zarn::pdf
