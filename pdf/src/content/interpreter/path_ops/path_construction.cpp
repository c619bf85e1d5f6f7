#include "pdf/src/content/interpreter/path_ops/path_operators.h"
#include "pdf/src/limits.h"

#include "core/src/format.h"
#include "core/src/values.h"

#include <optional>
#include <variant>

namespace zarn::pdf {

namespace {

// The point an operation ends at; a ClosePath leaves the previous one.
std::optional<core::Point> end_point(const SubpathOp& op) {
    return std::visit(core::Overloaded{
                          [](const core::MoveTo& move) -> std::optional<core::Point> {
                              return core::Point{move.x, move.y};
                          },
                          [](const core::LineTo& line) -> std::optional<core::Point> {
                              return core::Point{line.x, line.y};
                          },
                          [](const core::RectSegment& rect) -> std::optional<core::Point> {
                              return core::Point{rect.x, rect.y};
                          },
                          [](const core::CurveTo& curve) -> std::optional<core::Point> {
                              return core::Point{curve.ex, curve.ey};
                          },
                          [](const core::ClosePath&) -> std::optional<core::Point> { return std::nullopt; },
                      },
                      op.value);
}

// Paint segments go to the paint path, which takes the list along; most
// paths are a few segments, so a new list starts with room for a rectangle
// and a little more instead of growing one at a time.
void add_paint_segment(ContentInterpreter& run, core::PathSegment segment) {
    if (run.path.paint_segments.capacity() == 0)
        run.path.paint_segments.reserve(8);
    run.path.paint_segments.push_back(segment);
}

// The presentation path's curve: its end becomes the current point.
void add_paint_curve(ContentInterpreter& run, const core::CurveTo& curve) {
    add_paint_segment(run, {curve});
    run.path.current_point = core::Point{curve.ex, curve.ey};
}

}  // namespace

void push_subpath_op(ContentInterpreter& run, const SubpathOp& op) {
    if (run.path.subpath_ops.size() < limits::max_subpath_ops) {
        if (auto end = end_point(op))
            run.path.end_point = *end;
        run.path.subpath_ops.push_back(op);
        return;
    }
    if (run.warned.path_limit)
        return;
    run.warned.path_limit = true;
    run_warning(run,
                core::format("subpath op count exceeded limit ({}), dropping further ops", limits::max_subpath_ops));
}

void move_to(ContentInterpreter& run) {
    if (!run.collect.paths)
        return;
    auto xy = pop_operands<2>(run);
    if (!xy)
        return;
    core::MoveTo move{(*xy)[0], (*xy)[1]};
    push_subpath_op(run, {move});
    if (!run.collect.paint)
        return;
    add_paint_segment(run, {move});
    run.path.subpath_start = run.path.current_point = core::Point{move.x, move.y};
}

void line_to(ContentInterpreter& run) {
    if (!run.collect.paths)
        return;
    auto xy = pop_operands<2>(run);
    if (!xy)
        return;
    core::LineTo line{(*xy)[0], (*xy)[1]};
    push_subpath_op(run, {line});
    if (!run.collect.paint)
        return;
    add_paint_segment(run, {line});
    run.path.current_point = core::Point{line.x, line.y};
}

void curve_to(ContentInterpreter& run) {
    if (!run.collect.paths)
        return;
    auto n = pop_operands<6>(run);
    if (!n)
        return;
    core::CurveTo curve{(*n)[0], (*n)[1], (*n)[2], (*n)[3], (*n)[4], (*n)[5]};
    push_subpath_op(run, {curve});
    if (run.collect.paint)
        add_paint_curve(run, curve);
}

// v: the first control point is the current point. The path items take it
// from the operations (the end of the last one that is not a ClosePath);
// the presentation path prefers its own current point, which follows h
// back to the subpath's start.
void curve_to_from_current_point(ContentInterpreter& run) {
    if (!run.collect.paths)
        return;
    auto n = pop_operands<4>(run);
    if (!n)
        return;
    core::Point derived = run.path.end_point;
    push_subpath_op(run, {core::CurveTo{derived.x, derived.y, (*n)[0], (*n)[1], (*n)[2], (*n)[3]}});
    if (!run.collect.paint)
        return;
    core::Point first = run.path.current_point.value_or(derived);
    add_paint_curve(run, core::CurveTo{first.x, first.y, (*n)[0], (*n)[1], (*n)[2], (*n)[3]});
}

// y: the second control point is the end point.
void curve_to_ending_at_control(ContentInterpreter& run) {
    if (!run.collect.paths)
        return;
    auto n = pop_operands<4>(run);
    if (!n)
        return;
    core::CurveTo curve{(*n)[0], (*n)[1], (*n)[2], (*n)[3], (*n)[2], (*n)[3]};
    push_subpath_op(run, {curve});
    if (run.collect.paint)
        add_paint_curve(run, curve);
}

void close_subpath(ContentInterpreter& run) {
    if (!run.collect.paths)
        return;
    push_subpath_op(run, {core::ClosePath{}});
    if (!run.collect.paint)
        return;
    add_paint_segment(run, {core::ClosePath{}});
    if (run.path.subpath_start)
        run.path.current_point = run.path.subpath_start;
}

void append_rectangle(ContentInterpreter& run) {
    if (!run.collect.paths)
        return;
    auto n = pop_operands<4>(run);
    if (!n)
        return;
    auto [x, y, width, height] = *n;
    push_subpath_op(run, {core::RectSegment{x, y, width, height}});
    if (!run.collect.paint)
        return;
    add_paint_segment(run, {core::MoveTo{x, y}});
    add_paint_segment(run, {core::LineTo{x + width, y}});
    add_paint_segment(run, {core::LineTo{x + width, y + height}});
    add_paint_segment(run, {core::LineTo{x, y + height}});
    add_paint_segment(run, {core::ClosePath{}});
    run.path.subpath_start = run.path.current_point = core::Point{x, y};
}

}  // namespace zarn::pdf
