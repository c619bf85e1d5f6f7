// How a cell's number is shown: by the display rule all workbook formats
// share (core/src/number_display.h), with the kind each XF's number format
// gives: dates, times of day, elapsed times, percentages, and plain digits
// rounded to 15 significant ones otherwise.
#pragma once

#include "core/src/number_display.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace zarn::xls {

// How format `id` shows numbers: its code in `formats`, if the workbook
// stores one, else its built-in code (core::builtin_number_display).
core::NumberDisplay xls_number_display(std::uint16_t id, const std::map<std::uint16_t, std::string>& formats);

// The display of every XF's format, in XF order; each format id is
// classified once, however many XFs name it.
std::vector<core::NumberDisplay> xls_xf_number_displays(std::span<const std::uint16_t> xf_formats,
                                                        const std::map<std::uint16_t, std::string>& formats);

// The format id of a cell with XF index `xf`: its entry in `xf_formats`,
// or 0 (General) when the index is past the table.
std::uint16_t xls_cell_format_id(std::span<const std::uint16_t> xf_formats, std::size_t xf);

// The text of an error cell: "#ERR" and the stored code in decimal.
std::string xls_error_text(std::uint8_t code);

// Appends the text of `value` under `display` to `out`: "2023-03-15",
// "2023-03-15T12:30:00", "08:30:00", "36:15:00", "12.50%" or a plain number
// ("12.5", "0", "NaN", "inf").
void xls_append_number(std::string& out, core::NumberDisplay display, bool date1904, double value);

// `xls_append_number` into a new string.
std::string xls_format_number(core::NumberDisplay display, bool date1904, double value);

}  // namespace zarn::xls
