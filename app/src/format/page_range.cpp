/*
 * Parses a user's page selection in two levels: the text is cut at commas, and each piece is read
 * as a number or a hyphenated range. Pieces append zero-based indices to one shared vector in the
 * order written, repeats included. Sorting and removing duplicates wait until the whole text has
 * been accepted, and the first bad piece ends the parse with its error.
 */
#include "app/src/format/page_range.h"

#include "app/src/limits.h"
#include "core/src/format.h"
#include "core/src/unicode.h"

#include <algorithm>
#include <optional>

namespace zarn::app {

namespace {

// An optional "+", then one or more ASCII digits, within 64 bits.
std::optional<std::uint64_t> parse_page_number(std::string_view text) {
    // A single plus is dropped, so "+3" reads as 3, while "++3" fails at the second sign and "+"
    // alone fails as empty.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // The builtins return true on overflow, so 18446744073709551616, one above the 64-bit
        // maximum, is refused instead of wrapping to 0.
        if (__builtin_mul_overflow(value, 10, &value) || __builtin_add_overflow(value, std::uint64_t(c - '0'), &value))
            return std::nullopt;
    }
    return value;
}

core::Error invalid_number(std::string_view text) {
    return core::Error(core::format("invalid page number: '{}'", text));
}

core::Error one_based() { return core::Error("page numbers are 1-based, got 0"); }

core::Result<void> add_piece(std::string_view piece, std::vector<std::uint64_t>& pages) {
    // Splits at the first hyphen, so "1-2-3" has the end text "2-3" and fails as an invalid
    // number, and "-5" has an empty start.
    std::size_t hyphen = piece.find('-');
    if (hyphen == std::string_view::npos) {
        auto number = parse_page_number(piece);
        if (!number)
            return invalid_number(piece);
        if (*number == 0)
            return one_based();
        pages.push_back(*number - 1);
        return {};
    }
    // Trimmed again after the split, which lets "3 - 7" through.
    std::string_view start_text = core::trim_white_space(piece.substr(0, hyphen));
    std::string_view end_text = core::trim_white_space(piece.substr(hyphen + 1));
    if (start_text.empty() || end_text.empty())
        return core::Error(core::format("invalid page range: '{}' (both start and end required)", piece));
    auto start = parse_page_number(start_text);
    if (!start)
        return invalid_number(start_text);
    auto end = parse_page_number(end_text);
    if (!end)
        return invalid_number(end_text);
    // Tested before the order of the ends, so "5-0" is reported as a zero page, not as a reversed
    // range.
    if (*start == 0 || *end == 0)
        return one_based();
    if (*end < *start)
        return core::Error(core::format("reversed page range: {}-{}", *start, *end));
    // The difference cannot wrap, since the end is known to be no smaller than the start; the
    // count is one more than the difference.
    if (*end - *start > limits::max_range_pages - 1)
        return core::Error(core::format("page range {}-{} has {} pages, max is {}", *start, *end,
                                        *end - *start + 1, limits::max_range_pages));
    for (std::uint64_t page = *start; page <= *end; ++page)
        pages.push_back(page - 1);
    return {};
}

}  // namespace

core::Result<std::vector<std::uint64_t>> parse_page_range(std::string_view text) {
    text = core::trim_white_space(text);
    if (text.empty())
        return core::Error("page range cannot be empty");
    std::vector<std::uint64_t> pages;
    while (true) {
        std::size_t comma = text.find(',');
        // Without a comma the position is npos, and substr then takes the rest of the text.
        std::string_view piece = core::trim_white_space(text.substr(0, comma));
        if (!piece.empty())
            ZARN_TRY(add_piece(piece, pages));
        if (comma == std::string_view::npos)
            break;
        // After a trailing comma the text is empty; the next round finds no piece and no comma,
        // and ends.
        text.remove_prefix(comma + 1);
    }
    // std::unique drops neighbouring repeats alone, so the sort must come first: "9-12,3,10" ends
    // as 2, 8, 9, 10, 11.
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    return pages;
}

}  // namespace zarn::app
