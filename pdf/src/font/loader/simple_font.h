// Simple fonts (Type 1, TrueType, multiple master and any subtype that is
// neither Type 0 nor Type 3): one byte per code, decoded through the
// ToUnicode map or the encoding, measured through /Widths.
#pragma once

#include "core/src/result.h"
#include "font/src/pdf_font.h"
#include "pdf/src/object/error.h"
#include "pdf/src/object/object.h"
#include "pdf/src/resolve/resolver.h"

namespace zarn::pdf {

// The Simple variant of a font dictionary. A font without an encoding of its
// own gets WinAnsi (TrueType) or Standard (the others); a TeX math font
// without a ToUnicode map gets the math table under its encoding. Emits the
// infos "applied CM math encoding table for {}", "applied {} encoding for {}"
// and "resolved ToUnicode CMap ({} mappings) for {}".
//
// Fails only when an indirect /Encoding does not resolve, under "resolving
// /Encoding" and "loading encoding for simple font".
core::Result<font::SimpleFont, PdfError> load_simple_font(PdfResolver& resolver, const PdfDictionary& font,
                                                          font::SimpleFontKind kind);

}  // namespace zarn::pdf
