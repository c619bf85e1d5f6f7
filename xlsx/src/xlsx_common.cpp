/*
 * Gives the XLSX reader its warnings, its rules for turning text into values and its way of adding
 * context to XML errors. The functions keep no state between calls. The number parsers report
 * unsuitable text as an empty optional, so the caller picks the fallback, whereas the boolean rule
 * cannot fail and reads other text as false. The real-number parser works in stages: it takes off
 * the sign, tries the special words, checks the whole form and only then converts.
 */
#include "xlsx/src/xlsx_common.h"

#include "core/src/decimal.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>

namespace zarn::xlsx {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool equals_ignoring_case(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (ascii_lower(text[i]) != lower[i])
            return false;
    return true;
}

// Whether `text` is digits with at most one decimal point (at least one
// digit), then an optional exponent with at least one digit.
bool is_decimal_form(std::string_view text) {
    // `digits` counts both sides of the point together, so "5." and ".5" pass while "." fails.
    std::size_t i = 0;
    std::size_t digits = 0;
    while (i < text.size() && is_digit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && is_digit(text[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        std::size_t exponent_digits = 0;
        while (i < text.size() && is_digit(text[i]))
            ++i, ++exponent_digits;
        if (exponent_digits == 0)
            return false;
    }
    // Leftover text fails here: in "1.2.3" the scan stops at the second point, with i = 3 of 5.
    return i == text.size();
}

}  // namespace

core::Warning xlsx_warning(std::string_view kind_name, std::string_view message) {
    return core::new_custom_warning(kind_name, message);
}

core::Warning xlsx_limit_warning(std::string_view message) {
    core::Warning warning = core::new_warning("", message);
    warning.kind = core::WarningKind(core::WarningKindCode::ResourceLimit);
    return warning;
}

bool xlsx_bool_text(std::string_view text) { return text == "1" || equals_ignoring_case(text, "true"); }

std::optional<std::uint32_t> parse_xlsx_u32(std::string_view text) {
    return core::parse_unsigned_decimal<std::uint32_t>(text);
}

std::optional<std::uint64_t> parse_xlsx_u64(std::string_view text) {
    return core::parse_unsigned_decimal<std::uint64_t>(text);
}

std::optional<double> parse_xlsx_real(std::string_view text) {
    std::string_view rest = text;
    bool negative = false;
    // The sign comes off first because from_chars takes no leading "+". Only one is removed, so
    // "+-5" leaves "-5", which the form check refuses.
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    if (equals_ignoring_case(rest, "inf") || equals_ignoring_case(rest, "infinity"))
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (equals_ignoring_case(rest, "nan"))
        return std::numeric_limits<double>::quiet_NaN();
    // from_chars would accept a valid start such as the 12 of "12abc", so the whole text is
    // checked beforehand.
    if (!is_decimal_form(rest))
        return std::nullopt;
    double value = 0;
    auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value, std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
        // Rare: let strtod tell an overflow (infinity) from an underflow (zero).
        std::string copy(rest);
        // from_chars left `value` unchanged, and strtod needs the terminated copy because a view
        // may not end in a null.
        value = std::strtod(copy.c_str(), nullptr);
    } else if (error != std::errc() || end != rest.data() + rest.size()) {
        return std::nullopt;
    }
    // Applies the sign to out-of-range results too: "-1e400" becomes infinity above and negative
    // infinity here.
    return negative ? -value : value;
}

core::Result<containers::XmlEvent> xlsx_context_error(containers::ContainerResult<containers::XmlEvent> event,
                                                      std::string_view context) {
    if (!event.ok())
        return core::Failure{core::error_add_context(containers::container_error_to_error(std::move(event).error()),
                                                     std::string(context))};
    return std::move(event).value();
}

}  // namespace zarn::xlsx
