// Advance widths of the 14 standard fonts, which PDF files may use without
// embedding them or giving their widths.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zarn::font {

// 256 advance widths in thousandths of an em, by code; 0 marks a code
// without a glyph.
using WidthTable = std::array<std::uint16_t, 256>;

// The width table of a standard font name, matched exactly, or null. The
// caller removes a subset tag first. The seven Latin tables are indexed by
// WinAnsiEncoding code (the obliques share their upright tables, and the four
// Courier names one table); Symbol and ZapfDingbats by their own encodings.
const WidthTable* standard14_widths(std::string_view name);

}  // namespace zarn::font
