#include "pdf/src/content/interpreter/form_xobject.h"

namespace zarn::pdf {

void paint_form_xobject(ContentInterpreter&, std::string_view, ObjRef, PdfStream) {}

}  // namespace zarn::pdf
