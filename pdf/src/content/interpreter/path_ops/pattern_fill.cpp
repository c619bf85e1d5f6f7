#include "pdf/src/content/interpreter/path_ops/pattern_fill.h"

#include "pdf/src/content/color/color_conversion.h"
#include "pdf/src/content/interpreter/paint_records.h"
#include "pdf/src/content/interpreter/path_ops/clip_paths.h"
#include "pdf/src/content/interpreter/shading_operator.h"
#include "pdf/src/content/pattern/estimate_fill_color.h"
#include "pdf/src/content/pattern/fill_subpaths.h"
#include "pdf/src/content/pattern/shading_pattern.h"
#include "pdf/src/content/pattern/tiling_pattern.h"
#include "pdf/src/limits.h"

#include "core/src/format.h"

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace zarn::pdf {

namespace {

void report_missing(ContentInterpreter& run, const std::string& name) {
    std::unordered_set<std::string>& missing = run.warned.missing_patterns;
    if (missing.contains(name) || missing.size() >= limits::max_missing_pattern_names)
        return;
    missing.insert(name);
    run_warning(run, core::format("scn: Pattern /{} not found in /Resources /Pattern, falling through to base fill",
                                  name));
}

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

// A shading pattern: its shading, placed by the pattern's matrix, painted
// inside the clip and the filled area, which becomes one more clip.
bool fill_with_shading(ContentInterpreter& run, const std::string& name, const PdfObject& object,
                       core::FillRule rule) {
    const GraphicsState& state = run.graphics.state;
    std::optional<ShadingPattern> pattern =
        load_shading_pattern(name, object, *run.environment.resolver, *run.environment.sink);
    if (!pattern || run.guards.page.paint_elements.spent())
        return false;
    std::vector<core::Subpath> subpaths = path_to_fill_subpaths(run.path.paint_segments);
    if (subpaths.empty())
        return false;
    core::ClipPath area;
    for (core::Subpath& subpath : subpaths) {
        for (core::Point& point : subpath)
            point = core::transform_point(state.ctm, point.x, point.y);
    }
    area.subpaths = std::move(subpaths);
    area.fill_rule = rule == core::FillRule::EvenOdd ? core::ClipFillRule::EvenOdd : core::ClipFillRule::NonZero;
    std::vector<core::ClipPath> clips = clone_clip_paths(state.clip_paths);
    clips.push_back(std::move(area));
    std::optional<core::PaintShading> record =
        shading_record(run, pattern->shading, core::multiply(pattern->matrix, state.pattern_space), std::move(clips));
    // A shading that gives nothing to draw leaves the flat fill, as an
    // unreadable pattern does.
    const auto* unsupported = record ? std::get_if<core::UnsupportedShading>(&record->kind.value) : nullptr;
    if (!record || (unsupported && record->triangles.empty()))
        return false;
    record->z_index = painting_operator_z(run);
    run.output.paint_shadings.push_back(std::move(*record));
    return true;
}

}  // namespace

bool fill_with_pattern(ContentInterpreter& run, core::FillRule rule) {
    const GraphicsState& state = run.graphics.state;
    const std::string& name = *state.fill_pattern_name;
    auto found = run.resources.pattern_resources.find(name);
    if (found == run.resources.pattern_resources.end()) {
        report_missing(run, name);
        return false;
    }
    if (pattern_type(found->second, *run.environment.resolver) == 2)
        return fill_with_shading(run, name, found->second, rule);
    TilingPattern pattern = load_tiling_pattern(name, found->second, *run.environment.resolver, *run.environment.sink);
    auto* tile = std::get_if<TilingPattern::Tile>(&pattern.value);
    if (!tile)
        return false;
    std::vector<core::Subpath> subpaths = path_to_fill_subpaths(run.path.paint_segments);
    if (subpaths.empty())
        return false;
    if (!pattern_bytes_room(run, tile->content.size()) || !take_paint_budget(run, 1 + point_count(subpaths)))
        return false;
    run.guards.page.pattern_bytes.used += tile->content.size();

    core::PaintPattern record;
    record.resource_name = name;
    record.bbox = tile->bbox;
    record.xstep = tile->xstep;
    record.ystep = tile->ystep;
    record.matrix = tile->matrix;
    record.fallback_color = estimate_fill_color(tile->content);
    record.content_stream = std::move(tile->content);
    record.ctm_at_paint = state.ctm;
    record.alpha = unit_to_byte(state.fill_alpha);
    record.z_index = painting_operator_z(run);
    record.fill_subpaths = std::move(subpaths);
    record.fill_rule = rule;
    run.output.paint_patterns.push_back(std::move(record));
    return true;
}

}  // namespace zarn::pdf
