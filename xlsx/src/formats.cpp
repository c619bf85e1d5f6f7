#include "xlsx/src/formats.h"

#include "xlsx/src/limits.h"
#include "xlsx/src/xlsx_common.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace zarn::xlsx {

namespace {

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool is_date_letter(char c) { return c == 'y' || c == 'd' || c == 'h' || c == 's' || c == 'm'; }

// Ids that show a date or a time whatever code a workbook gives them.
bool is_builtin_date_id(std::uint32_t id) { return (id >= 14 && id <= 22) || (id >= 45 && id <= 47); }

// Days since 1970-01-01 of a proleptic Gregorian date, and back. Both are
// exact for every year a signed 64-bit day count can reach in the range the
// callers allow.
constexpr std::int64_t days_from_civil(std::int64_t year, std::int64_t month, std::int64_t day) {
    year -= month <= 2 ? 1 : 0;
    std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    std::int64_t year_of_era = year - era * 400;
    std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

struct CivilDate {
    std::int64_t year = 0;
    std::int64_t month = 0;
    std::int64_t day = 0;
};

constexpr CivilDate civil_from_days(std::int64_t days) {
    days += 719468;
    std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    std::int64_t day_of_era = days - era * 146097;
    std::int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    std::int64_t mp = (5 * day_of_year + 2) / 153;
    std::int64_t day = day_of_year - (153 * mp + 2) / 5 + 1;
    std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    return {year_of_era + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// Day 0 of each date system: serial 1 is 1900-01-01 in the 1900 system,
// serial 0 is 1904-01-01 in the 1904 system.
constexpr std::int64_t epoch_1900 = days_from_civil(1899, 12, 31);
constexpr std::int64_t epoch_1904 = days_from_civil(1904, 1, 1);
// The last day whose year fits a signed 32-bit number; later serials are
// not dates anyone wrote and are shown as plain numbers.
constexpr std::int64_t last_date_day = days_from_civil(std::numeric_limits<std::int32_t>::max(), 12, 31);

static_assert(civil_from_days(last_date_day).year == std::numeric_limits<std::int32_t>::max());
static_assert(civil_from_days(epoch_1900 + 1).year == 1900);

// Appends `value` in decimal, zero-padded on the left to `width` digits.
void append_padded(std::string& out, std::int64_t value, std::size_t width) {
    char digits[24];
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    (void)error;
    std::size_t length = std::size_t(end - digits);
    if (length < width)
        out.append(width - length, '0');
    out.append(digits, length);
}

// The shortest digits that read back as `value` (finite), written without
// an exponent.
std::string_view write_shortest_positional(double value, std::string& scratch) {
    // Scientific form gives the digits and the exponent apart: "-d.ddde+XX".
    char buffer[40];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    (void)error;
    std::string_view form(buffer, std::size_t(end - buffer));
    scratch.clear();
    if (form.front() == '-') {
        scratch.push_back('-');
        form.remove_prefix(1);
    }
    std::size_t e = form.find('e');
    std::string_view mantissa = form.substr(0, e);
    int exponent = 0;
    std::string_view exponent_text = form.substr(e + 1);
    if (exponent_text.front() == '+')
        exponent_text.remove_prefix(1);
    std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);

    char digits[20];
    std::size_t count = 0;
    for (char c : mantissa)
        if (c != '.')
            digits[count++] = c;
    // The decimal point comes after `point` digits of `digits`.
    long point = long(exponent) + 1;
    if (point <= 0) {
        scratch.append("0.");
        scratch.append(std::size_t(-point), '0');
        scratch.append(digits, count);
    } else if (std::size_t(point) >= count) {
        scratch.append(digits, count);
        scratch.append(std::size_t(point) - count, '0');
    } else {
        scratch.append(digits, std::size_t(point));
        scratch.push_back('.');
        scratch.append(digits + point, count - std::size_t(point));
    }
    return scratch;
}

// The general text of a value already read as the finite `value`.
std::string_view write_general(double value, std::string& scratch) {
    constexpr double two_63 = 9223372036854775808.0;
    if (std::trunc(value) == value && std::fabs(value) < two_63) {
        char digits[24];
        // -0.0 converts to the integer 0, so it prints as "0".
        auto [end, error] = std::to_chars(digits, digits + sizeof digits, static_cast<std::int64_t>(value));
        (void)error;
        scratch.assign(digits, end);
        return scratch;
    }
    return write_shortest_positional(value, scratch);
}

// The ISO text of serial date `value`, which is finite and at least 0 (at
// least 1 in the 1900 system); none when its year would not fit a signed
// 32-bit number.
std::optional<std::string_view> write_date(double value, bool date1904, std::string& scratch) {
    double floor = std::floor(value);
    // The largest serial either system could take, tested before the
    // conversion, which would overflow for huge serials; the exact test
    // follows on the day.
    constexpr std::int64_t last_serial = last_date_day - epoch_1900 + 1;
    if (floor > double(last_serial))
        return std::nullopt;
    auto serial_days = static_cast<std::int64_t>(floor);
    CivilDate date;
    if (!date1904 && serial_days == 60) {
        // The 1900 system counts a 29 February 1900 that the calendar lacks.
        date = {1900, 2, 29};
    } else {
        std::int64_t day = date1904 ? epoch_1904 + serial_days : epoch_1900 + serial_days - (serial_days > 60 ? 1 : 0);
        if (day > last_date_day)
            return std::nullopt;
        date = civil_from_days(day);
    }

    scratch.clear();
    append_padded(scratch, date.year, 4);
    scratch.push_back('-');
    append_padded(scratch, date.month, 2);
    scratch.push_back('-');
    append_padded(scratch, date.day, 2);
    double fraction = value - floor;
    if (fraction > 1e-10) {
        // Rounding up to a whole day would name the wrong date: stop at 23:59:59.
        auto seconds = static_cast<std::int64_t>(std::min(std::round(fraction * 86'400.0), 86'399.0));
        scratch.push_back('T');
        append_padded(scratch, seconds / 3600, 2);
        scratch.push_back(':');
        append_padded(scratch, seconds / 60 % 60, 2);
        scratch.push_back(':');
        append_padded(scratch, seconds % 60, 2);
    }
    return scratch;
}

// `percent` (finite) in fixed notation with `decimals` decimals and a "%".
std::string_view write_percent(double percent, std::uint32_t decimals, std::string& scratch) {
    // A double has at most 309 integer digits; the sign, the point and the
    // "%" fit in the rest.
    std::array<char, 320 + limits::max_percent_decimals> buffer;
    // The fixed form is rounded from the exact binary value, ties to even.
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size() - 1, percent,
                                      std::chars_format::fixed, int(std::min(decimals, limits::max_percent_decimals)));
    if (error != std::errc())
        end = buffer.data();
    *end++ = '%';
    scratch.assign(buffer.data(), end);
    return scratch;
}

// Whether `value` is already the text the general format gives: a decimal
// with a fraction, no exponent, no redundant zero and at most 15 significant
// digits. Any decimal of at most 15 significant digits reads back from its
// double unchanged, so no shorter text names the same double. Spreadsheets
// write most values so; this spares them a parse and a print.
bool is_shortest_decimal(std::string_view value) {
    std::size_t i = value.starts_with('-') ? 1 : 0;
    std::size_t point = value.find('.', i);
    if (point == std::string_view::npos || point == i || point + 1 == value.size() || value.back() == '0')
        return false;
    std::string_view whole = value.substr(i, point - i);
    std::string_view fraction = value.substr(point + 1);
    if (whole.size() > 1 && whole.front() == '0')
        return false;
    auto digits = [](std::string_view text) {
        return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(whole) || !digits(fraction))
        return false;
    std::size_t significant = whole == "0" ? fraction.size() - fraction.find_first_not_of('0')
                                           : whole.size() + fraction.size();
    return significant <= 15;
}

}  // namespace

std::optional<std::string_view> xlsx_builtin_number_format(std::uint32_t id) {
    switch (id) {
    case 1: return "0";
    case 2: return "0.00";
    case 3: return "#,##0";
    case 4: return "#,##0.00";
    case 5: return "$#,##0_);($#,##0)";
    case 6: return "$#,##0_);[Red]($#,##0)";
    case 7: return "$#,##0.00_);($#,##0.00)";
    case 8: return "$#,##0.00_);[Red]($#,##0.00)";
    case 9: return "0%";
    case 10: return "0.00%";
    case 11: return "0.00E+00";
    case 12: return "# ?/?";
    case 13: return "# ?\?/?\?";
    case 14: return "mm-dd-yy";
    case 15: return "d-mmm-yy";
    case 16: return "d-mmm";
    case 17: return "mmm-yy";
    case 18: return "h:mm AM/PM";
    case 19: return "h:mm:ss AM/PM";
    case 20: return "h:mm";
    case 21: return "h:mm:ss";
    case 22: return "m/d/yy h:mm";
    case 37: return "#,##0_);(#,##0)";
    case 38: return "#,##0_);[Red](#,##0)";
    case 39: return "#,##0.00_);(#,##0.00)";
    case 40: return "#,##0.00_);[Red](#,##0.00)";
    case 45: return "mm:ss";
    case 46: return "[h]:mm:ss";
    case 47: return "mmss.0";
    case 48: return "##0.0E+0";
    case 49: return "@";
    default: return std::nullopt;
    }
}

bool xlsx_is_date_format(std::string_view code) {
    // One pass over the code as it reads once bracketed sections (colours,
    // locales, elapsed-time markers) and then quoted literals are taken out
    // and letters lowered. `before` and `last` are the two letters kept
    // before the current one (0 for none or a non-letter), enough to find a
    // doubled letter or a "d" or "h" standing alone.
    std::size_t bracket_depth = 0;
    bool quoted = false;
    char before = 0;
    char last = 0;
    auto standalone = [](char previous, char c, char next) {
        return (c == 'd' || c == 'h') && !is_ascii_letter(previous) && !is_ascii_letter(next);
    };
    for (char raw : code) {
        if (raw == '[') {
            ++bracket_depth;
            continue;
        }
        if (bracket_depth > 0) {
            if (raw == ']')
                --bracket_depth;
            continue;
        }
        if (raw == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        char c = ascii_lower(raw);
        if (c == last && is_date_letter(c))
            return true;
        if (standalone(before, last, c))
            return true;
        before = last;
        last = c;
    }
    return standalone(before, last, 0);
}

std::uint32_t percent_decimals(std::string_view code) {
    std::size_t percent = code.find('%');
    if (percent == std::string_view::npos)
        return 0;
    std::size_t point = code.substr(0, percent).find('.');
    if (point == std::string_view::npos)
        return 0;
    std::uint32_t decimals = 0;
    for (char c : code.substr(point + 1, percent - point - 1))
        if ((c == '0' || c == '#') && decimals < limits::max_percent_decimals)
            ++decimals;
    return decimals;
}

XlsxNumberDisplay xlsx_number_display(std::uint32_t num_fmt_id, std::optional<std::string_view> code) {
    if (is_builtin_date_id(num_fmt_id) || (code && xlsx_is_date_format(*code)))
        return {XlsxNumberKind::Date, 0};
    if (num_fmt_id == 9)
        return {XlsxNumberKind::Percent, 0};
    if (num_fmt_id == 10)
        return {XlsxNumberKind::Percent, 2};
    if (code && code->find('%') != std::string_view::npos)
        return {XlsxNumberKind::Percent, percent_decimals(*code)};
    return {};
}

std::string_view format_cell_number(std::string_view value, std::optional<std::uint32_t> style,
                                    const XlsxStyles& styles, bool date1904, std::string& scratch) {
    if (!style || *style >= styles.xf_num_fmt_ids.size())
        return format_general_number(value, scratch);
    // The styles reader classifies every cell format; a record built some
    // other way is classified here.
    XlsxNumberDisplay display = *style < styles.xf_number_display.size()
                                    ? styles.xf_number_display[*style]
                                    : xlsx_number_display(styles.xf_num_fmt_ids[*style],
                                                          xlsx_number_format_for_style(styles, *style));
    if (display.kind == XlsxNumberKind::General)
        return format_general_number(value, scratch);

    std::optional<double> number = parse_xlsx_real(value);
    // Infinities and NaN are neither days nor percentages.
    if (!number || !std::isfinite(*number))
        return format_general_number(value, scratch);
    switch (display.kind) {
    case XlsxNumberKind::Date:
        // Before the first day of the system: the number's shortest digits.
        if (*number < 0 || (!date1904 && *number < 1))
            return write_shortest_positional(*number, scratch);
        if (auto date = write_date(*number, date1904, scratch))
            return *date;
        // A serial too large for any calendar year is shown as a number.
        return format_general_number(value, scratch);
    case XlsxNumberKind::Percent: {
        double percent = *number * 100.0;
        if (!std::isfinite(percent))
            return format_general_number(value, scratch);
        return write_percent(percent, display.percent_decimals, scratch);
    }
    case XlsxNumberKind::General:
        break;
    }
    return format_general_number(value, scratch);
}

std::string_view format_general_number(std::string_view value, std::string& scratch) {
    if (value.find('.') == std::string_view::npos || is_shortest_decimal(value))
        return value;
    std::optional<double> number = parse_xlsx_real(value);
    // Only an overflowing exponent ("1.5e400") reads as an infinity here; its
    // text is the one honest spelling, so it stays as written.
    if (!number || !std::isfinite(*number))
        return value;
    return write_general(*number, scratch);
}

}  // namespace zarn::xlsx
