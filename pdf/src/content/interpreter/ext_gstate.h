// The gs operator: applies a named graphics-state parameter dictionary of
// the run's ExtGState resources to the current graphics state.
#pragma once

#include "pdf/src/content/interpreter/content_interpreter.h"

#include <string_view>

namespace zarn::pdf {

// Applies the ExtGState resource `name` to the graphics state. Never fails: faults
// are warnings of the run and leave the state as it was.
void apply_ext_gstate(ContentInterpreter& run, std::string_view name);

}  // namespace zarn::pdf
