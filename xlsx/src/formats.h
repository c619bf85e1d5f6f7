// Number display of a worksheet's numeric cells: the text of the value
// written in a cell's v element under the cell's format, by the display rule
// all workbook formats share (core/src/number_display.h).
#pragma once

#include "xlsx/src/styles.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarn::xlsx {

// The text of a numeric cell's value `value` (the text of its v element, not
// empty) under cell format `style`. The result views `value` itself (the
// common case of an unstyled integer) or `scratch`, which it overwrites.
// A style index past the cell formats shows the general text; so does any
// value under a format that has nothing else to show for it (see
// core::append_cell_number).
std::string_view format_cell_number(std::string_view value, std::optional<std::uint32_t> style,
                                    const XlsxStyles& styles, bool date1904, std::string& scratch);

// The general text of a number: its digits rounded to 15 significant ones,
// without exponent. A text that does not read as a number stays as written,
// and so does one past the range of a double ("1.5e400"), which has no
// digits to show, and "inf" or "nan". Views `value` or `scratch`.
std::string_view format_general_number(std::string_view value, std::string& scratch);

}  // namespace zarn::xlsx
