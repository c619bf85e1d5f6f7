// The text of a typed spreadsheet cell: its stored value (office:value,
// office:date-value, office:time-value, office:boolean-value) shown by the
// display rule every workbook format shares, not the display text the
// writing program put in its paragraphs.
#pragma once

#include "containers/src/xml/reader.h"
#include "core/src/number_display.h"

#include <optional>
#include <span>
#include <string>

namespace zarn::odf {

// Replaces `out` with the text of the cell whose start tag has
// `attributes`, shown under `display` (its data style; none when the cell
// has none that was read), and tells whether it did. By office:value-type:
// - float, currency: the general text of the value, or its percentage when
//   the data style is one;
// - percentage: the value as a percentage with the style's decimals (all
//   of the product's own digits without a style);
// - date: YYYY-MM-DD, with "T" and HH:MM:SS when the time is past midnight
//   (rounded to the second, at most 23:59:59); only HH:MM:SS under a time
//   style;
// - time: the duration as a time of day under a clock style, as elapsed
//   hours otherwise (an elapsed style, or none);
// - boolean: TRUE or FALSE.
// A value that does not read (a date with a zone, a duration in months)
// stays as written. False, with `out` untouched, for other types, no type,
// and a missing value, whose text is then the cell's paragraphs; also for
// a duration that does not read, whose paragraphs say it better.
bool ods_typed_cell_text(std::span<const containers::XmlAttribute> attributes,
                         std::optional<core::NumberDisplay> display, std::string& out);

// A date-value read into its day and its seconds since midnight (rounded,
// at most 86,399): "2024-03-15" or "2024-03-15T14:30:00.5". None for any
// other form, an invalid field or a year past nine digits.
struct OdsDateValue {
    core::CivilDate date;
    std::int64_t seconds = 0;
    bool operator==(const OdsDateValue&) const = default;
};
std::optional<OdsDateValue> parse_ods_date_value(std::string_view text);

// A time-value, an ISO 8601 duration of days, hours, minutes and seconds
// ("PT08H30M00S", "-P1DT2H", "PT0.5S"), in days. None for years, months or
// weeks, an empty duration, or any other form.
std::optional<double> parse_ods_duration(std::string_view text);

}  // namespace zarn::odf
