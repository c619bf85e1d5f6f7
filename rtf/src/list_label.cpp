#include "rtf/src/list_label.h"

#include "core/src/decimal.h"

#include <cstdint>
#include <optional>

namespace zarn::rtf {

namespace {

bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

int roman_digit(char c) {
    switch (c | 0x20) {
    case 'i': return 1;
    case 'v': return 5;
    case 'x': return 10;
    case 'l': return 50;
    case 'c': return 100;
    case 'd': return 500;
    case 'm': return 1000;
    default: return 0;
    }
}

// The value of a roman numeral of one case, subtractive pairs included;
// none when a character is no roman digit.
std::optional<std::uint64_t> roman_value(std::string_view text) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int digit = roman_digit(text[i]);
        if (digit == 0 || (is_lower(text[i]) != is_lower(text[0])))
            return std::nullopt;
        const int next = i + 1 < text.size() ? roman_digit(text[i + 1]) : 0;
        if (next > digit)
            value -= std::uint64_t(digit);
        else
            value += std::uint64_t(digit);
    }
    return value;
}

// A letter repeated: "c" is 3, "cc" 29, as letter-numbered lists count.
std::optional<std::uint64_t> letter_value(std::string_view text) {
    for (char c : text)
        if (c != text[0])
            return std::nullopt;
    return std::uint64_t(text.size() - 1) * 26 + std::uint64_t((text[0] | 0x20) - 'a' + 1);
}

std::string_view strip_punctuation(std::string_view label) {
    while (!label.empty() && (label.front() == '(' || label.front() == '['))
        label.remove_prefix(1);
    while (!label.empty() && (label.back() == '.' || label.back() == ')' || label.back() == ']' || label.back() == ':'))
        label.remove_suffix(1);
    return label;
}

}  // namespace

core::ListLevelFormat rtf_list_label_format(std::string_view label) {
    core::ListLevelFormat format;
    const std::string_view text = strip_punctuation(label);
    if (text.empty())
        return format;
    if (auto number = core::parse_unsigned_decimal<std::uint64_t>(text)) {
        format.kind = core::ListKind::Ordered;
        format.start = *number;
        return format;
    }
    bool lower = true;
    bool upper = true;
    for (char c : text) {
        lower = lower && is_lower(c);
        upper = upper && is_upper(c);
    }
    if (!lower && !upper)
        return format;
    // A roman list's first label is "i" far more often than a letter list
    // reaches its ninth; other single letters (c, d, l, m, v, x) and other
    // repeated letters ("cc") are letters.
    const bool repeated = letter_value(text).has_value();
    const bool roman = (text[0] | 0x20) == 'i' || !repeated;
    if (auto value = roman ? roman_value(text) : std::nullopt) {
        format.kind = core::ListKind::Ordered;
        format.numbering = lower ? core::ListNumbering::LowerRoman : core::ListNumbering::UpperRoman;
        format.start = *value;
        return format;
    }
    if (repeated && text.size() <= 64) {
        format.kind = core::ListKind::Ordered;
        format.numbering = lower ? core::ListNumbering::LowerLetter : core::ListNumbering::UpperLetter;
        format.start = *letter_value(text);
    }
    return format;
}

}  // namespace zarn::rtf
