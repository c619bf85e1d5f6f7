/*
 * Turns attribute text into optional values: decimals go to shared parsers, while hexadecimal is
 * read here and must use up the whole text.
 */
#include "docx/src/attribute_values.h"

#include "docx/src/decimal.h"

#include <charconv>

namespace zarn::docx {
namespace {

// std::from_chars accepts no leading plus, so one is removed first; a second one still fails.
std::string_view without_plus(std::string_view text) {
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    return text;
}

}  // namespace

bool docx_toggle_on(std::optional<std::string_view> value) {
    return !value || (*value != "false" && *value != "0");
}

std::optional<double> docx_read_number(std::string_view text) { return parse_docx_real(text); }

std::optional<std::uint8_t> docx_read_level(std::string_view text) { return parse_docx_u8(text); }

std::optional<std::uint32_t> docx_read_hex32(std::string_view text) {
    std::string_view digits = without_plus(text);
    if (digits.empty() || digits.front() == '-')
        return std::nullopt;
    std::uint32_t value = 0;
    const char* end = digits.data() + digits.size();
    auto [stop, error] = std::from_chars(digits.data(), end, value, 16);
    // from_chars stops at the first character that is no digit, so "F0G" would otherwise read as
    // F0.
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

}  // namespace zarn::docx
