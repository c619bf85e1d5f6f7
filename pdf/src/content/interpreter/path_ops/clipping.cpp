#include "pdf/src/content/interpreter/path_ops/path_operators.h"
#include "pdf/src/limits.h"

#include "pdf/src/content/interpreter/path_ops/device_polylines.h"

#include "core/src/format.h"

#include <algorithm>
#include <cstdint>

#include <utility>

namespace zarn::pdf {

namespace {

// Path items hold the clips they were painted under, so every clip made
// lasts the run: their points are charged to the page's budget. A clip the
// budget cannot take whole is not made.
void add_clip(ContentInterpreter& run, core::ClipFillRule rule) {
    PageBudget& budget = run.guards.page.clip_points;
    DevicePolylines& polylines = run.path.polyline_scratch;
    const std::size_t most = std::size_t(std::min<std::uint64_t>(limits::max_clip_points, budget.room()));
    build_device_polylines(run.path.subpath_ops, run.graphics.state.ctm, most, polylines);
    if (polylines.truncated && most < limits::max_clip_points) {
        budget.used = budget.limit;
        if (!run.warned.clip_budget) {
            run.warned.clip_budget = true;
            run_warning(run, core::format("clip points exceeded page limit ({}), dropping further clips", budget.limit),
                        PdfWarningKind::ResourceLimit);
        }
        return;
    }
    if (polylines.lines.empty())
        return;
    bool cut = false;
    core::ClipPath clip{polyline_lists(polylines, limits::max_clip_points, cut), rule};
    if (polylines.truncated && !run.warned.clip_points) {
        run.warned.clip_points = true;
        run_warning(run, core::format("clip path exceeds {} points, truncating", limits::max_clip_points),
                    PdfWarningKind::ResourceLimit);
    }
    budget.used += polylines.points.size();
    run.graphics.state.clip_paths = run.graphics.state.clip_paths.with(std::move(clip));
}

}  // namespace

void clip_path(ContentInterpreter& run, core::ClipFillRule rule) {
    if (!run.path.pending_clip)
        run.path.clip_before_pending = run.graphics.state.clip_paths;
    // A full clip list drops the new clip, so its polylines are not built.
    if (run.collect.paths && !run.path.subpath_ops.empty() &&
        run.graphics.state.clip_paths.size() < limits::max_clip_paths)
        add_clip(run, rule);
    run.path.pending_clip = true;
}

}  // namespace zarn::pdf
