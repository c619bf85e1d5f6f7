// Form XObjects: a Do of a form runs its content nested in the current run,
// under its own matrix and resources, within the run's nesting guards; forms
// known to draw nothing are skipped.
#pragma once

#include "pdf/src/content/interpreter/content_interpreter.h"
#include "pdf/src/object/object.h"

#include <string_view>

namespace zarn::pdf {

// The Form branch of Do, once the XObject `ref` named `name` has resolved to
// `stream`: the skip sets, the nested run, and recording a form that drew
// nothing.
void paint_form_xobject(ContentInterpreter& run, std::string_view name, ObjRef ref, PdfStream stream);

}  // namespace zarn::pdf
