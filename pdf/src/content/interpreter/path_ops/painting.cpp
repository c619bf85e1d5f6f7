#include "pdf/src/content/interpreter/path_ops/path_operators.h"

#include "pdf/src/content/color/color_conversion.h"
#include "pdf/src/content/interpreter/path_ops/path_items.h"

#include <utility>

namespace zarn::pdf {

namespace {

struct PaintFlags {
    bool close_first = false;
    bool stroke = false;
    bool fill = false;
    PathFillRule fill_rule = PathFillRule::NonZero;
};

constexpr PaintFlags paint_flags(PaintOperator op) {
    using enum PathFillRule;
    switch (op) {
    case PaintOperator::Stroke: return {false, true, false, NonZero};
    case PaintOperator::CloseStroke: return {true, true, false, NonZero};
    case PaintOperator::Fill: return {false, false, true, NonZero};
    case PaintOperator::FillEvenOdd: return {false, false, true, EvenOdd};
    case PaintOperator::FillStroke: return {false, true, true, NonZero};
    case PaintOperator::FillStrokeEvenOdd: return {false, true, true, EvenOdd};
    case PaintOperator::CloseFillStroke: return {true, true, true, NonZero};
    case PaintOperator::CloseFillStrokeEvenOdd: return {true, true, true, EvenOdd};
    case PaintOperator::EndPath: return {};
    }
    return {};
}

void end_path(ContentInterpreter& run) {
    run.path.subpath_ops.clear();  // keeps its capacity for the next path
    run.path.end_point = {};
    run.path.paint_segments.clear();
    run.path.subpath_start.reset();
    run.path.current_point.reset();
    run.path.pending_clip = false;
}

PdfStrokeStyle stroke_style(const GraphicsState& state) {
    PdfStrokeStyle style;
    style.dash.reserve(state.dash_array.size());
    for (double length : state.dash_array)
        style.dash.push_back(static_cast<float>(length));
    style.width = static_cast<float>(state.line_width);
    style.miter_limit = static_cast<float>(state.miter_limit);
    style.dash_phase = static_cast<float>(state.dash_phase);
    style.color = {state.stroke_rgb, unit_to_byte(state.stroke_alpha)};
    style.cap = state.line_cap;
    style.join = state.line_join;
    return style;
}

// The presentation record takes the paint segments; without one they are
// dropped all the same.
void record_paint_path(ContentInterpreter& run, const PaintFlags& flags) {
    if (!run.collect.paint || run.path.paint_segments.empty() || !(flags.stroke || flags.fill)) {
        run.path.paint_segments.clear();
        return;
    }
    const GraphicsState& state = run.graphics.state;
    PdfPaintPath record;
    record.segments = std::move(run.path.paint_segments);
    run.path.paint_segments.clear();
    if (flags.stroke)
        record.stroke = stroke_style(state);
    // FIXME: a fill with a pattern selected paints in fill_rgb, as when the
    // pattern is missing, until the run has a pattern table to fill from;
    // the pattern records will then count in the paint order below too.
    if (flags.fill) {
        record.fill_color = Rgba{state.fill_rgb, unit_to_byte(state.fill_alpha)};
        record.fill_rule = flags.fill_rule;
    }
    record.ctm = state.ctm;
    record.z_index = run.output.paint_paths.size();
    run.output.paint_paths.push_back(std::move(record));
}

}  // namespace

void paint_path(ContentInterpreter& run, PaintOperator op) {
    if (op == PaintOperator::EndPath || !run.collect.paths) {
        end_path(run);
        return;
    }
    PaintFlags flags = paint_flags(op);
    if (flags.close_first)
        close_subpath(run);
    // The path was a clip: W n and W f only clip, W S and W B clip and stroke.
    if (run.path.pending_clip) {
        run.path.pending_clip = false;
        flags.fill = false;
    }
    record_paint_path(run, flags);
    run.path.subpath_start.reset();
    run.path.current_point.reset();
    run.output.z_counter += 1;
    append_path_items(run, flags.stroke, flags.fill, flags.fill_rule, run.output.z_counter);
    end_path(run);
}

}  // namespace zarn::pdf
