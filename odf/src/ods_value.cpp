/*
 * Turns the typed value in a cell's attributes into display text. ods_typed_cell_text picks a
 * branch by value type, reads the matching value attribute and hands the result to the shared
 * formatting functions of core. Dates and durations first pass through the two parsers here, which
 * accept a narrow form and return nothing for the rest, leaving the fallback to the caller. No
 * state is kept between calls.
 */
#include "odf/src/ods_value.h"

#include "core/src/decimal.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace zarn::odf {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The two-digit number at `position` of `text`, if both are digits.
std::optional<std::int64_t> two_digits(std::string_view text, std::size_t position) {
    // The length is tested first, so a position near or past the end gives none instead of reading
    // outside the text.
    if (position + 2 > text.size() || !is_digit(text[position]) || !is_digit(text[position + 1]))
        return std::nullopt;
    return (text[position] - '0') * 10 + (text[position + 1] - '0');
}

// The seconds since midnight of "HH:MM:SS" with an optional fraction,
// rounded half away from zero and kept within the day.
std::optional<std::int64_t> parse_clock(std::string_view text) {
    auto hours = two_digits(text, 0);
    auto minutes = two_digits(text, 3);
    auto seconds = two_digits(text, 6);
    // The separators may be indexed only because the three reads before them succeeded, which
    // means at least eight characters are there.
    if (!hours || !minutes || !seconds || text[2] != ':' || text[5] != ':' || *hours > 23 || *minutes > 59 ||
        *seconds > 59)
        return std::nullopt;
    double fraction = 0;
    std::string_view rest = text.substr(8);
    if (!rest.empty()) {
        // A lone "." is refused, and so is a zone: the "Z" of "14:30:00Z" or the "+" of an offset
        // is not a point.
        if (rest.size() < 2 || rest.front() != '.')
            return std::nullopt;
        for (char c : rest.substr(1))
            if (!is_digit(c))
                return std::nullopt;
        // The view still begins with the point, so ".5" is parsed as 0.5 and can be added to the
        // whole seconds.
        std::from_chars(rest.data(), rest.data() + rest.size(), fraction);
    }
    double total = double(*hours * 3600 + *minutes * 60 + *seconds) + fraction;
    // "14:30:00.5" totals 52,200.5 and becomes 52,201. "23:59:59.7" would round to 86,400, which
    // belongs to the next day, so it is held at 86,399.
    return static_cast<std::int64_t>(std::min(std::round(total), 86'399.0));
}

// One number of a duration: digits with an optional fraction.
std::optional<double> duration_number(std::string_view& rest) {
    std::size_t length = 0;
    bool point = false;
    bool digits = false;
    // Stops at a second point, a sign or an exponent letter; the caller then meets that character
    // where a unit should be and refuses the duration.
    while (length < rest.size() && (is_digit(rest[length]) || (rest[length] == '.' && !point))) {
        point = point || rest[length] == '.';
        digits = digits || rest[length] != '.';
        ++length;
    }
    if (!digits)
        return std::nullopt;
    double value = 0;
    auto [end, error] = std::from_chars(rest.data(), rest.data() + length, value);
    // A number too large for a double ends here as well.
    if (error != std::errc() || end != rest.data() + length)
        return std::nullopt;
    rest.remove_prefix(length);
    return value;
}

}  // namespace

std::optional<OdsDateValue> parse_ods_date_value(std::string_view text) {
    std::size_t dash = text.find('-');
    // The first dash must follow four to nine characters. This refuses a negative year, whose dash
    // is at 0, and keeps the sum below well within 64 bits.
    if (dash == std::string_view::npos || dash < 4 || dash > 9)
        return std::nullopt;
    std::int64_t year = 0;
    for (char c : text.substr(0, dash)) {
        if (!is_digit(c))
            return std::nullopt;
        year = year * 10 + (c - '0');
    }
    // In "2024-03-15" the dash is at 4, so the month is read at 5, the second dash at 7 and the
    // day at 8; anything from 10 on is the time.
    auto month = two_digits(text, dash + 1);
    auto day = two_digits(text, dash + 4);
    if (!month || !day || dash + 3 >= text.size() || text[dash + 3] != '-' || *month < 1 || *month > 12 ||
        *day < 1 || *day > 31)
        return std::nullopt;
    OdsDateValue value{{year, *month, *day}, 0};
    std::string_view rest = text.substr(dash + 6);
    if (rest.empty())
        return value;
    // "T" and the eight characters of HH:MM:SS are the least a time can have.
    if (rest.front() != 'T' || rest.size() < 9)
        return std::nullopt;
    auto seconds = parse_clock(rest.substr(1));
    if (!seconds)
        return std::nullopt;
    value.seconds = *seconds;
    return value;
}

std::optional<double> parse_ods_duration(std::string_view text) {
    bool negative = text.starts_with('-');
    if (negative)
        text.remove_prefix(1);
    if (!text.starts_with('P'))
        return std::nullopt;
    text.remove_prefix(1);
    double seconds = 0;
    bool any = false;
    // Tells which units are allowed: "D" only before the "T", the others only after it, so an "M"
    // before it means months and is refused.
    bool in_time = false;
    while (!text.empty()) {
        if (text.front() == 'T') {
            if (in_time)
                return std::nullopt;
            in_time = true;
            text.remove_prefix(1);
            continue;
        }
        auto number = duration_number(text);
        // A number at the very end has no unit, so "PT30" is refused.
        if (!number || text.empty())
            return std::nullopt;
        const char unit = text.front();
        text.remove_prefix(1);
        if (!in_time && unit == 'D')
            seconds += *number * 86'400.0;
        else if (in_time && unit == 'H')
            seconds += *number * 3'600.0;
        else if (in_time && unit == 'M')
            seconds += *number * 60.0;
        else if (in_time && unit == 'S')
            seconds += *number;
        else
            return std::nullopt;  // years, months and weeks have no fixed length
        any = true;
    }
    // "P" and "PT" hold no number and are refused; so is a sum that has overflowed to infinity.
    if (!any || !std::isfinite(seconds))
        return std::nullopt;
    // "-P1DT2H" adds 86,400 and 7,200 to 93,600 seconds, about 1.083 days, and the sign is put
    // back last.
    double days = seconds / 86'400.0;
    return negative ? -days : days;
}

bool ods_typed_cell_text(std::span<const containers::XmlAttribute> attributes,
                         std::optional<core::NumberDisplay> display, std::string& out) {
    const auto type = containers::attr_value(attributes, "value-type");
    if (!type)
        return false;
    const bool percent_style = display && display->kind == core::NumberKind::Percent;
    if (*type == "float" || *type == "percentage" || *type == "currency") {
        const auto value = containers::attr_value(attributes, "value");
        if (!value)
            return false;
        const std::optional<double> number = core::parse_decimal_real(*value);
        if (!number) {
            out.assign(*value);
            return true;
        }
        // The core functions append, so the old text must go first. Clearing waits until the value
        // has parsed, which keeps `out` untouched on the paths that return false.
        out.clear();
        // Either the type or the style is enough for a percentage: a float of 0.5 under a
        // percentage style is shown as one. Decimals are passed on only from a percentage style.
        if (*type == "percentage" || percent_style)
            core::append_percent(out, *number, percent_style ? display->percent_decimals : std::nullopt);
        else
            core::append_general_number(out, *number);
        return true;
    }
    if (*type == "date") {
        const auto value = containers::attr_value(attributes, "date-value");
        if (!value)
            return false;
        const std::optional<OdsDateValue> date = parse_ods_date_value(*value);
        if (!date) {
            out.assign(*value);
            return true;
        }
        out.clear();
        // Only the time is passed on, as a fraction of a day: 14:30:00 is 52,200 / 86,400, about
        // 0.604.
        if (display && display->kind == core::NumberKind::TimeOfDay)
            core::append_cell_number(out, double(date->seconds) / 86'400.0, *display, core::DateSystem::From1900);
        else
            core::append_date_and_time(out, date->date, date->seconds);
        return true;
    }
    if (*type == "time") {
        const auto value = containers::attr_value(attributes, "time-value");
        const std::optional<double> days = value ? parse_ods_duration(*value) : std::nullopt;
        if (!days)
            return false;
        // Without a style the hours are shown whole, which loses nothing.
        const core::NumberKind kind = !display || display->kind == core::NumberKind::Elapsed
                                          ? core::NumberKind::Elapsed
                                          : core::NumberKind::TimeOfDay;
        out.clear();
        core::append_cell_number(out, *days, {kind, std::nullopt}, core::DateSystem::From1900);
        return true;
    }
    if (*type == "boolean") {
        const auto value = containers::attr_value(attributes, "boolean-value");
        if (!value)
            return false;
        // Only the exact text "true" gives TRUE; any other value present gives FALSE.
        out.assign(*value == "true" ? "TRUE" : "FALSE");
        return true;
    }
    return false;
}

}  // namespace zarn::odf
