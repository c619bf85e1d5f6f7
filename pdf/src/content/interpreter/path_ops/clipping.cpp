#include "pdf/src/content/interpreter/path_ops/path_operators.h"
#include "pdf/src/limits.h"

#include "pdf/src/content/interpreter/path_ops/device_polylines.h"

#include "core/src/format.h"

#include <utility>

namespace zarn::pdf {

namespace {

void add_clip(ContentInterpreter& run, core::ClipFillRule rule) {
    DevicePolylines& polylines = run.path.polyline_scratch;
    build_device_polylines(run.path.subpath_ops, run.graphics.state.ctm, limits::max_clip_points, polylines);
    if (polylines.lines.empty())
        return;
    bool cut = false;
    core::ClipPath clip{polyline_lists(polylines, limits::max_clip_points, cut), rule};
    if (polylines.truncated && !run.warned.clip_points) {
        run.warned.clip_points = true;
        run_warning(run, core::format("clip path exceeds {} points, truncating", limits::max_clip_points),
                    PdfWarningKind::ResourceLimit);
    }
    run.graphics.state.clip_paths = run.graphics.state.clip_paths.with(std::move(clip));
}

}  // namespace

void clip_path(ContentInterpreter& run, core::ClipFillRule rule) {
    // A full clip list drops the new clip, so its polylines are not built.
    if (run.collect.paths && !run.path.subpath_ops.empty() &&
        run.graphics.state.clip_paths.size() < limits::max_clip_paths)
        add_clip(run, rule);
    run.path.pending_clip = true;
}

}  // namespace zarn::pdf
