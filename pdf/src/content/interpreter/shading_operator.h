// sh: paints a shading resource. The shading is read afresh (setup_shading)
// at every sh and recorded with the CTM, the fill opacity and the next
// paint z index; the current path and the clip stay as they are. Only a run
// that collects paint looks the name up. A name the page's /Shading lacks
// gives the warning "sh: /Shading /{} not found in /Resources"
// (InvalidState) and no record; a shading that cannot be read is recorded
// as unsupported. Forms resolve sh names through the page's table.
#pragma once

#include "pdf/src/content/interpreter/content_interpreter.h"

namespace zarn::pdf {

void paint_shading(ContentInterpreter& run);

}  // namespace zarn::pdf
