// How a spreadsheet cell shows its number: one rule for every workbook
// format. The cell's number format gives a kind, and the kind writes the
// value: a date as YYYY-MM-DD, with "T" and the time when the serial has
// one; a time of day as HH:MM:SS; an elapsed time as its hours, past 24 if
// need be, then minutes and seconds; a percentage with the format's
// decimals; every other number in plain digits, rounded to the 15
// significant digits spreadsheets keep. Currency, thousands separators,
// fractions, scientific notation, colours and literal text of a format are
// not applied.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarn::core {

enum class NumberKind : std::uint8_t { General, Date, TimeOfDay, Elapsed, Percent };

struct NumberDisplay {
    NumberKind kind = NumberKind::General;
    // Percent only: the decimals shown before "%", at most
    // limits::max_number_format_decimals; none when the format does not
    // say, which shows the product's own digits.
    std::optional<std::uint32_t> percent_decimals;
    bool operator==(const NumberDisplay&) const = default;
};

// The day a serial number counts from: serial 1 is 1900-01-01 (with the
// 29 February 1900 the calendar lacks at serial 60), or serial 0 is
// 1904-01-01.
enum class DateSystem : std::uint8_t { From1900, From1904 };

// A day of the proleptic Gregorian calendar.
struct CivilDate {
    std::int64_t year = 0;
    std::int64_t month = 0;
    std::int64_t day = 0;
    bool operator==(const CivilDate&) const = default;
};

// The code of a built-in number-format id (0 to 49 of the workbook formats;
// ids without one, and every id above 49, give none).
std::optional<std::string_view> builtin_number_format(std::uint32_t id);

// How a number-format code shows numbers, read from its first section with
// quoted literals, escaped, padding and fill characters passed over:
// - a bracketed [h], [m] or [s] (any repeat) makes an elapsed time;
// - y, d, or an m run that is no minute, make a date;
// - h, s, AM/PM, A/P, or an m run right after an h or right before an s,
//   make a time of day;
// - a "%" makes a percentage, with `percent_decimals` of the code.
// A date wins over the rest, then an elapsed time, a time of day and a
// percentage. Other bracketed sections (colours, conditions, locales) and
// any other letter count for nothing.
NumberDisplay number_format_display(std::string_view code);

// How format `id` shows numbers, with the code a workbook gives it, if any.
// The built-in date and time ids (14 to 22, 45 to 47) keep their built-in
// kind unless the code is itself a date or time; the percent ids 9 and 10
// show 0 and 2 decimals unless the code is a date or time. Other ids follow
// their code, then their built-in code.
NumberDisplay builtin_number_display(std::uint32_t id, std::optional<std::string_view> code);

// The decimals a percent code shows: the "0", "#" and "?" between the first
// "." before the first "%" and that "%" (0 without either), at most
// limits::max_number_format_decimals.
std::uint32_t percent_decimals(std::string_view code);

// Appends the text of `value` under `display`. A value that is not finite,
// a negative value under a date or time, a serial before the first day of
// the system (1900: below 1), or past the last day whose year fits a signed
// 32-bit number, and an elapsed time of more than a billion days, get the
// general text instead.
void append_cell_number(std::string& out, double value, NumberDisplay display, DateSystem system);

// Appends `value` in positional digits without exponent, rounded to 15
// significant digits, trailing zeros dropped: 0.1 + 0.2 gives 0.3, 1e20
// gives 1 and 20 zeros, -0 gives 0. Not-a-number is "NaN", the infinities
// "inf" and "-inf".
void append_general_number(std::string& out, double value);

// Appends `fraction` times 100 with "%": with `decimals`, rounded half away
// from zero on its 15 significant digits (0.125 with 0 gives 13%); without,
// as the general text of the product. A product that is not finite gives the
// general text of `fraction` without "%".
void append_percent(std::string& out, double fraction, std::optional<std::uint32_t> decimals);

// Appends `date` as YYYY-MM-DD (the year padded to four digits) and, when
// `seconds` (of the day, 0 to 86,399) is above 0, "T" and HH:MM:SS.
void append_date_and_time(std::string& out, const CivilDate& date, std::int64_t seconds);

}  // namespace zarn::core
