// The number styles of a spreadsheet (number:percentage-style,
// number:time-style, ...) and the table-cell styles that name them, read
// so that a typed cell is shown as the other workbook formats show the same
// value: a percentage with its decimals, a time of day or an elapsed time.
#pragma once

#include "core/src/diagnostics.h"
#include "core/src/number_display.h"
#include "core/src/result.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zarn::odf {

inline constexpr std::string_view number_ns = "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0";

// A style:style of the table-cell family: the data style it names, and the
// style it inherits one from when it names none.
struct OdsCellStyle {
    std::optional<std::string> data_style;
    std::optional<std::string> parent;
    bool operator==(const OdsCellStyle&) const = default;
};

struct OdsNumberStyles {
    // How each data style shows numbers, by its style:name.
    std::unordered_map<std::string, core::NumberDisplay> data_styles;
    std::unordered_map<std::string, OdsCellStyle> cell_styles;
    bool operator==(const OdsNumberStyles&) const = default;
};

// Adds the data styles and table-cell styles of one XML part to `styles`:
// the whole of styles.xml, or content.xml up to its office:body. A name
// already held stays, so the part read first wins a clash. Past
// limits::max_styles_per_part entries of either kind in one part the rest
// are left out with one OdfMaxStyles warning. Fails only when the XML
// cannot be read, with the context "reading number styles".
core::Result<void> read_ods_number_styles(std::span<const std::uint8_t> part, OdsNumberStyles& styles,
                                          const std::shared_ptr<core::DiagnosticsSink>& sink);

// How a cell of table-cell style `name` shows its number: the data style of
// the first style on its parent chain that names one (at most
// limits::max_style_chain styles looked at); none when no style there names
// a data style that was read.
std::optional<core::NumberDisplay> ods_cell_number_display(const OdsNumberStyles& styles, std::string_view name);

}  // namespace zarn::odf
