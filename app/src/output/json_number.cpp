#include "app/src/output/json_number.h"

#include "app/src/output/shortest_digits.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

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

// Digits are kept in a buffer with room past the last one, so that every
// piece is moved with one copy of a fixed size, whatever its length.
constexpr std::size_t digit_copy_size = 24;
using DigitBuffer = std::array<char, 48>;
// Sign, digits, point, exponent and the slack of the fixed-size copies.
using NumberBuffer = std::array<char, 64>;

// The eight decimal digits of `value` (below 10^8, with leading zeros) as
// the bytes 0 to 9 of one word, the first digit in the lowest byte: both
// halves of four digits, then their four pairs, are split side by side in
// lanes of one register, with multiplications that divide exactly in range.
std::uint64_t eight_digit_lanes(std::uint32_t value) {
    const std::uint64_t halves = std::uint64_t(value / 10000) | (std::uint64_t(value % 10000) << 32);
    const std::uint64_t hundreds = ((halves * 10486) >> 20) & 0x0000007f0000007f;
    const std::uint64_t pairs = hundreds | ((halves - 100 * hundreds) << 16);
    const std::uint64_t tens = ((pairs * 103) >> 10) & 0x000f000f000f000f;
    return tens | ((pairs - 10 * tens) << 8);
}

constexpr std::uint64_t ascii_zeros = 0x3030303030303030;

// Digit lanes (not all zero) count their zeros in bytes: leading ones from
// the lowest byte, trailing ones from the highest.
std::size_t leading_zero_digits(std::uint64_t lanes) { return std::size_t(std::countr_zero(lanes)) / 8; }
std::size_t trailing_zero_digits(std::uint64_t lanes) { return std::size_t(std::countl_zero(lanes)) / 8; }

void store_lanes(char* p, std::uint64_t lanes) {
    lanes += ascii_zeros;
    std::memcpy(p, &lanes, 8);
}

// Writes the digits of `value` (below 10^17, not 0) with no leading or
// trailing zeros into `buffer`; returns where they start and sets `count`
// and `trailing`, the zeros dropped from the end.
const char* write_significand(DigitBuffer& buffer, std::uint64_t value, std::size_t& count, std::size_t& trailing) {
    static_assert(std::endian::native == std::endian::little, "digit lanes are stored as little-endian words");
    // Up to 17 digits at buffer[0..17): one digit, then two groups of eight.
    char* end = buffer.data() + 17;
    if (value < 100000000) {
        const std::uint64_t low = eight_digit_lanes(std::uint32_t(value));
        store_lanes(end - 8, low);
        const std::size_t leading = leading_zero_digits(low);
        trailing = trailing_zero_digits(low);
        count = 8 - leading - trailing;
        return end - 8 + leading;
    }
    std::size_t digits = 16;
    if (value >= 10000000000000000) {
        buffer[0] = char('0' + value / 10000000000000000);
        value %= 10000000000000000;
        digits = 17;
    }
    const std::uint64_t high = eight_digit_lanes(std::uint32_t(value / 100000000));
    const std::uint64_t low = eight_digit_lanes(std::uint32_t(value % 100000000));
    store_lanes(end - 16, high);
    store_lanes(end - 8, low);
    // With 17 digits the first one is not 0, so `high` may be all zeros.
    const std::size_t leading = digits == 17 ? 0 : leading_zero_digits(high);
    if (low != 0)
        trailing = trailing_zero_digits(low);
    else if (high != 0)
        trailing = 8 + trailing_zero_digits(high);
    else
        trailing = 16;
    count = digits - leading - trailing;
    return end - digits + leading;
}

// Lays out the shortest digits d1..dn with decimal exponent E (the value is
// d1.d2...dn × 10^E) at `p`, returning the end. `digits` holds n ≤ 17 digits
// and is readable for a copy of digit_copy_size bytes from any of them; `p`
// has 40 writable bytes. plain_max is at most 15.
char* lay_out(char* p, const char* digits, std::size_t n, int exponent, int plain_min, int plain_max) {
    if (exponent < plain_min || exponent > plain_max) {
        *p = digits[0];
        if (n > 1) {
            p[1] = '.';
            std::memcpy(p + 2, digits + 1, digit_copy_size);
            p += n + 1;
        } else {
            p += 1;
        }
        *p++ = 'e';
        *p++ = exponent < 0 ? '-' : '+';
        const unsigned magnitude = unsigned(std::abs(exponent));  // at most 324
        if (magnitude >= 100) {
            *p++ = char('0' + magnitude / 100);
            std::memcpy(p, &two_digits[(magnitude % 100) * 2], 2);
            return p + 2;
        }
        if (magnitude >= 10) {
            std::memcpy(p, &two_digits[magnitude * 2], 2);
            return p + 2;
        }
        *p++ = char('0' + magnitude);
        return p;
    }
    if (exponent >= int(n) - 1) {
        // An integer: the digits, the zeros up to the point (at most 15), ".0".
        std::memcpy(p, digits, digit_copy_size);
        p += n;
        std::memset(p, '0', 16);
        p += std::size_t(exponent) + 1 - n;
        std::memcpy(p, ".0", 2);
        return p + 2;
    }
    if (exponent >= 0) {
        const std::size_t whole = std::size_t(exponent) + 1;
        std::memcpy(p, digits, digit_copy_size);
        p[whole] = '.';
        std::memcpy(p + whole + 1, digits + whole, digit_copy_size);
        return p + n + 1;
    }
    // "0.", the zeros after the point (at most 5), the digits.
    std::memcpy(p, "0.000000", 8);
    p += 1 - exponent;
    std::memcpy(p, digits, digit_copy_size);
    return p + n;
}

// Shortest digits d1..dn and their decimal exponent E: the value is
// d1.d2...dn × 10^E.
struct Digits {
    const char* start = nullptr;  // in a DigitBuffer
    std::size_t count = 0;
    int exponent = 0;
};

// The shortest round-trip digits of `value` (finite, positive, not zero) as
// the library finds them, written to `buffer`.
template <class F>
Digits library_shortest_digits(F value, DigitBuffer& buffer) {
    // The shortest digits in scientific form: d[.ddd]e±XX.
    std::array<char, 40> text;
    auto [end, ec] = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::scientific);
    (void)ec;  // 40 characters hold any double in scientific form
    std::string_view scientific(text.data(), std::size_t(end - text.data()));
    std::size_t e = scientific.find('e');
    Digits digits{buffer.data(), 0, 0};
    for (std::size_t i = 0; i < e; ++i)
        if (scientific[i] != '.')
            buffer[digits.count++] = scientific[i];
    std::string_view exponent_text = scientific.substr(e + 1);
    bool negative = exponent_text.front() == '-';
    exponent_text.remove_prefix(1);  // to_chars always writes the sign
    std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), digits.exponent);
    if (negative)
        digits.exponent = -digits.exponent;
    return digits;
}

Digits shortest_digits(float value, DigitBuffer& buffer) { return library_shortest_digits(value, buffer); }

Digits shortest_digits(double value, DigitBuffer& buffer) {
    // Subnormals are rare enough to take the library's path; the fast one
    // covers normal doubles only.
    if (!std::isnormal(value))
        return library_shortest_digits(value, buffer);
    const ShortestDecimal decimal = shortest_decimal(value);
    Digits digits;
    std::size_t trailing = 0;
    digits.start = write_significand(buffer, decimal.significand, digits.count, trailing);
    digits.exponent = decimal.exponent + int(digits.count + trailing) - 1;
    return digits;
}

// Writes the text at `p`, which has json_double_room bytes.
template <class F>
char* write_json_floating(char* p, F value, int plain_min, int plain_max) {
    static_assert(json_double_room >= std::tuple_size_v<NumberBuffer>);
    if (!std::isfinite(value)) {
        std::memcpy(p, "null", 4);
        return p + 4;
    }
    if (std::signbit(value))
        *p++ = '-';
    if (value == 0) {
        std::memcpy(p, "0.0", 3);
        p += 3;
    } else {
        DigitBuffer buffer{};
        const Digits digits = shortest_digits(std::fabs(value), buffer);
        p = lay_out(p, digits.start, digits.count, digits.exponent, plain_min, plain_max);
    }
    return p;
}

template <class F>
void append_json_floating(std::string& out, F value, int plain_min, int plain_max) {
    NumberBuffer text;
    out.append(text.data(), write_json_floating(text.data(), value, plain_min, plain_max));
}

}  // namespace

void append_json_double(std::string& out, double value) { append_json_floating(out, value, -5, 15); }

void append_json_float(std::string& out, float value) { append_json_floating(out, value, -6, 12); }

char* write_json_double(char* p, double value) { return write_json_floating(p, value, -5, 15); }

}  // namespace zarn::app
