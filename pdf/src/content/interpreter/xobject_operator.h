// The Do operator: finds a named XObject among the run's resources, refuses
// cycles and runaway nesting, resolves it and hands it on by /Subtype.
#pragma once

#include "pdf/src/content/interpreter/content_interpreter.h"

namespace zarn::pdf {

// Do. Every fault (unknown name, cycle, depth, unresolvable reference,
// missing or unknown /Subtype) is a warning of the run and draws nothing.
void paint_xobject(ContentInterpreter& run);

}  // namespace zarn::pdf
