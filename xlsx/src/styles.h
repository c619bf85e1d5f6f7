// The styles part of a workbook: cell formats (number format, font, fill,
// horizontal alignment), fonts, fills, the border count and the custom
// number formats, each cell format classified once for number display.
#pragma once

#include "core/src/diagnostics.h"
#include "core/src/number_display.h"
#include "core/src/result.h"
#include "core/src/values.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zarn::xlsx {

struct XlsxFont {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    std::optional<double> size;  // points
    std::optional<std::string> name;
    std::optional<core::Color> color;
};

struct XlsxStyles {
    // One entry per xf of cellXfs, in order (parallel lists; a missing or
    // invalid id is 0).
    std::vector<std::uint32_t> xf_num_fmt_ids;
    std::vector<std::uint32_t> xf_font_ids;
    std::vector<std::uint32_t> xf_fill_ids;
    std::vector<std::optional<std::string>> xf_horizontal;
    // How each cell format shows numbers, decided once when the styles are
    // read, so that formatting a cell is one list access.
    std::vector<core::NumberDisplay> xf_number_display;
    std::vector<XlsxFont> fonts;
    std::vector<std::optional<core::Color>> fills;  // the patternFill's fgColor rgb
    std::uint64_t border_count = 0;
    std::unordered_map<std::uint32_t, std::string> num_fmts;  // custom numFmtId to formatCode
};

// Reads the styles part; warnings go to `sink`. Fails only when the XML
// cannot be read ("creating XML reader for styles", "reading styles XML").
core::Result<XlsxStyles> xlsx_read_styles(std::span<const std::uint8_t> bytes, core::DiagnosticsSink& sink);

// The number-format code of cell format `style`: a custom code before a
// built-in one; none for the general format, an unknown id or an index past
// the cell formats.
std::optional<std::string_view> xlsx_number_format_for_style(const XlsxStyles& styles, std::uint32_t style);

}  // namespace zarn::xlsx
