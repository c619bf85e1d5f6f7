#include "pdf/src/content/interpreter/font_selection.h"

namespace zarn::pdf {

void set_font(ContentInterpreter&) {}

}  // namespace zarn::pdf
