#include "pdf/src/content/interpreter/path_ops/path_operators.h"

#include "pdf/src/content/color/color_conversion.h"
#include "pdf/src/content/interpreter/paint_records.h"
#include "pdf/src/content/interpreter/path_ops/path_items.h"
#include "pdf/src/content/interpreter/path_ops/pattern_fill.h"


#include <cstdint>
#include <utility>
#include <vector>

namespace zarn::pdf {

namespace {

struct PaintFlags {
    bool close_first = false;
    bool stroke = false;
    bool fill = false;
    core::FillRule fill_rule = core::FillRule::NonZeroWinding;
};

constexpr PaintFlags paint_flags(PaintOperator op) {
    using enum core::FillRule;
    switch (op) {
    case PaintOperator::Stroke: return {false, true, false, NonZeroWinding};
    case PaintOperator::CloseStroke: return {true, true, false, NonZeroWinding};
    case PaintOperator::Fill: return {false, false, true, NonZeroWinding};
    case PaintOperator::FillEvenOdd: return {false, false, true, EvenOdd};
    case PaintOperator::FillStroke: return {false, true, true, NonZeroWinding};
    case PaintOperator::FillStrokeEvenOdd: return {false, true, true, EvenOdd};
    case PaintOperator::CloseFillStroke: return {true, true, true, NonZeroWinding};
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
    run.path.clip_before_pending = {};
}

// Cap and join codes outside 0..2 cannot come from the content operators,
// which ignore them; should one arrive, it paints as the default would.
core::LineCap line_cap(std::uint8_t code) {
    switch (code) {
    case 1: return core::LineCap::Round;
    case 2: return core::LineCap::ProjectingSquare;
    default: return core::LineCap::Butt;
    }
}

core::LineJoin line_join(std::uint8_t code) {
    switch (code) {
    case 1: return core::LineJoin::Round;
    case 2: return core::LineJoin::Bevel;
    default: return core::LineJoin::Miter;
    }
}

core::StrokeStyle stroke_style(const GraphicsState& state) {
    core::StrokeStyle style;
    style.line_width = static_cast<float>(state.line_width);
    style.line_cap = line_cap(state.line_cap);
    style.line_join = line_join(state.line_join);
    style.miter_limit = static_cast<float>(state.miter_limit);
    style.dash_pattern.reserve(state.dash_array.size());
    for (double length : state.dash_array)
        style.dash_pattern.push_back(static_cast<float>(length));
    style.dash_phase = static_cast<float>(state.dash_phase);
    style.color = state.stroke_rgb;
    style.alpha = unit_to_byte(state.stroke_alpha);
    return style;
}

// Records the current path as a paint path with the fill and stroke that
// `flags` ask for; the segments stay. The record, its segments and its dash
// pattern count against the page's budget; a record it cannot take is
// dropped.
void push_paint_path(ContentInterpreter& run, PaintFlags flags) {
    const GraphicsState& state = run.graphics.state;
    const std::uint64_t cost = 1 + run.path.paint_segments.size() + (flags.stroke ? state.dash_array.size() : 0);
    if (!take_paint_budget(run, cost))
        return;
    core::PaintPath record;
    // Copied at their size: the scratch list keeps the capacity of the
    // longest path so far (a long clip path ended by n, say), which a
    // moved-out list would carry into every later record.
    record.segments.assign(run.path.paint_segments.begin(), run.path.paint_segments.end());
    if (flags.fill) {
        record.fill = flags.fill_rule;
        record.fill_color = state.fill_rgb;
        record.fill_alpha = unit_to_byte(state.fill_alpha);
    }
    if (flags.stroke)
        record.stroke = stroke_style(state);
    record.blend_mode = state.blend_mode;
    record.ctm = state.ctm;
    record.clip = run.path.pending_clip ? run.path.clip_before_pending : state.clip_paths;
    record.mask_group = state.soft_mask;
    record.z_index = painting_operator_z(run);
    run.output.paint_paths.push_back(std::move(record));
}

// The presentation records of a painting operator: a pattern record when
// it fills with a pattern selected and the pattern gives one, another when
// it strokes with one, and a paint path for the rest. Each record painted
// before another of the same operator takes its own paint order value.
void record_paint(ContentInterpreter& run, PaintFlags flags) {
    if (!run.collect.paint || run.path.paint_segments.empty() || !(flags.stroke || flags.fill)) {
        run.path.paint_segments.clear();
        return;
    }
    const GraphicsState& state = run.graphics.state;
    if (flags.fill && state.fill_pattern_name && fill_with_pattern(run, flags.fill_rule)) {
        flags.fill = false;
        if (!flags.stroke) {
            run.path.paint_segments.clear();
            return;
        }
        // The pattern keeps the value it took; the stroke, painted over
        // it, and the operator's path items take the next.
        take_paint_z(run);
    }
    if (flags.stroke && state.stroke_pattern_name) {
        if (flags.fill) {
            // A flat fill goes first, as a record of its own.
            push_paint_path(run, PaintFlags{false, false, true, flags.fill_rule});
            flags.fill = false;
            take_paint_z(run);
        }
        if (stroke_with_pattern(run, stroke_style(run.graphics.state))) {
            run.path.paint_segments.clear();
            return;
        }
    }
    push_paint_path(run, flags);
    run.path.paint_segments.clear();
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
    // The flag stays up through record_paint, which paints under the clip
    // in force before W.
    if (run.path.pending_clip)
        flags.fill = false;
    record_paint(run, flags);
    run.path.pending_clip = false;
    run.path.subpath_start.reset();
    run.path.current_point.reset();
    run.output.z_counter += 1;
    append_path_items(run, flags.stroke, flags.fill, flags.fill_rule, run.output.z_counter);
    end_path(run);
}

}  // namespace zarn::pdf
