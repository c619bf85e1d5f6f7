/*
 * Gathers the text runs that a text object shows in clipping modes and turns them into one entry
 * of the graphics state's clip list. Runs are copied into the text object one by one, joined when
 * it ends, and then forgotten. Once the dropped flag is set, further runs are neither kept nor
 * applied until the text object's store is cleared.
 */
#include "pdf/src/content/interpreter/text_clip.h"

#include "pdf/src/content/interpreter/span_box.h"
#include "pdf/src/limits.h"

#include "core/src/document/text_clip.h"
#include "core/src/format.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zarn::pdf {

namespace {

core::SharedName shared_name(const std::shared_ptr<const std::string>& name) {
    return name ? core::SharedName(std::optional<std::string>(*name)) : core::SharedName();
}

// The run's box widened by its font size on every side: glyphs reach below
// the baseline, above the size and past their advances.
core::Subpath padded_box(const core::RawSpan& run) {
    // With font size 10, a box from (100, 200) to (150, 210) grows to (90, 190) and (160, 220). A
    // run without a size gets no padding.
    const double pad = run.font_size.value_or(0);
    const core::BoundingBox& box = run.bbox;
    const double x0 = box.x_min - pad;
    const double y0 = box.y_min - pad;
    const double x1 = box.x_max + pad;
    const double y1 = box.y_max + pad;
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

}  // namespace

void keep_clip_run(ContentInterpreter& run, const PdfTextSpan& span) {
    TextObject& text = run.text;
    if (!run.collect.paths || text.clip_runs_dropped)
        return;
    PageBudget& budget = run.guards.page.clip_points;
    const std::uint64_t cost = span.text.size() + 4;
    if (budget.room() < cost) {
        // The rest of the budget is given up too, so that a shorter run later on the page does not
        // fit either.
        budget.used = budget.limit;
        text.clip_runs_dropped = true;
        if (!run.warned.clip_budget) {
            run.warned.clip_budget = true;
            run_warning(run, core::format("clip points exceeded page limit ({}), dropping further clips", budget.limit),
                        PdfWarningKind::ResourceLimit);
        }
        return;
    }
    budget.used += cost;
    core::RawSpan& kept = text.clip_runs.emplace_back();
    static_cast<core::TextRun&>(kept) = static_cast<const core::TextRun&>(span);
    kept.bbox = raw_span_box(span);
    kept.font_name = shared_name(span.font_name);
    kept.font_id = shared_name(span.font_id);
    // A key that shares the id's string is left unset in the copy.
    if (span.font_key != span.font_id)
        kept.font_key = shared_name(span.font_key);
    kept.font_size = span.font_size;
}

void apply_text_clip(ContentInterpreter& run) {
    TextObject& text = run.text;
    if (!run.collect.paths || text.clip_runs.empty() || text.clip_runs_dropped ||
        run.graphics.state.clip_paths.size() >= limits::max_clip_paths)
        return;
    core::ClipPath clip;
    clip.subpaths.reserve(text.clip_runs.size());
    // The boxes become subpaths of one clip, which makes the region their union; a clip for each
    // run would intersect them and leave nothing of two words standing apart. They are built
    // before the runs are moved away below.
    for (const core::RawSpan& kept : text.clip_runs)
        clip.subpaths.push_back(padded_box(kept));
    clip.text = std::make_shared<const core::TextClip>(core::TextClip{std::move(text.clip_runs)});
    run.graphics.state.clip_paths = run.graphics.state.clip_paths.with(std::move(clip));
}

void forget_text_clip(ContentInterpreter& run) {
    TextObject& text = run.text;
    text.clip_runs_dropped = false;
    text.clip_runs.clear();
}

}  // namespace zarn::pdf
