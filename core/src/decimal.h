// The unsigned decimal numbers of markup attributes, read strictly: an
// optional leading "+", then one or more ASCII digits and nothing else,
// within the range of the result type (leading zeros allowed). Anything else
// is no number, so each reader can answer "absent" rather than guess.
#pragma once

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

}  // namespace zarn::core
