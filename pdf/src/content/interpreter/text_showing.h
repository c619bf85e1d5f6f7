// Text showing: each string operand of Tj, ', " and TJ becomes at most one
// positioned span, measured glyph by glyph, and moves the text matrix by its
// advance.
#pragma once

#include "pdf/src/content/interpreter/content_interpreter.h"

#include <string>
#include <string_view>

namespace zarn::pdf {

// Shows one string operand: moves the text matrix by the string's advance
// and appends at most one span (or gives the span-limit warning once).
void show_text(ContentInterpreter& run, std::string_view bytes);

// The text of a string in the current font (U+FFFD when no font is loaded).
std::string decode_glyphs(ContentInterpreter& run, std::string_view bytes);

// Measures a string in the current font into the run's per-glyph scratch
// lists and moves the text matrix by its advance.
void glyph_metrics(ContentInterpreter& run, std::string_view bytes);

}  // namespace zarn::pdf
