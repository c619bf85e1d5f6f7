// Loading a PDF font dictionary into the decoding font that text showing
// uses, together with how its glyphs will be found: exactly (an embedded
// program, or a Type 3 font), by substitution (a standard-14 font, an
// identity CMap) or by a generic family.
#pragma once

#include "core/src/result.h"
#include "core/src/shared_value.h"
#include "font/src/pdf_font.h"
#include "pdf/src/font/loader/type3_font.h"
#include "pdf/src/object/error.h"
#include "pdf/src/object/object.h"
#include "pdf/src/resolve/resolver.h"

#include <optional>
#include <string>
#include <string_view>

namespace zarn::pdf {

struct LoadedFont {
    font::PdfFont font;
    std::optional<Type3Procedures> type3_procedures;  // exactly for Type 3 fonts
    // Made once per loaded font; every span shown in the font shares it.
    core::SharedValue<font::FontResolution> resolution;
};

// Loads the font dictionary `ref` by its /Subtype (Type0 composite, Type3,
// anything else simple). Emits the info "loaded font {} ({})" and, for a
// font that is not resolved exactly, the warning (FallbackFontSubstitution)
// "synthetic fallback: /{} -> {} (reason: {}{})" or "fallback font
// substitution: /{} -> {} (reason: {}{})", besides the messages of each kind.
//
// A dictionary that cannot be resolved (missing, unparsable, not a
// dictionary) is replaced by Helvetica with WinAnsiEncoding, with the warning
// (FontError) "font dictionary {} cannot be read, using Helvetica with
// WinAnsiEncoding: {}".
//
// Fails with the structural errors of each kind (an unresolvable indirect /Encoding, an
// unreadable /DescendantFonts or descendant). Nothing else fails a font.
core::Result<LoadedFont, PdfError> load_pdf_font(PdfResolver& resolver, ObjRef ref);

// The same for a font dictionary already in hand, such as one written in
// place in a resource table.
core::Result<LoadedFont, PdfError> load_pdf_font(PdfResolver& resolver, const PdfDictionary& dict);

// What the probe of a font's embedded program found wrong: the first of its
// /FontFile2, /FontFile3 and /FontFile streams that could not be resolved,
// decoded, or decoded to nothing ("{} stream unresolvable: {}", "{} decode
// failed: {}", "{} stream decoded to empty bytes"); nothing when one of them
// decodes to some bytes, or when there is no descriptor (on the font, or on
// its first descendant) to probe.
std::optional<std::string> probe_embedded_program(PdfResolver& resolver, const PdfDictionary& font);

// How a loaded font will be resolved, given the probe's finding and the
// requested name (the base font without its subset tag, or "unknown").
font::FontResolution decide_font_resolution(const font::PdfFont& font, const std::optional<std::string>& finding,
                                            std::string_view requested);

// The generic family that stands in for a font of this name: "monospace",
// "sans-serif" or "serif".
std::string_view generic_family(std::string_view requested);

}  // namespace zarn::pdf
