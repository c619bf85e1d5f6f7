#include "app/src/output/json_number.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace zarn::app {

void append_json_uint(std::string& out, std::uint64_t value) {
    std::array<char, 20> digits;
    auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    (void)ec;  // 20 characters hold any 64-bit value
    out.append(digits.data(), end);
}

void append_json_int(std::string& out, std::int64_t value) {
    std::array<char, 20> digits;
    auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    (void)ec;  // 20 characters hold any signed 64-bit value with its sign
    out.append(digits.data(), end);
}

namespace {

// Lays out the shortest digits d1..dn with decimal exponent E (the value is
// d1.d2...dn × 10^E).
void lay_out(std::string& out, std::string_view digits, int exponent, int plain_min, int plain_max) {
    int n = int(digits.size());
    if (exponent < plain_min || exponent > plain_max) {
        out += digits[0];
        if (n > 1) {
            out += '.';
            out.append(digits.substr(1));
        }
        out += 'e';
        out += exponent < 0 ? '-' : '+';
        std::array<char, 8> text;
        auto [end, ec] = std::to_chars(text.data(), text.data() + text.size(), std::abs(exponent));
        (void)ec;  // exponents have at most three digits
        out.append(text.data(), end);
        return;
    }
    if (exponent >= n - 1) {
        out.append(digits);
        out.append(std::size_t(exponent - n + 1), '0');
        out += ".0";
    } else if (exponent >= 0) {
        out.append(digits.substr(0, std::size_t(exponent) + 1));
        out += '.';
        out.append(digits.substr(std::size_t(exponent) + 1));
    } else {
        out += "0.";
        out.append(std::size_t(-exponent - 1), '0');
        out.append(digits);
    }
}

template <class F>
void append_json_floating(std::string& out, F value, int plain_min, int plain_max) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    if (std::signbit(value))
        out += '-';
    if (value == 0) {
        out += "0.0";
        return;
    }
    // The shortest round-trip digits in scientific form: d[.ddd]e±XX.
    std::array<char, 40> text;
    auto [end, ec] =
        std::to_chars(text.data(), text.data() + text.size(), std::fabs(value), std::chars_format::scientific);
    (void)ec;  // 40 characters hold any double in scientific form
    std::string_view scientific(text.data(), std::size_t(end - text.data()));
    std::size_t e = scientific.find('e');
    std::array<char, 24> digits;
    std::size_t count = 0;
    for (std::size_t i = 0; i < e; ++i)
        if (scientific[i] != '.')
            digits[count++] = scientific[i];
    int exponent = 0;
    std::string_view exponent_text = scientific.substr(e + 1);
    bool negative = exponent_text.front() == '-';
    exponent_text.remove_prefix(1);  // to_chars always writes the sign
    std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);
    lay_out(out, std::string_view(digits.data(), count), negative ? -exponent : exponent, plain_min, plain_max);
}

}  // namespace

void append_json_double(std::string& out, double value) { append_json_floating(out, value, -5, 15); }

void append_json_float(std::string& out, float value) { append_json_floating(out, value, -6, 12); }

}  // namespace zarn::app
