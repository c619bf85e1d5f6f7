#include "docx/src/decimal.h"

#include "core/src/decimal.h"

#include <charconv>

namespace zarn::docx {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<std::uint8_t> parse_docx_u8(std::string_view text) {
    return core::parse_unsigned_decimal<std::uint8_t>(text);
}

std::optional<std::uint64_t> parse_docx_u64(std::string_view text) {
    return core::parse_unsigned_decimal<std::uint64_t>(text);
}

std::optional<double> parse_docx_real(std::string_view text) {
    std::string_view rest = text;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-'))
        rest.remove_prefix(1);
    // from_chars would also take "inf", "nan" and a second sign; a length is
    // a plain decimal or nothing.
    if (rest.empty() || !(is_digit(rest.front()) || rest.front() == '.'))
        return std::nullopt;
    double value = 0;
    auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value, std::chars_format::general);
    if (error != std::errc() || end != rest.data() + rest.size())
        return std::nullopt;
    return text.front() == '-' ? -value : value;
}

}  // namespace zarn::docx
