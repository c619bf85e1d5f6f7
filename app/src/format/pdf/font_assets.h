// The font list of a converted PDF document, for a renderer that redraws its
// pages from the document alone: the embedded font programs that the
// extracted pages used, in name order, then one outline per Type 3 glyph.
// Filled only when the conversion's font_assets option is set; nothing here
// fails.
#pragma once

#include "core/src/document/document.h"
#include "core/src/document/metadata.h"
#include "pdf/src/document/font_assets.h"
#include "pdf/src/document/pdf_document.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace zarn::app {

// The registry's programs sorted by name in byte order (a prefix first),
// entries without an embedded program dropped, followed by the Type 3 glyphs
// in their order, each named "type3:{font}:U+{code point}" (upper-case
// hexadecimal, at least four digits).
std::vector<core::FontAsset> font_asset_list(std::unordered_map<std::string, pdf::PdfFontAsset> registry,
                                             std::vector<pdf::Type3Glyph> glyphs);

// Appends the font list of what `document`'s extracted pages registered to
// `converted.font_assets`.
void append_font_assets(pdf::PdfDocument& document, core::Document& converted);

}  // namespace zarn::app
