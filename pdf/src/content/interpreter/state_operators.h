// The graphics-state operators: q and Q with the save stack, cm, and the line
// parameters w, J, j, M, d, and gs. Each reads the operands given since the
// previous keyword; missing or wrong operands leave the state as it was.
#pragma once

#include "pdf/src/content/interpreter/content_interpreter.h"

namespace zarn::pdf {

void save_graphics_state(ContentInterpreter& run);     // q
void restore_graphics_state(ContentInterpreter& run);  // Q
void concat_matrix(ContentInterpreter& run);           // cm
void set_line_width(ContentInterpreter& run);          // w
void set_line_cap(ContentInterpreter& run);            // J
void set_line_join(ContentInterpreter& run);           // j
void set_miter_limit(ContentInterpreter& run);         // M
void set_dash(ContentInterpreter& run);                // d
void set_graphics_state_parameters(ContentInterpreter& run);  // gs

}  // namespace zarn::pdf
