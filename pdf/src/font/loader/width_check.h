// The check of a CID font's /W widths against the advance widths of its
// embedded program: many disagreeing glyphs mean the text will be laid out
// with widths the glyphs do not have, which is worth a warning.
#pragma once

#include "font/src/pdf_font.h"
#include "pdf/src/object/object.h"
#include "pdf/src/resolve/resolver.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::pdf {

// Disagreements from this many glyphs on are reported.
inline constexpr std::size_t min_width_mismatches = 5;

// The advance widths of a program by glyph index, in thousandths of text
// space; `beyond` stands for every glyph past the list (TrueType repeats its
// last metric). A width of 0 is not compared.
struct EmbeddedAdvances {
    std::string_view source;  // "hmtx" or "charstring"
    std::vector<double> advances;
    double beyond = 0;

    double at(std::uint32_t glyph) const { return glyph < advances.size() ? advances[glyph] : beyond; }
};

// The advances of a TrueType (FontFile2) program from its hmtx table, or of
// a CFF (FontFile3, bare or inside OpenType) program's glyphs for the CIDs of
// `pairs` from their charstrings (a CID-keyed program maps each CID to its
// glyph through the charset; others take the CID as the glyph id), in
// thousandths of an em (TrueType units scaled by unitsPerEm, CFF units as
// they are); nothing when the program cannot be read.
std::optional<EmbeddedAdvances> embedded_advances(std::span<const std::uint8_t> program, font::ProgramKind kind,
                                                  std::span<const font::CidWidth> pairs);

// The warning text for `pairs` of (CID, /W width) when at least
// min_width_mismatches of them differ by more than 10 % from the program's
// width of the glyph whose index is the CID (CIDs from 65,536 on and widths
// of 0 on either side are not compared); nothing otherwise.
std::optional<std::string> width_disagreement(std::string_view font_name, const EmbeddedAdvances& embedded,
                                              std::span<const font::CidWidth> pairs);

// Compares the CID font's /W array `w` with its embedded TrueType or CFF
// program and warns (FontMetricsDisagreement) when they disagree. Programs
// that cannot be read, and Type 1 programs, are not compared.
void check_cid_widths(PdfResolver& resolver, const font::CidFont& font, const std::vector<PdfObject>& w);

}  // namespace zarn::pdf
