// Font selection: the Tf operator's font is loaded once per run (and once
// per document through the document's loaded-font cache), and the spans of
// a font share two interned name strings.
#pragma once

#include "pdf/src/content/interpreter/content_interpreter.h"

#include "font/src/pdf_font.h"

#include <string_view>

namespace zarn::pdf {

// Makes the current font (the state's font_name, font_ref) available to the
// run, loading it when neither the run nor the document has loaded it yet.
// Warns (FontError) "font /{} not found in page /Resources" when the name is
// not among the run's fonts and "failed to load font /{}: {}" when loading
// fails; a failure is not remembered, so each selection of the font tries
// (and warns) again.
void set_font(ContentInterpreter& run);

// The font the state's font_ref names, when the run has loaded it.
const LoadedFont* current_loaded_font(const ContentInterpreter& run);

// The base font name as written, or "unknown" for a font without one.
std::string_view font_base_name(const font::PdfFont& font);

// The name a font is known by in the document's registries and in its
// spans' font identifier: the base font name as written, or, for a font
// without one, "unknown#" and its object number, so that two such fonts of
// a document keep their glyphs apart.
std::string font_registry_name(ObjRef ref, const font::PdfFont& font);

// The font's span strings from the document's cache (name without subset
// tag, name as written, registry key), made on the font's first use in the
// document. One shared string serves all when they agree. The key keeps the
// glyphs of two fonts of one name apart when their codes name different
// glyphs (a TeX font used in two encodings, one program shared).
FontNameStrings intern_font_strings(FontNameCache& cache, ObjRef ref, const font::PdfFont& font);

}  // namespace zarn::pdf
