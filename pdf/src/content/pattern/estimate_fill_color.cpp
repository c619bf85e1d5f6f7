#include "pdf/src/content/pattern/estimate_fill_color.h"

#include "pdf/src/content/color/color_conversion.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <optional>
#include <string_view>
#include <system_error>

namespace zarn::pdf {

namespace {

bool is_separator(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A decimal number: an optional sign, digits with an optional point (at
// least one digit on either side of it), and an optional exponent. Words
// like inf and nan are not numbers here.
std::optional<double> decimal_number(std::string_view token) {
    std::size_t at = 0;
    if (at < token.size() && (token[at] == '+' || token[at] == '-'))
        ++at;
    const std::size_t mantissa = at;
    std::size_t digits = 0;
    while (at < token.size() && is_digit(token[at])) {
        ++at;
        ++digits;
    }
    if (at < token.size() && token[at] == '.') {
        ++at;
        while (at < token.size() && is_digit(token[at])) {
            ++at;
            ++digits;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (at < token.size() && (token[at] == 'e' || token[at] == 'E')) {
        ++at;
        if (at < token.size() && (token[at] == '+' || token[at] == '-'))
            ++at;
        const std::size_t exponent = at;
        while (at < token.size() && is_digit(token[at]))
            ++at;
        if (at == exponent)
            return std::nullopt;
    }
    if (at != token.size())
        return std::nullopt;
    // from_chars takes no leading plus; the sign is put back by hand.
    const bool negative = token[0] == '-';
    double value = 0;
    auto [end, error] = std::from_chars(token.data() + mantissa, token.data() + token.size(), value);
    if (error == std::errc::result_out_of_range)
        return std::nullopt;  // beyond a double either way: not taken as a colour
    (void)end;
    return negative ? -value : value;
}

// The last four numbers, oldest first.
struct RecentNumbers {
    std::array<double, 4> values{};
    std::size_t count = 0;

    void push(double value) {
        if (count == values.size()) {
            for (std::size_t i = 1; i < values.size(); ++i)
                values[i - 1] = values[i];
            values[count - 1] = value;
        } else {
            values[count++] = value;
        }
    }

    // The last n numbers.
    std::span<const double> last(std::size_t n) const { return {values.data() + count - n, n}; }
};

}  // namespace

core::Color estimate_fill_color(std::span<const std::uint8_t> content) {
    const std::string_view text(reinterpret_cast<const char*>(content.data()), content.size());
    core::Color color{128, 128, 128};
    RecentNumbers numbers;
    std::size_t at = 0;
    while (at < text.size()) {
        if (is_separator(text[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && !is_separator(text[end]))
            ++end;
        const std::string_view token = text.substr(at, end - at);
        at = end;
        if (auto number = decimal_number(token)) {
            numbers.push(*number);
            continue;
        }
        std::size_t taken = 0;  // numbers the operator makes its colour of
        if (token == "g")
            taken = numbers.count >= 1 ? 1 : 0;
        else if (token == "rg")
            taken = numbers.count >= 3 ? 3 : 0;
        else if (token == "k")
            taken = numbers.count == 4 ? 4 : 0;
        else if (token == "sc" || token == "scn") {
            if (numbers.count != 1 && numbers.count != 3 && numbers.count != 4) {
                numbers.count = 0;
                continue;
            }
            taken = numbers.count;
        }
        if (taken == 0)
            continue;
        color = components_to_rgb(numbers.last(taken));
        numbers.count = 0;
    }
    return color;
}

}  // namespace zarn::pdf
