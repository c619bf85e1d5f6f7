/*
 * Builds shading records, both for the sh operator and for fills and strokes with a shading
 * pattern. The caller supplies the transform and the clips, then sets the z index and pushes the
 * record itself. Paint budget is taken in two steps: a fixed cost with the clip points before
 * anything is read, and the triangles once their number is known. Failing the first gives no
 * record, failing the second a record without triangles.
 */
#include "pdf/src/content/interpreter/shading_operator.h"

#include "pdf/src/content/color/color_conversion.h"
#include "pdf/src/content/interpreter/paint_records.h"
#include "pdf/src/content/interpreter/path_ops/clip_paths.h"
#include "pdf/src/content/shading/function_shading.h"
#include "pdf/src/content/shading/mesh_shading.h"
#include "pdf/src/content/shading/shading_function.h"
#include "pdf/src/content/shading/shading_setup.h"

#include "core/src/format.h"

#include <utility>
#include <variant>

namespace zarn::pdf {

namespace {

std::uint64_t clips_point_count(const std::vector<core::ClipPath>& clips) {
    std::uint64_t points = 0;
    for (const core::ClipPath& clip : clips)
        points += clip_point_count(clip);
    return points;
}

}  // namespace

std::optional<core::PaintShading> shading_record(ContentInterpreter& run, const PdfObject& shading,
                                                 const core::Transform& ctm, std::vector<core::ClipPath> clips) {
    // Counted before the shading is read, so that a page past its budget
    // spends no time sampling. The clip's points count too: the record
    // keeps its own copy of them.
    if (!take_paint_budget(run, 1 + shading_sample_count + clips_point_count(clips)))
        return std::nullopt;
    core::PaintShading record;
    record.active_clips = std::move(clips);
    record.kind = setup_shading(shading, *run.environment.resolver, *run.environment.sink);
    const auto* other = std::get_if<core::UnsupportedShading>(&record.kind.value);
    // The kind stays unsupported for these types, and the triangles added here are what can be
    // drawn. A type outside 1 and 4 to 7 gets none.
    if (other && other->shading_type == 1) {
        // The function reports itself when it cannot be read.
        record.triangles = read_function_shading(shading, *run.environment.resolver, *run.environment.sink);
        // Each triangle counts as three points, so 200 triangles cost 600. The product is formed
        // in 64 bits.
        if (!take_paint_budget(run, 3 * std::uint64_t(record.triangles.size())))
            record.triangles = {};
    } else if (other && other->shading_type >= 4 && other->shading_type <= 7) {
        record.triangles = read_shading_mesh(shading, *run.environment.resolver, *run.environment.sink);
        // Tested before the budget below can empty the list, so the warning speaks only of a mesh
        // that gave no triangles itself.
        if (record.triangles.empty())
            run_warning(run,
                        core::format("sh: /ShadingType {} mesh gives no triangles, nothing drawn",
                                     other->shading_type),
                        PdfWarningKind::UnsupportedShadingType);
        if (!take_paint_budget(run, 3 * std::uint64_t(record.triangles.size())))
            record.triangles = {};
    }
    // The transform comes from the caller and not from the graphics state, since a pattern's
    // shading is placed by its own matrix.
    record.ctm = ctm;
    record.alpha = unit_to_byte(run.graphics.state.fill_alpha);
    record.blend_mode = run.graphics.state.blend_mode;
    record.mask_group = run.graphics.state.soft_mask;
    return record;
}

void paint_shading(ContentInterpreter& run) {
    if (run.operands.empty())
        return;
    // The name is the last operand; any operands before it are ignored.
    const auto* name = std::get_if<OperandName>(&run.operands.back().value);
    if (!name || !run.collect.paint)
        return;
    auto found = run.resources.shading_resources.find(name->text);
    if (found == run.resources.shading_resources.end()) {
        run_warning(run, core::format("sh: /Shading /{} not found in /Resources", name->text));
        return;
    }
    // A spent budget takes nothing more: no copy of the clip either.
    if (run.guards.page.paint_elements.spent())
        return;
    // The record gets a clone of the clip list, while the graphics state keeps its own for the
    // operators that follow.
    std::optional<core::PaintShading> record = shading_record(
        run, found->second, run.graphics.state.ctm, clone_clip_paths(run.graphics.state.clip_paths));
    if (!record)
        return;
    // Taken only once there is a record, so a shading refused by the budget uses up no z index.
    record->z_index = take_paint_z(run);
    run.output.paint_shadings.push_back(std::move(*record));
}

}  // namespace zarn::pdf
