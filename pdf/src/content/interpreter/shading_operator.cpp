#include "pdf/src/content/interpreter/shading_operator.h"

#include "pdf/src/content/color/color_conversion.h"
#include "pdf/src/content/interpreter/paint_records.h"
#include "pdf/src/content/interpreter/path_ops/clip_paths.h"
#include "pdf/src/content/shading/shading_function.h"
#include "pdf/src/content/shading/shading_setup.h"

#include "core/src/format.h"

#include <utility>
#include <variant>

namespace zarn::pdf {

namespace {

std::uint64_t clips_point_count(const ClipPaths& clips) {
    std::uint64_t points = 0;
    for (std::size_t i = 0; i < clips.size(); ++i)
        points += clip_point_count(clips[i]);
    return points;
}

}  // namespace

void paint_shading(ContentInterpreter& run) {
    if (run.operands.empty())
        return;
    const auto* name = std::get_if<OperandName>(&run.operands.back().value);
    if (!name || !run.collect.paint)
        return;
    auto found = run.resources.shading_resources.find(name->text);
    if (found == run.resources.shading_resources.end()) {
        run_warning(run, core::format("sh: /Shading /{} not found in /Resources", name->text));
        return;
    }
    // Counted before the shading is read, so that a page past its budget
    // spends no time sampling. The clip's points count too: the record
    // keeps its own copy of them.
    const ClipPaths& clips = run.graphics.state.clip_paths;
    if (!take_paint_budget(run, 1 + shading_sample_count + clips_point_count(clips)))
        return;
    core::PaintShading record;
    record.active_clips = clone_clip_paths(clips);
    record.kind = setup_shading(found->second, *run.environment.resolver, *run.environment.sink);
    record.ctm = run.graphics.state.ctm;
    record.alpha = unit_to_byte(run.graphics.state.fill_alpha);
    record.z_index = take_paint_z(run);
    run.output.paint_shadings.push_back(std::move(record));
}

}  // namespace zarn::pdf
