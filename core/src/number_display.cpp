#include "core/src/number_display.h"

#include "core/src/limits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

namespace zarn::core {

namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (ascii_lower(text[i]) != prefix[i])
            return false;
    return true;
}

// Ids that show a date or a time whatever code a workbook gives them.
bool is_builtin_date_id(std::uint32_t id) { return (id >= 14 && id <= 22) || (id >= 45 && id <= 47); }

bool shows_clock(const NumberDisplay& display) {
    return display.kind == NumberKind::Date || display.kind == NumberKind::TimeOfDay ||
           display.kind == NumberKind::Elapsed;
}

// What the letters of a code have said so far. An m run means minutes
// after an h or before an s and months otherwise, so its meaning waits for
// the next date or time letter.
struct CodeLetters {
    bool date = false;
    bool time = false;
    bool elapsed = false;
    char previous = 0;  // the last of y, d, h, m, s seen, lower case
    bool pending_minutes_or_month = false;

    void letter(char c) {
        if (pending_minutes_or_month) {
            (c == 's' ? time : date) = true;
            pending_minutes_or_month = false;
        }
        switch (c) {
        case 'y':
        case 'd':
            date = true;
            break;
        case 'h':
        case 's':
            time = true;
            break;
        case 'm':
            if (previous == 'h')
                time = true;
            else
                pending_minutes_or_month = true;
            break;
        }
        previous = c;
    }

    // A bracketed elapsed unit: [h], [mm], [ss] and so on.
    void elapsed_unit(char c) {
        if (pending_minutes_or_month) {
            (c == 's' ? time : date) = true;
            pending_minutes_or_month = false;
        }
        elapsed = true;
        time = true;
        previous = c;
    }

    void finish() {
        if (pending_minutes_or_month)
            date = true;
        pending_minutes_or_month = false;
    }
};

// The unit of a bracketed section that is an elapsed time ("h", "HH", "mm",
// "s"), or 0.
char elapsed_unit_of(std::string_view inside) {
    if (inside.empty())
        return 0;
    char unit = ascii_lower(inside.front());
    if (unit != 'h' && unit != 'm' && unit != 's')
        return 0;
    for (char c : inside)
        if (ascii_lower(c) != unit)
            return 0;
    return unit;
}

// Day 0 of each date system, as days since 1970-01-01: serial 1 is
// 1900-01-01 in the 1900 system, serial 0 is 1904-01-01 in the 1904 system.
constexpr std::int64_t days_from_civil(std::int64_t year, std::int64_t month, std::int64_t day) {
    year -= month <= 2 ? 1 : 0;
    std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    std::int64_t year_of_era = year - era * 400;
    std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

constexpr CivilDate civil_from_days(std::int64_t days) {
    days += 719468;
    std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    std::int64_t day_of_era = days - era * 146097;
    std::int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    std::int64_t shifted_month = (5 * day_of_year + 2) / 153;
    std::int64_t day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
    std::int64_t month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
    return {year_of_era + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

constexpr std::int64_t epoch_1900 = days_from_civil(1899, 12, 31);
constexpr std::int64_t epoch_1904 = days_from_civil(1904, 1, 1);
// The last day whose year fits a signed 32-bit number; later serials are
// not dates anyone wrote and are shown as plain numbers.
constexpr std::int64_t last_date_day = days_from_civil(std::numeric_limits<std::int32_t>::max(), 12, 31);
// The largest serial either system could name, tested before the
// conversion to an integer, which would overflow for huge serials.
constexpr double last_serial = double(last_date_day - epoch_1900 + 1);
// Elapsed times up to a billion days keep whole seconds exact in a double.
constexpr double max_elapsed_days = 1e9;

static_assert(civil_from_days(last_date_day).year == std::numeric_limits<std::int32_t>::max());
static_assert(civil_from_days(epoch_1900 + 1) == CivilDate{1900, 1, 1});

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

// HH:MM:SS of `seconds` (0 or more); the hours take more digits past 99.
void append_clock(std::string& out, std::int64_t seconds) {
    append_padded(out, seconds / 3600, 2);
    out.push_back(':');
    append_padded(out, seconds / 60 % 60, 2);
    out.push_back(':');
    append_padded(out, seconds % 60, 2);
}

// The seconds of the day of `fraction` (0 <= fraction < 1). Rounding up
// to a whole day would name the next day: it stops at 23:59:59.
std::int64_t seconds_of_day(double fraction) {
    return static_cast<std::int64_t>(std::min(std::round(fraction * 86'400.0), 86'399.0));
}

// The date of serial `value` (finite), with its time of day when it has
// one; false, with nothing appended, for a serial before the first day or
// past the last.
bool append_serial_date(std::string& out, double value, DateSystem system) {
    const bool from1904 = system == DateSystem::From1904;
    if (value < 0 || (!from1904 && value < 1))
        return false;
    double floor = std::floor(value);
    if (floor > last_serial)
        return false;
    auto serial_days = static_cast<std::int64_t>(floor);
    CivilDate date;
    if (!from1904 && serial_days == 60) {
        date = {1900, 2, 29};
    } else {
        std::int64_t day = from1904 ? epoch_1904 + serial_days : epoch_1900 + serial_days - (serial_days > 60 ? 1 : 0);
        if (day > last_date_day)
            return false;
        date = civil_from_days(day);
    }
    double fraction = value - floor;
    // A fraction this small is rounding noise of a whole-day serial.
    append_date_and_time(out, date, fraction > 1e-10 ? seconds_of_day(fraction) : 0);
    return true;
}

// The time of day of serial `value`; false for a negative value or one
// past the last day, which no clock shows.
bool append_time_of_day(std::string& out, double value) {
    if (value < 0 || value > last_serial)
        return false;
    append_clock(out, seconds_of_day(value - std::floor(value)));
    return true;
}

// `days` as elapsed hours, minutes and seconds, "-" before a negative time.
bool append_elapsed(std::string& out, double days) {
    if (std::fabs(days) > max_elapsed_days)
        return false;
    auto seconds = static_cast<std::int64_t>(std::round(std::fabs(days) * 86'400.0));
    if (days < 0 && seconds > 0)
        out.push_back('-');
    append_clock(out, seconds);
    return true;
}

// A finite value rounded to 15 significant digits: it is 0.digits times ten
// to the power `point`, so `point` digits stand before the decimal point.
// Fewer than 15 digits may be held; the ones left out are zeros.
struct SignificantDigits {
    bool negative = false;
    char digits[17] = {};  // room for a carry past the 15th
    int count = 0;
    int point = 0;
};

// Keeps the first `keep` digits of `number` (none when `keep` is negative),
// rounding half away from zero on the digit after them.
void round_to_digits(SignificantDigits& number, std::int64_t keep) {
    if (keep >= number.count)
        return;
    if (keep < 0) {
        number.count = 0;
        return;
    }
    const bool round_up = number.digits[keep] >= '5';
    number.count = int(keep);
    if (!round_up)
        return;
    int i = number.count - 1;
    while (i >= 0 && number.digits[i] == '9')
        number.digits[i--] = '0';
    if (i >= 0) {
        ++number.digits[i];
        return;
    }
    // Every kept digit carried over: one more digit in front.
    std::memmove(number.digits + 1, number.digits, std::size_t(number.count));
    number.digits[0] = '1';
    ++number.count;
    ++number.point;
}

// The digits and exponent of scientific form "-d.ddde+XX", of at most 17
// digits.
SignificantDigits read_scientific(std::string_view form) {
    SignificantDigits result;
    if (form.front() == '-') {
        result.negative = true;
        form.remove_prefix(1);
    }
    std::size_t e = form.find('e');
    for (char c : form.substr(0, e))
        if (c != '.' && result.count < int(sizeof result.digits))
            result.digits[result.count++] = c;
    std::string_view exponent_text = form.substr(e + 1);
    if (exponent_text.front() == '+')
        exponent_text.remove_prefix(1);
    int exponent = 0;
    std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);
    result.point = exponent + 1;
    return result;
}

SignificantDigits significant_digits(double value) {
    // The shortest form that reads back as `value` (at most 17 digits) is
    // cheaper to make than a rounded one, and rounds to the same 15 digits:
    // - up to 15 digits, it is the value rounded to 15, since half a unit in
    //   the 15th digit is more than the distance to the next double;
    // - past 15, the point halfway between two 15-digit numbers is never
    //   strictly between it and the value, as the shortest form is the
    //   closest of its length and no 16-digit number reads back when 17
    //   digits are needed. Only when the shortest form is that halfway point
    //   itself (16 digits ending in 5) can the value lie on either side: it
    //   is rounded from its exact digits instead.
    // Both hold only while doubles keep all 53 bits: a subnormal value is
    // rounded from its exact digits too.
    char buffer[32];
    if (std::fabs(value) >= std::numeric_limits<double>::min()) {
        auto shortest = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
        SignificantDigits result = read_scientific(std::string_view(buffer, std::size_t(shortest.ptr - buffer)));
        if (result.count <= 15)
            return result;
        if (result.count > 16 || result.digits[15] != '5') {
            round_to_digits(result, 15);
            return result;
        }
    }
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    (void)error;  // 32 characters hold 17 digits with sign, point and exponent
    return read_scientific(std::string_view(buffer, std::size_t(end - buffer)));
}

// Rounds `number` to `decimals` places after the point, halves away from
// zero; the digits past them are dropped.
void round_to_decimals(SignificantDigits& number, std::uint32_t decimals) {
    round_to_digits(number, std::int64_t(number.point) + decimals);
}

bool has_nonzero_digit(const SignificantDigits& number) {
    return std::any_of(number.digits, number.digits + number.count, [](char c) { return c != '0'; });
}

// The digit at position `index` counted from the first significant one;
// zeros before and after.
char digit_at(const SignificantDigits& number, std::int64_t index) {
    return index >= 0 && index < number.count ? number.digits[index] : '0';
}

// Appends `number` with exactly `decimals` places (0: no point).
void append_fixed(std::string& out, const SignificantDigits& number, std::uint32_t decimals) {
    if (number.negative && has_nonzero_digit(number))
        out.push_back('-');
    if (number.point <= 0) {
        out.push_back('0');
    } else {
        for (std::int64_t i = 0; i < number.point; ++i)
            out.push_back(digit_at(number, i));
    }
    if (decimals == 0)
        return;
    out.push_back('.');
    for (std::int64_t i = 0; i < std::int64_t(decimals); ++i)
        out.push_back(digit_at(number, std::int64_t(number.point) + i));
}

}  // namespace

std::optional<std::string_view> builtin_number_format(std::uint32_t id) {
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

NumberDisplay number_format_display(std::string_view code) {
    CodeLetters letters;
    bool percent = false;
    std::size_t i = 0;
    while (i < code.size()) {
        const char c = code[i];
        if (c == ';')
            break;  // only the first section, the one for positive numbers
        if (c == '"') {
            std::size_t close = code.find('"', i + 1);
            i = close == std::string_view::npos ? code.size() : close + 1;
            continue;
        }
        if (c == '\\' || c == '_' || c == '*') {
            i += 2;
            continue;
        }
        if (c == '[') {
            std::size_t close = code.find(']', i + 1);
            if (close == std::string_view::npos)
                break;
            if (char unit = elapsed_unit_of(code.substr(i + 1, close - i - 1)))
                letters.elapsed_unit(unit);
            i = close + 1;
            continue;
        }
        if (c == '%') {
            percent = true;
            ++i;
            continue;
        }
        const char lower = ascii_lower(c);
        if (lower == 'a') {
            std::string_view rest = code.substr(i);
            std::size_t marker = starts_with_ignoring_case(rest, "am/pm") ? 5
                                 : starts_with_ignoring_case(rest, "a/p") ? 3
                                                                          : 0;
            if (marker > 0) {
                letters.time = true;
                i += marker;
                continue;
            }
        }
        if (lower == 'y' || lower == 'd' || lower == 'h' || lower == 'm' || lower == 's') {
            std::size_t end = i;
            while (end < code.size() && ascii_lower(code[end]) == lower)
                ++end;
            letters.letter(lower);
            i = end;
            continue;
        }
        ++i;
    }
    letters.finish();
    if (letters.date)
        return {NumberKind::Date, std::nullopt};
    if (letters.elapsed)
        return {NumberKind::Elapsed, std::nullopt};
    if (letters.time)
        return {NumberKind::TimeOfDay, std::nullopt};
    if (percent)
        return {NumberKind::Percent, percent_decimals(code)};
    return {};
}

NumberDisplay builtin_number_display(std::uint32_t id, std::optional<std::string_view> code) {
    std::optional<NumberDisplay> given;
    if (code)
        given = number_format_display(*code);
    if (given && shows_clock(*given))
        return *given;
    if (is_builtin_date_id(id))
        return number_format_display(*builtin_number_format(id));
    if (id == 9)
        return {NumberKind::Percent, 0};
    if (id == 10)
        return {NumberKind::Percent, 2};
    if (given)
        return *given;
    if (std::optional<std::string_view> builtin = builtin_number_format(id))
        return number_format_display(*builtin);
    return {};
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
        if ((c == '0' || c == '#' || c == '?') && decimals < limits::max_number_format_decimals)
            ++decimals;
    return decimals;
}

void append_cell_number(std::string& out, double value, NumberDisplay display, DateSystem system) {
    if (!std::isfinite(value)) {
        append_general_number(out, value);
        return;
    }
    switch (display.kind) {
    case NumberKind::General:
        break;
    case NumberKind::Date:
        if (append_serial_date(out, value, system))
            return;
        break;
    case NumberKind::TimeOfDay:
        if (append_time_of_day(out, value))
            return;
        break;
    case NumberKind::Elapsed:
        if (append_elapsed(out, value))
            return;
        break;
    case NumberKind::Percent:
        append_percent(out, value, display.percent_decimals);
        return;
    }
    append_general_number(out, value);
}

void append_general_number(std::string& out, double value) {
    if (std::isnan(value)) {
        out.append("NaN");
        return;
    }
    if (std::isinf(value)) {
        out.append(value < 0 ? "-inf" : "inf");
        return;
    }
    // A whole number below 10^15 has at most 15 digits, which the rounding
    // to 15 significant ones keeps as they are: it is printed straight, the
    // common case of counts and identifiers in sheets.
    if (std::fabs(value) < 1e15 && value == std::trunc(value)) {
        char digits[24];
        const auto [end, error] = std::to_chars(digits, digits + sizeof digits, static_cast<std::int64_t>(value));
        (void)error;  // 24 characters hold any 64-bit integer
        out.append(digits, end);  // -0.0 prints as "0"
        return;
    }
    SignificantDigits number = significant_digits(value);
    while (number.count > 0 && number.digits[number.count - 1] == '0')
        --number.count;
    if (number.count == 0) {
        out.push_back('0');
        return;
    }
    std::int64_t decimals = std::max<std::int64_t>(0, std::int64_t(number.count) - number.point);
    append_fixed(out, number, std::uint32_t(decimals));
}

void append_percent(std::string& out, double fraction, std::optional<std::uint32_t> decimals) {
    const double percent = fraction * 100.0;
    if (!std::isfinite(percent)) {
        append_general_number(out, fraction);
        return;
    }
    if (!decimals) {
        append_general_number(out, percent);
    } else {
        const std::uint32_t places = std::min(*decimals, limits::max_number_format_decimals);
        SignificantDigits number = significant_digits(percent);
        round_to_decimals(number, places);
        append_fixed(out, number, places);
    }
    out.push_back('%');
}

void append_date_and_time(std::string& out, const CivilDate& date, std::int64_t seconds) {
    append_padded(out, date.year, 4);
    out.push_back('-');
    append_padded(out, date.month, 2);
    out.push_back('-');
    append_padded(out, date.day, 2);
    if (seconds <= 0)
        return;
    out.push_back('T');
    append_clock(out, seconds);
}

}  // namespace zarn::core
