/*
 * Fills message templates piece by piece: next_placeholder copies literal text to the output until
 * it meets a placeholder, and an appender then writes one value at the end of the same string. The
 * parser shortens the caller's view past what it consumed, so repeated calls walk the template
 * left to right with no other state. Integers go through format_unsigned, which applies the spec;
 * the text, bool, char and floating-point appenders ignore it.
 */
#include "core/src/format.h"

#include <array>
#include <cmath>

namespace zarn::core {

namespace detail {

bool next_placeholder(std::string& out, std::string_view& fmt, FormatSpec& spec) {
    spec = FormatSpec{};
    std::size_t i = 0;
    while (i < fmt.size()) {
        char c = fmt[i];
        // Doubled braces are tested first; otherwise "{{}}" would parse as a placeholder instead
        // of yielding "{}".
        if (c == '{' && i + 1 < fmt.size() && fmt[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        if (c == '}' && i + 1 < fmt.size() && fmt[i + 1] == '}') {
            out += '}';
            i += 2;
            continue;
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        std::size_t close = fmt.find('}', i + 1);
        if (close == std::string_view::npos) {
            // An unclosed brace is literal text.
            out.append(fmt.substr(i));
            fmt = {};
            return false;
        }
        std::string_view inside = fmt.substr(i + 1, close - i - 1);
        if (!inside.empty() && inside.front() == ':') {
            inside.remove_prefix(1);
            // For ":04X" the digits give 0, then 0 * 10 + 4 = 4, and the X sets hex and upper.
            // Text that does not fit this form is skipped up to the closing brace.
            while (!inside.empty() && inside.front() >= '0' && inside.front() <= '9') {
                spec.width = spec.width * 10 + unsigned(inside.front() - '0');
                inside.remove_prefix(1);
            }
            if (!inside.empty() && (inside.front() == 'x' || inside.front() == 'X')) {
                spec.hex = true;
                spec.upper = inside.front() == 'X';
            }
        }
        fmt.remove_prefix(close + 1);
        return true;
    }
    fmt = {};
    return false;
}

}  // namespace detail

void format_arg(std::string& out, std::string_view text, const FormatSpec&) { out.append(text); }
// Without this overload a string literal would convert to bool and print "true". A null pointer
// writes nothing.
void format_arg(std::string& out, const char* text, const FormatSpec&) { out.append(text ? text : ""); }
void format_arg(std::string& out, const std::string& text, const FormatSpec&) { out.append(text); }
void format_arg(std::string& out, char c, const FormatSpec&) { out += c; }
void format_arg(std::string& out, bool value, const FormatSpec&) { out.append(value ? "true" : "false"); }

void format_unsigned(std::string& out, std::uint64_t value, bool negative, const FormatSpec& spec) {
    std::array<char, 24> digits{};
    auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), value, spec.hex ? 16 : 10);
    (void)ec;  // 24 characters hold any 64-bit value in base 10 or 16
    if (spec.upper) {
        for (char* p = digits.data(); p != end; ++p)
            if (*p >= 'a' && *p <= 'f')
                *p = char(*p - 'a' + 'A');
    }
    // The sign counts towards the width and precedes the zeros: magnitude 5, negative, width 4
    // gives "-005".
    std::size_t length = std::size_t(end - digits.data()) + (negative ? 1 : 0);
    if (negative)
        out += '-';
    if (spec.width > length)
        out.append(spec.width - length, '0');
    out.append(digits.data(), end);
}

bool append_non_finite(std::string& out, double value) {
    if (std::isnan(value)) {
        out += "NaN";
        return true;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-inf" : "inf";
        return true;
    }
    return false;
}

namespace {

// Conversion runs on F itself, since widening would lengthen the shortest form: 0.1f writes "0.1",
// but as a double it would write "0.10000000149011612".
template <class F>
void format_float(std::string& out, F value) {
    if (append_non_finite(out, double(value)))
        return;
    std::array<char, 64> buffer{};
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    (void)ec;  // 64 characters hold the shortest form of any float
    out.append(buffer.data(), end);
}

}  // namespace

void format_arg(std::string& out, double value, const FormatSpec&) { format_float(out, value); }
void format_arg(std::string& out, float value, const FormatSpec&) { format_float(out, value); }

}  // namespace zarn::core
