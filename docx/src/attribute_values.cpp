#include "docx/src/attribute_values.h"

#include <charconv>
#include <cmath>

namespace zarn::docx {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view without_plus(std::string_view text) {
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    return text;
}

}  // namespace

bool docx_toggle_on(std::optional<std::string_view> value) {
    return !value || (*value != "false" && *value != "0");
}

std::optional<double> docx_read_number(std::string_view text) {
    // from_chars takes a "-" but no "+", and also reads "inf" and "nan",
    // which are no lengths: after its sign a number starts with a digit or
    // a point.
    const bool plus = !text.empty() && text.front() == '+';
    std::string_view number = plus ? text.substr(1) : text;
    std::string_view magnitude = !plus && !number.empty() && number.front() == '-' ? number.substr(1) : number;
    if (magnitude.empty() || !(is_digit(magnitude.front()) || magnitude.front() == '.'))
        return std::nullopt;
    double value = 0;
    const char* end = number.data() + number.size();
    auto [stop, error] = std::from_chars(number.data(), end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<std::uint8_t> docx_read_level(std::string_view text) {
    std::string_view digits = without_plus(text);
    if (digits.empty() || !is_digit(digits.front()))
        return std::nullopt;
    std::uint8_t value = 0;
    const char* end = digits.data() + digits.size();
    auto [stop, error] = std::from_chars(digits.data(), end, value);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

std::optional<std::uint32_t> docx_read_hex32(std::string_view text) {
    std::string_view digits = without_plus(text);
    if (digits.empty() || digits.front() == '-')
        return std::nullopt;
    std::uint32_t value = 0;
    const char* end = digits.data() + digits.size();
    auto [stop, error] = std::from_chars(digits.data(), end, value, 16);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

}  // namespace zarn::docx
