/*
 * Turns a written size into bytes in stages: trim, lower-case, split at the first letter, parse
 * both halves, multiply. The first stage to fail supplies the message, so the order decides what a
 * doubly wrong input reports: "x9z" has an empty number and fails on that before its unit is
 * looked at.
 */
#include "core/src/size.h"

#include "core/src/checked.h"
#include "core/src/format.h"

#include <charconv>
#include <optional>

namespace zarn::core {

namespace {

// Plain comparisons do not depend on the locale and accept negative char values, for which
// std::isspace is undefined.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string_view trim(std::string_view text) {
    while (!text.empty() && is_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_space(text.back()))
        text.remove_suffix(1);
    return text;
}

// An optional "+" and one or more digits, nothing else; nullopt otherwise.
std::optional<std::uint64_t> parse_count(std::string_view digits) {
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    // from_chars would accept a leading "-"; only digits may remain here.
    if (digits.empty() || digits.front() < '0' || digits.front() > '9')
        return std::nullopt;
    std::uint64_t value = 0;
    // Parsing stops at the first non-digit, so the end check rejects "1.5", and also the "12 "
    // left over from "12 kb", since only the outer ends were trimmed.
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

std::optional<std::uint64_t> unit_multiplier(std::string_view unit) {
    if (unit.empty() || unit == "b")
        return 1;
    if (unit == "k" || unit == "kb")
        return std::uint64_t(1) << 10;
    if (unit == "m" || unit == "mb")
        return std::uint64_t(1) << 20;
    if (unit == "g" || unit == "gb")
        return std::uint64_t(1) << 30;
    return std::nullopt;
}

}  // namespace

Result<std::uint64_t, std::string> parse_size(std::string_view text) {
    std::string_view trimmed = trim(text);
    if (trimmed.empty())
        return Failure{std::string("empty size string")};

    // Both halves below are views into this copy, while messages that quote `trimmed` keep the
    // letter case as given.
    std::string lower(trimmed);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    // "128mb" splits at 3; without a letter the split reaches the end, leaving an empty unit that
    // counts as bytes.
    std::size_t split = 0;
    while (split < lower.size() && !is_ascii_letter(lower[split]))
        ++split;
    std::string_view number = std::string_view(lower).substr(0, split);
    std::string_view unit = std::string_view(lower).substr(split);

    auto count = parse_count(number);
    if (!count)
        return Failure{format("invalid number in size: {}", trimmed)};
    auto multiplier = unit_multiplier(unit);
    if (!multiplier)
        return Failure{format("unknown size unit: {} (expected kb, mb, gb)", unit)};
    // "4k" gives 4 * 1024 = 4096; 17179869184g is 2^34 * 2^30 = 2^64, just too large.
    auto bytes = checked_mul(*count, *multiplier);
    if (!bytes)
        return Failure{format("size overflow: {}", trimmed)};
    return *bytes;
}

}  // namespace zarn::core
