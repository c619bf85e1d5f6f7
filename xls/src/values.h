// How a cell's number is shown: as a date (and time) when its number format
// is a date format, else as the shortest decimal that reads back as the
// same double. Percent, currency, thousands and digit formats are not
// applied; a number keeps its plain value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>

namespace zarn::xls {

// The largest serial shown as a date: 9999-12-31 in the 1900 system.
inline constexpr double max_date_serial = 2'958'465.0;

// Whether format `id` shows a date or a time. The built-in date ids (14 to
// 22 and 45 to 47) always do; any other id does when `formats` holds a code
// for it whose first section has a d, y, h or s outside quoted literals,
// escapes and brackets. "m" does not count: alone it may be minutes or
// months, and a code such as "0.00" or "[h]:mm" stays a plain number.
bool xls_is_date_format(std::uint16_t id, const std::map<std::uint16_t, std::string>& formats);

// The format id of a cell with XF index `xf`: its entry in `xf_formats`,
// or 0 (General) when the index is past the table.
std::uint16_t xls_cell_format_id(std::span<const std::uint16_t> xf_formats, std::size_t xf);

// The text of an error cell: "#ERR" and the stored code in decimal.
std::string xls_error_text(std::uint8_t code);

// Appends the text of `value` under format `id` to `out`: "2023-03-15",
// "2023-03-15 12:30:00" or a plain number ("12.5", "-0", "NaN", "inf").
// Day 0 of the 1900 system, negative serials and serials past
// `max_date_serial` are plain numbers even under a date format.
void xls_append_number(std::string& out, std::uint16_t id, const std::map<std::uint16_t, std::string>& formats,
                       bool date1904, double value);

// `xls_append_number` into a new string.
std::string xls_format_number(std::uint16_t id, const std::map<std::uint16_t, std::string>& formats,
                              bool date1904, double value);

}  // namespace zarn::xls
