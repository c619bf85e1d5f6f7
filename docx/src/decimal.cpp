#include "docx/src/decimal.h"

#include <charconv>
#include <limits>

namespace zarn::docx {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

template <class T>
std::optional<T> parse_unsigned(std::string_view text) {
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    T value = 0;
    for (char c : text) {
        if (!is_digit(c))
            return std::nullopt;
        T digit = T(c - '0');
        if (value > (std::numeric_limits<T>::max() - digit) / 10)
            return std::nullopt;
        value = T(value * 10 + digit);
    }
    return value;
}

}  // namespace

std::optional<std::uint8_t> parse_docx_u8(std::string_view text) { return parse_unsigned<std::uint8_t>(text); }

std::optional<std::uint64_t> parse_docx_u64(std::string_view text) { return parse_unsigned<std::uint64_t>(text); }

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
