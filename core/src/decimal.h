// The unsigned decimal numbers of markup attributes, read strictly: an
// optional leading "+", then one or more ASCII digits and nothing else,
// within the range of the result type (leading zeros allowed). Anything else
// is no number, so each reader can answer "absent" rather than guess.
#pragma once

#include <charconv>
#include <limits>
#include <optional>
#include <string_view>

namespace zarn::core {

template <class T>
std::optional<T> parse_unsigned_decimal(std::string_view text) {
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    T value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        T digit = T(c - '0');
        if (value > (std::numeric_limits<T>::max() - digit) / 10)
            return std::nullopt;
        value = T(value * 10 + digit);
    }
    return value;
}

// A decimal floating-point number: an optional sign, digits with an
// optional fraction, an optional exponent, nothing around it. Infinities,
// NaN, hexadecimal forms and a second sign do not read.
inline std::optional<double> parse_decimal_real(std::string_view text) {
    std::string_view rest = text;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-'))
        rest.remove_prefix(1);
    if (rest.empty() || !((rest.front() >= '0' && rest.front() <= '9') || rest.front() == '.'))
        return std::nullopt;
    double value = 0;
    auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value, std::chars_format::general);
    if (error != std::errc() || end != rest.data() + rest.size())
        return std::nullopt;
    return text.front() == '-' ? -value : value;
}

}  // namespace zarn::core
