#include "pdf/src/content/interpreter/text_showing.h"

namespace zarn::pdf {

void show_text(ContentInterpreter&, std::string_view) {}

std::string decode_glyphs(ContentInterpreter&, std::string_view) { return {}; }

void glyph_metrics(ContentInterpreter&, std::string_view) {}

}  // namespace zarn::pdf
