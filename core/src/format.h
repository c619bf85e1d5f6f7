// core::format: message texts with "{}" placeholders, filled in order.
// g++ 12 has no <format>, and messages need only a small part of it: "{}"
// for any value, "{:X}", "{:x}" and "{:04X}"-style hexadecimal with a zero
// padded width for integers, and "{{" / "}}" for literal braces.
#pragma once

#include <charconv>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace zarn::core {

// How one placeholder asked for its value to be written.
struct FormatSpec {
    unsigned width = 0;  // minimum width, padded with zeros on the left
    bool hex = false;
    bool upper = false;
};

// Appenders for the argument kinds. Other components add overloads for their
// own types (found by argument-dependent lookup).
void format_arg(std::string& out, std::string_view text, const FormatSpec& spec);
void format_arg(std::string& out, const char* text, const FormatSpec& spec);
void format_arg(std::string& out, const std::string& text, const FormatSpec& spec);
void format_arg(std::string& out, char c, const FormatSpec& spec);
void format_arg(std::string& out, bool value, const FormatSpec& spec);
void format_arg(std::string& out, double value, const FormatSpec& spec);
void format_arg(std::string& out, float value, const FormatSpec& spec);
void format_unsigned(std::string& out, std::uint64_t value, bool negative, const FormatSpec& spec);

// Writes "NaN", "inf" or "-inf" for a value that is not finite and answers
// whether it did, so every writer of numbers spells them alike.
bool append_non_finite(std::string& out, double value);

template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
void format_arg(std::string& out, T value, const FormatSpec& spec) {
    if constexpr (std::is_signed_v<T>) {
        bool negative = value < 0;
        std::uint64_t magnitude = negative ? std::uint64_t(0) - std::uint64_t(value) : std::uint64_t(value);
        format_unsigned(out, magnitude, negative, spec);
    } else {
        format_unsigned(out, std::uint64_t(value), false, spec);
    }
}

namespace detail {

// Copies literal text up to the next placeholder and parses it. Returns false
// when the format text holds no further placeholder (the rest is copied).
bool next_placeholder(std::string& out, std::string_view& fmt, FormatSpec& spec);

inline void format_rest(std::string& out, std::string_view fmt) {
    FormatSpec spec;
    // Surplus placeholders stay visible as "{}" rather than vanish.
    while (next_placeholder(out, fmt, spec))
        out += "{}";
}

template <class First, class... Rest>
void format_rest(std::string& out, std::string_view fmt, const First& first, const Rest&... rest) {
    FormatSpec spec;
    if (!next_placeholder(out, fmt, spec))
        return;
    format_arg(out, first, spec);
    format_rest(out, fmt, rest...);
}

}  // namespace detail

template <class... Args>
void format_to(std::string& out, std::string_view fmt, const Args&... args) {
    detail::format_rest(out, fmt, args...);
}

template <class... Args>
std::string format(std::string_view fmt, const Args&... args) {
    std::string out;
    out.reserve(fmt.size() + 16 * sizeof...(Args));
    detail::format_rest(out, fmt, args...);
    return out;
}

}  // namespace zarn::core
