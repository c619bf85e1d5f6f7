// The path operators: construction (m l c v y h re) builds the current path,
// painting (S s f F f* B B* b b* n) turns it into path items and paint
// paths, clipping (W W*) adds it to the graphics state's clip. They do
// anything only when the run collects paths.
#pragma once

#include "pdf/src/content/interpreter/content_interpreter.h"
#include "pdf/src/content/interpreter/path_ops/path_records.h"

#include <cstdint>

namespace zarn::pdf {

void move_to(ContentInterpreter& run);                 // m
void line_to(ContentInterpreter& run);                 // l
void curve_to(ContentInterpreter& run);                // c
void curve_to_from_current_point(ContentInterpreter& run);  // v
void curve_to_ending_at_control(ContentInterpreter& run);   // y
void close_subpath(ContentInterpreter& run);           // h
void append_rectangle(ContentInterpreter& run);        // re

// Appends to the path under construction while it holds fewer than 100000
// operations; past that the operation is dropped with the warning "subpath
// op count exceeded limit (100000), dropping further ops" (InvalidState).
// This warning and paint_path's item-limit warning share one flag: a run
// gives at most one of the two, once.
void push_subpath_op(ContentInterpreter& run, const SubpathOp& op);

enum class PaintOperator : std::uint8_t {
    Stroke,                     // S
    CloseStroke,                // s
    Fill,                       // f F
    FillEvenOdd,                // f*
    FillStroke,                 // B
    FillStrokeEvenOdd,          // B*
    CloseFillStroke,            // b
    CloseFillStrokeEvenOdd,     // b*
    EndPath,                    // n
};

// Paints the path and ends it. Makes path items (at most 100000 in a run)
// and, when the run collects paint, a paint path; n, or any operator while
// the run does not collect paths, only ends the path. Warnings: "path
// segment count exceeded limit (100000), dropping further paths"
// (InvalidState) when a rectangle-only path meets the item limit, unless
// the run already gave a limit warning; "filled path exceeds 100000 points,
// truncating" (ResourceLimit, once per run) when a filled polygon keeps only
// its first 100000 points.
void paint_path(ContentInterpreter& run, PaintOperator op);

// W (NonZero) and W* (EvenOdd): adds the path to the state's clip,
// up to 64 clips (a further one is dropped silently), and leaves the path to
// the painting operator that follows, which then does not fill. A clip keeps
// at most 100000 points, with one warning per run "clip path exceeds 100000
// points, truncating" (ResourceLimit).
void clip_path(ContentInterpreter& run, core::ClipFillRule rule);

}  // namespace zarn::pdf
