// Text showing: each string operand of Tj, ', " and TJ becomes at most one
// positioned span, measured glyph by glyph, and moves the text matrix by its
// advance.
#pragma once

#include "pdf/src/content/interpreter/content_interpreter.h"

#include "core/src/geometry.h"
#include "core/src/values.h"
#include "font/src/pdf_font.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::pdf {

// Shows one string operand: moves the text matrix by the string's advance
// and appends at most one span (or gives the span-limit warning once).
// Strings shown without a selected font, with an empty ActualText, or that
// decode to nothing only advance. Every measured glyph is charged to the
// page's glyph budget; the string that passes it makes no span, and from
// then on strings are dropped whole, without moving the text matrix. In a
// simple font whose character spacing is a word space of its own (0.8 of
// the font's space or more) each glyph goes out as a string of its own.
void show_text(ContentInterpreter& run, std::string_view bytes);

// The text of a string in the current font: U+FFFD for a non-empty string
// when the font is not loaded, nothing for an empty one. A Type 3 font's
// glyphs that nothing maps may run their glyph procedures.
std::string decode_glyphs(ContentInterpreter& run, std::string_view bytes);

// decode_glyphs appending to `out`, which spares a copy per string.
void append_decoded_glyphs(ContentInterpreter& run, std::string_view bytes, std::string& out);

// Measures a string in the current font into the run's per-glyph scratch
// lists and moves the text matrix by its advance. Codes of composite fonts
// are cut as their text is decoded (by the CMap's codespace), a trailing
// partial code of a fixed code length is neither measured nor advanced.
// The glyphs' boxes are made only when the run collects glyph lists.
void glyph_metrics(ContentInterpreter& run, std::string_view bytes);

// What places one string's glyph boxes: the glyph's vertical extent around
// the baseline (ascent 0.85 and descent -0.2 of the font size), the rise, and
// text space to page space (the text matrix, then the CTM).
struct GlyphBoxParameters {
    double ascent = 0;
    double descent = 0;
    double rise = 0;
    core::Transform text_to_page = core::identity_transform;
};

GlyphBoxParameters glyph_box_parameters(const ContentInterpreter& run);

// Appends the page-space box of a glyph at text-space offset x and width w.
// A box that is not finite degenerates to the glyph's mapped origin, with a
// non-finite coordinate taken as 0.
void glyph_box(const GlyphBoxParameters& parameters, std::vector<core::BoundingBox>& boxes, double x, double w);

// True when the current font is a composite font of vertical writing, whose
// glyphs and position adjustments move the pen down the page.
bool writes_vertically(const ContentInterpreter& run);

// The width of the font's space in page space, when it is plausible: above
// 0 and at most a third of the font size.
std::optional<double> span_space_width(const font::PdfFont& font, double font_size, double horizontal_scaling);

// Characters that carry nothing to read: controls, soft hyphen, zero-width
// spaces and joiners, invisible operators and the byte-order mark. An
// ActualText made only of these does not replace the shown glyphs.
bool is_invisible_character(char32_t c);

}  // namespace zarn::pdf
