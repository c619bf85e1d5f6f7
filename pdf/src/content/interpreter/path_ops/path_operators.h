// The path operators: construction (m l c v y h re) builds the current path,
// painting (S s f F f* B B* b b* n) turns it into path items and paint
// records, clipping (W W*) adds it to the graphics state's clip. They do
// anything only when the run collects paths.
#pragma once

#include "pdf/src/content/interpreter/content_interpreter.h"

#include <cstdint>

namespace zarn::pdf {

void move_to(ContentInterpreter& run);                 // m
void line_to(ContentInterpreter& run);                 // l
void curve_to(ContentInterpreter& run);                // c
void curve_to_from_current_point(ContentInterpreter& run);  // v
void curve_to_ending_at_control(ContentInterpreter& run);   // y
void close_subpath(ContentInterpreter& run);           // h
void append_rectangle(ContentInterpreter& run);        // re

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

void paint_path(ContentInterpreter& run, PaintOperator op);

// W (nonzero winding) and W* (even-odd).
void clip_path(ContentInterpreter& run, bool even_odd);

}  // namespace zarn::pdf
