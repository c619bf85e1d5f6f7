#include "pdf/src/content/interpreter/color_operators.h"

namespace zarn::pdf {

void set_gray(ContentInterpreter&, ColorTarget) {}
void set_rgb(ContentInterpreter&, ColorTarget) {}
void set_cmyk(ContentInterpreter&, ColorTarget) {}
void set_color_space(ContentInterpreter&, ColorTarget) {}
void set_color(ContentInterpreter&, ColorTarget) {}

}  // namespace zarn::pdf
