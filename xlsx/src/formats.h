// Number display: which format codes show dates, and the text a numeric
// cell's value becomes (ISO dates and date-times, percentages with their
// decimals, plain decimal numbers otherwise).
#pragma once

#include "xlsx/src/styles.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarn::xlsx {

// The built-in code of a number-format id; none for ids without one.
std::optional<std::string_view> xlsx_builtin_number_format(std::uint32_t id);

// Whether a number-format code shows a date or a time: bracketed and quoted
// sections are ignored, then y, d, h, s or m pairs or standalone letters.
bool xlsx_is_date_format(std::string_view code);

// How cell format `id` with the given code (if any) shows numbers.
XlsxNumberDisplay xlsx_number_display(std::uint32_t num_fmt_id, std::optional<std::string_view> code);

// The decimals a percent format shows before its "%" (at most
// limits::max_percent_decimals).
std::uint32_t percent_decimals(std::string_view code);

// The text of a numeric cell's value `value` (the text of its v element, not
// empty) under cell format `style`. The result views `value` itself (the
// common case of an unstyled integer) or `scratch`, which it overwrites.
// Values that are not finite numbers are never dates or percentages, and a
// serial whose year would not fit a signed 32-bit number is no date: all
// of these get the plain text of format_general_number.
std::string_view format_cell_number(std::string_view value, std::optional<std::uint32_t> style,
                                    const XlsxStyles& styles, bool date1904, std::string& scratch);

// The plain text of a number: unchanged without "." or when it does not
// read, an integer when it has no fraction, else the shortest decimal that
// reads back the same, without exponent. A value past the range of a double
// ("1.5e400") has no digits to show and stays as written. Views `value` or
// `scratch`.
std::string_view format_general_number(std::string_view value, std::string& scratch);

}  // namespace zarn::xlsx
