/*
 * Gives the path operators empty bodies that ignore their arguments, so a call to one of these
 * definitions leaves the run's operands, path and output unchanged.
 */
#include "pdf/src/content/interpreter/path_ops/path_operators.h"

namespace zarn::pdf {

void move_to(ContentInterpreter&) {}
void line_to(ContentInterpreter&) {}
void curve_to(ContentInterpreter&) {}
void curve_to_from_current_point(ContentInterpreter&) {}
void curve_to_ending_at_control(ContentInterpreter&) {}
void close_subpath(ContentInterpreter&) {}
void append_rectangle(ContentInterpreter&) {}
void paint_path(ContentInterpreter&, PaintOperator) {}
void clip_path(ContentInterpreter&, bool) {}

}  // namespace zarn::pdf
