// Font selection: the Tf operator's font is loaded once per run (and once
// per document through the document's loaded-font cache), and the spans of
// a font share two interned name strings.
#pragma once

#include "pdf/src/content/interpreter/content_interpreter.h"

namespace zarn::pdf {

// Makes the current font (the state's font_name, font_ref) available to the
// run, loading it when the run has not yet.
void set_font(ContentInterpreter& run);

}  // namespace zarn::pdf
