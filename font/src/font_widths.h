// Widths of a decoding font's codes, in thousandths of an em of text space.
#pragma once

#include "font/src/pdf_font.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zarn::font {

// The advance width of a code (for a composite font the caller passes the
// CID). Simple: the /Widths entry when the code is in range (0 and negative
// entries as they stand), else the standard-14 width of the subset-free base
// name for codes up to 255 when it is not 0, else 600. Composite: the /W
// width, else the default width. Type 3: the /Widths entry scaled by the font
// matrix to thousandths, else 0.
double glyph_width(const PdfFont& font, std::uint32_t code);

// The CID one code of a composite font selects: through its embedded CMap
// when it has one (CID 0, the missing glyph, when the CMap maps the code to
// no CID); otherwise the code's bytes read as a big-endian number, which is
// the CID for the identity CMaps (the mappings of the other predefined CMaps
// are not carried, so their codes stand for themselves too).
std::uint32_t composite_code_cid(const CompositeFont& font, std::string_view code);

// The advance width of one code of a shown string (as CodeSplitter cuts
// it): a composite font's width of the code's CID, other fonts' width of the
// code's byte.
double code_width(const PdfFont& font, std::string_view code);

// The width of code 32, or none. Simple: a /Widths entry above 0, else the
// nonzero standard-14 width. Composite: the /W width of CID 32 (the default
// width does not count). Type 3: the scaled /Widths entry.
std::optional<double> font_space_width(const PdfFont& font);

struct CidWidths {
    std::uint32_t default_width = 0;
    std::vector<CidWidth> entries;  // ascending CID
    bool operator==(const CidWidths&) const = default;
};

// A composite font's default width and /W widths; none for other fonts.
std::optional<CidWidths> cid_width_entries(const PdfFont& font);

}  // namespace zarn::font
