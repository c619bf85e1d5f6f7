// What the document's font registries hold once pages have been extracted:
// the embedded font programs, and one outline per Type 3 glyph, for a
// renderer that redraws the pages from the converted document alone. Only
// fonts of pages already run are there.
#pragma once

#include "pdf/src/document/pdf_document.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace zarn::pdf {

// A copy of the font-asset registry, keyed by font name; no order implied.
std::unordered_map<std::string, PdfFontAsset> snapshot_font_assets(const PdfDocument& document);

// One Type 3 glyph drawn as an outline.
struct Type3Glyph {
    std::string font_name;
    char32_t unicode = 0;               // from the glyph name, else the code
    std::vector<std::uint8_t> outline;  // font::GlyphOutlineBytes
    std::uint8_t code = 0;              // the character code that shows it
    std::string glyph_name = {};
    bool operator==(const Type3Glyph&) const = default;
};

// The glyphs of every registered Type 3 font, by font name (byte order) and
// then by code. A glyph whose name has no procedure, whose procedure does not
// resolve to a stream or does not decode, or that draws no contour is left
// out, silently. The character is the glyph name's, else the code itself
// when printable ASCII, else U+FFFD. Procedures are decoded without the
// registry's lock held; a closed document gives nothing.
std::vector<Type3Glyph> collect_type3_glyphs(PdfDocument& document);

}  // namespace zarn::pdf
