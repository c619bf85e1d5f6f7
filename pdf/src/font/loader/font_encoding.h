// The /Encoding of simple and Type 3 fonts: a named base encoding, or an
// encoding dictionary whose /Differences rename codes, folded into a
// 256-entry table once at load time so decoding is a table read.
#pragma once

#include "core/src/result.h"
#include "font/src/pdf_font.h"
#include "pdf/src/object/error.h"
#include "pdf/src/object/object.h"
#include "pdf/src/resolve/resolver.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace zarn::pdf {

// The encoding /Encoding selects: a name (unknown names mean the program's
// own encoding), an encoding dictionary, or either of them through a
// reference. Anything else, a stream included, is the program's own
// encoding. Fails only when an indirect /Encoding does not resolve, under
// "resolving /Encoding".
core::Result<font::SimpleEncoding, PdfError> load_font_encoding(PdfResolver& resolver, const PdfDictionary& font);

// An encoding dictionary: /BaseEncoding (Standard when absent or not a
// name) with the /Differences whose glyph names are known laid over it, as
// a table; the named base when no difference is known. References inside
// are not followed.
font::SimpleEncoding encoding_from_dict(const PdfDictionary& encoding);

// The (code, glyph name) pairs of a /Differences array in array order: an
// integer from 0 to 255 starts a run of names; names after code 255, after an
// out-of-range integer or before any integer are ignored, as are elements of
// other types (reals included).
std::vector<font::CodeGlyphName> parse_differences(const std::vector<PdfObject>& differences);

// The character of a glyph name, read after its first "+" when it has one.
std::pair<std::uint8_t, std::optional<char32_t>> glyph_name_after_plus(std::uint8_t code, std::string_view name);

}  // namespace zarn::pdf
