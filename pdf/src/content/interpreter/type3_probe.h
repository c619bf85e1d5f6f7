// Text of Type 3 glyphs that neither ToUnicode nor the encoding maps: such a
// glyph's procedure is run inside the current run, set apart from it, and
// whatever text the procedure shows (glyphs drawn with another font, as some
// producers do) is the glyph's text. Each glyph is probed once per run, and
// nesting, recursion and the number of runs are bounded.
#pragma once

#include "pdf/src/content/interpreter/content_interpreter.h"
#include "pdf/src/limits.h"

#include "font/src/pdf_font.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zarn::pdf {

// A code whose text the font maps (possibly to nothing).
struct Type3GlyphText {
    std::string text;
    bool operator==(const Type3GlyphText&) const = default;
};

// A code nothing maps: it stands for U+FFFD.
struct Type3GlyphUnmapped {
    bool operator==(const Type3GlyphUnmapped&) const = default;
};

// A code whose glyph procedure may tell its text.
struct Type3GlyphProcedure {
    std::string glyph_name;
    ObjRef procedure;
    std::optional<ObjRef> resources;  // the font's /Resources
    bool operator==(const Type3GlyphProcedure&) const = default;
};

struct Type3GlyphItem {
    std::variant<Type3GlyphText, Type3GlyphUnmapped, Type3GlyphProcedure> value;
    bool operator==(const Type3GlyphItem&) const = default;
};

// Classifies each byte of a string shown with a Type 3 font.
std::vector<Type3GlyphItem> type3_glyph_items(const font::PdfFont& font, const Type3Procedures& procedures,
                                              std::string_view bytes);

// The text a glyph procedure shows, or nothing: when it shows no text, when
// its stream cannot be read, or when it is refused (nested more than
// limits::max_type3_depth deep, limits::max_type3_runs procedures already run, or already
// running). The outcome is kept for the rest of the run under the font and
// glyph name. Refusals and unreadable streams give no warning.
std::optional<std::string> probe_type3_glyph(ContentInterpreter& run, ObjRef font, const Type3GlyphProcedure& item);

// Appends the text of a string shown with the Type 3 font `font` (which the
// run has loaded, with glyph procedures), probing the procedures of codes
// nothing maps; U+FFFD for a code that yields no text.
void append_type3_text(ContentInterpreter& run, ObjRef font, std::string_view bytes, std::string& out);

}  // namespace zarn::pdf
