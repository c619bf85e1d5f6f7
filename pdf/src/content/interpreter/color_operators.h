// The colour operators: every colour becomes 8-bit RGB when the operator
// runs; the state keeps the RGB triple, the current colour space (read once
// when cs/CS selects it) and its component count, for the fill and for the
// stroke. Selecting a space sets its initial colour.
#pragma once

#include "pdf/src/content/interpreter/content_interpreter.h"

#include <cstdint>

namespace zarn::pdf {

enum class ColorTarget : std::uint8_t { Fill, Stroke };

void set_gray(ContentInterpreter& run, ColorTarget target);         // g G
void set_rgb(ContentInterpreter& run, ColorTarget target);          // rg RG
void set_cmyk(ContentInterpreter& run, ColorTarget target);         // k K
void set_color_space(ContentInterpreter& run, ColorTarget target);  // cs CS
void set_color(ContentInterpreter& run, ColorTarget target);        // sc scn SC SCN

}  // namespace zarn::pdf
