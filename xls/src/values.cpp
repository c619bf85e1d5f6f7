#include "xls/src/values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <system_error>

namespace zarn::xls {

namespace {

// Ids of the published built-in date and time formats, which are dates
// whatever code a workbook stores for them.
bool is_builtin_date_id(std::uint16_t id) { return (id >= 14 && id <= 22) || (id >= 45 && id <= 47); }

bool is_date_token(char c) {
    switch (c) {
    case 'd': case 'D': case 'y': case 'Y': case 'h': case 'H': case 's': case 'S':
        return true;
    default:
        return false;
    }
}

// Whether the first section of `code` has a date token outside quoted
// literals, escaped characters and bracketed colours, conditions and
// elapsed times.
bool code_has_date_token(std::string_view code) {
    std::size_t i = 0;
    while (i < code.size()) {
        char c = code[i];
        if (c == '"') {
            std::size_t close = code.find('"', i + 1);
            i = close == std::string_view::npos ? code.size() : close + 1;
        } else if (c == '*' || c == '\\' || c == '_') {
            i += 2;
        } else if (c == '[') {
            std::size_t close = code.find(']', i + 1);
            i = close == std::string_view::npos ? code.size() : close + 1;
        } else if (c == ';') {
            return false;
        } else if (is_date_token(c)) {
            return true;
        } else {
            ++i;
        }
    }
    return false;
}

// Appends `value` in decimal, zero-padded on the left to `width` digits.
void append_padded(std::string& out, std::int64_t value, std::size_t width) {
    char digits[24];
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    (void)error;  // 24 characters hold any 64-bit integer
    std::size_t length = std::size_t(end - digits);
    if (length < width)
        out.append(width - length, '0');
    out.append(digits, length);
}

struct CivilDate {
    std::int64_t year = 0;
    std::int64_t month = 0;
    std::int64_t day = 0;
};

// The proleptic Gregorian date `days` days after 1970-01-01.
CivilDate civil_from_days(std::int64_t days) {
    days += 719468;
    std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    std::int64_t day_of_era = days - era * 146097;
    std::int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    std::int64_t shifted_month = (5 * day_of_year + 2) / 153;
    std::int64_t day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
    std::int64_t month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
    std::int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day};
}

// Day numbers count 1900-01-01 as day 1; 1970-01-01 is day 25,568.
constexpr std::int64_t unix_epoch_day = 25'568;
// The 1904 system's serial 0, 1904-01-01, as a day number.
constexpr std::int64_t offset_1904 = 1'461;
// The 1900 system counts a 29 February 1900 at serial 60, which the
// calendar does not have; later serials are one day ahead of the calendar.
constexpr std::uint32_t phantom_leap_day = 60;

void append_date(std::string& out, const CivilDate& date) {
    append_padded(out, date.year, 4);
    out.push_back('-');
    append_padded(out, date.month, 2);
    out.push_back('-');
    append_padded(out, date.day, 2);
}

// Appends the date (and time) of serial `value`, which lies in
// 0 .. max_date_serial; false, with nothing appended, for day 0 of the 1900
// system, which is shown as a number so that a bare time stays a fraction.
bool append_date_time(std::string& out, bool date1904, double value) {
    double whole = std::floor(value);
    auto days = std::uint32_t(std::clamp(whole, 0.0, double(std::numeric_limits<std::uint32_t>::max())));
    CivilDate date;
    if (date1904) {
        date = civil_from_days(std::int64_t(days) + offset_1904 - unix_epoch_day);
    } else if (days == 0) {
        return false;
    } else if (days == phantom_leap_day) {
        date = {1900, 2, 29};
    } else {
        std::int64_t day_number = std::int64_t(days) - (days > phantom_leap_day ? 1 : 0);
        date = civil_from_days(day_number - unix_epoch_day);
    }
    append_date(out, date);

    double fraction = value - whole;
    // A fraction this small is rounding noise of a whole-day serial.
    if (fraction < 1e-9)
        return true;
    // std::round takes halves away from zero. A fraction that rounds up to
    // a whole day prints 24:00:00 on the same date.
    double rounded = std::round(fraction * 86'400.0);
    auto seconds = std::uint32_t(std::clamp(rounded, 0.0, double(std::numeric_limits<std::uint32_t>::max())));
    out.push_back(' ');
    append_padded(out, seconds / 3600, 2);
    out.push_back(':');
    append_padded(out, seconds % 3600 / 60, 2);
    out.push_back(':');
    append_padded(out, seconds % 60, 2);
    return true;
}

// Appends the shortest digits that read back as `value` (finite), in
// positional notation: no exponent, no decimal point for integral values,
// the sign kept for -0.
void append_shortest_positional(std::string& out, double value) {
    // Scientific form gives the digits and the exponent apart: "-d.ddde+XX".
    char buffer[40];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    (void)error;  // 40 characters hold the shortest form of any double
    std::string_view form(buffer, std::size_t(end - buffer));
    if (form.front() == '-') {
        out.push_back('-');
        form.remove_prefix(1);
    }
    std::size_t e = form.find('e');
    std::string_view exponent_text = form.substr(e + 1);
    if (exponent_text.front() == '+')
        exponent_text.remove_prefix(1);
    int exponent = 0;
    std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);

    char digits[24];
    std::size_t count = 0;
    for (char c : form.substr(0, e))
        if (c != '.')
            digits[count++] = c;
    // The decimal point comes after `point` of the digits.
    long point = long(exponent) + 1;
    if (point <= 0) {
        out.append("0.");
        out.append(std::size_t(-point), '0');
        out.append(digits, count);
    } else if (std::size_t(point) >= count) {
        out.append(digits, count);
        out.append(std::size_t(point) - count, '0');
    } else {
        out.append(digits, std::size_t(point));
        out.push_back('.');
        out.append(digits + point, count - std::size_t(point));
    }
}

}  // namespace

bool xls_is_date_format(std::uint16_t id, const std::map<std::uint16_t, std::string>& formats) {
    if (is_builtin_date_id(id))
        return true;
    auto found = formats.find(id);
    return found != formats.end() && code_has_date_token(found->second);
}

std::uint16_t xls_cell_format_id(std::span<const std::uint16_t> xf_formats, std::size_t xf) {
    return xf < xf_formats.size() ? xf_formats[xf] : 0;
}

std::string xls_error_text(std::uint8_t code) {
    std::string text = "#ERR";
    append_padded(text, code, 1);
    return text;
}

void xls_append_number(std::string& out, std::uint16_t id, const std::map<std::uint16_t, std::string>& formats,
                       bool date1904, double value) {
    if (std::isnan(value)) {
        out.append("NaN");
        return;
    }
    if (std::isinf(value)) {
        out.append(value < 0 ? "-inf" : "inf");
        return;
    }
    if (value >= 0 && value <= max_date_serial && xls_is_date_format(id, formats) &&
        append_date_time(out, date1904, value))
        return;
    append_shortest_positional(out, value);
}

std::string xls_format_number(std::uint16_t id, const std::map<std::uint16_t, std::string>& formats,
                              bool date1904, double value) {
    std::string text;
    xls_append_number(text, id, formats, date1904, value);
    return text;
}

}  // namespace zarn::xls
