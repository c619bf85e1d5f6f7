// Page furniture of a converted PDF: running heads, running feet and page
// numbers, the lines a document repeats at the same place from page to page.
// They are never headings, however large or bold they are set.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace zarn::app {

// A line's text as it is compared across pages: letters lower-cased, every
// run of digits and every lower-case roman numeral masked alike, white
// space collapsed; hashed, so that a line costs eight bytes until the last
// page.
std::uint64_t furniture_key(std::string_view text);

// Whether the text is only a page number: "31", "Page 31", "- 31 -",
// "xiv", "XIV", "Page 3 of 10", "31 / 120"; not a lone capital ("C", "I"),
// which heads a group of an index more often than it numbers a page.
bool is_page_number_text(std::string_view text);

// The number a text begins with and the one it ends with, each a run of at
// most nine digits with nothing but punctuation or spaces before (or after)
// it: "20 apply" begins with 20, "Chapter 1: Basics 3" ends with 3.
struct EdgeNumbers {
    std::optional<std::uint32_t> first;
    std::optional<std::uint32_t> last;
    bool operator==(const EdgeNumbers&) const = default;
};
EdgeNumbers edge_numbers(std::string_view text);

// What finding furniture needs of one line.
struct FurnitureLine {
    std::uint64_t key = 0;
    std::uint64_t page = 0;     // the page's index
    double baseline = 0;
    EdgeNumbers numbers;
    bool marginal = false;      // in its page's top or bottom band and not larger than the body
};

// Lines within this distance of each other's baseline stand at the same
// place: the same running head moves by a fraction of a point between
// pages.
inline constexpr double furniture_baseline_tolerance = 2.0;

// Which lines are furniture: those whose key stands at one place (within
// furniture_baseline_tolerance) on at least 3 pages, and there either on at
// least half of the `page_count` pages or marginal every time (a head that
// alternates between left and right pages, or names the chapter it stands
// in, repeats on fewer than half the pages, but always in the margin); and
// the marginal lines that begin or end with their page's printed number, a
// number that runs with the page index on at least 3 pages and half of
// them, whatever text goes with it (the running head of a reference manual
// names the topic of its page).
std::vector<bool> find_furniture(std::span<const FurnitureLine> lines, std::uint64_t page_count);

// The same over any list whose size() and operator[] give FurnitureLine
// records, for a caller that keeps its lines in another form.
template <class Lines>
std::vector<bool> find_furniture_of(const Lines& lines, std::uint64_t page_count) {
    std::vector<bool> furniture(lines.size(), false);
    // A line whose baseline is not a number stands nowhere.
    std::vector<std::size_t> order;
    order.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!std::isnan(lines[i].baseline))
            order.push_back(i);
    }
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const FurnitureLine first = lines[a];
        const FurnitureLine second = lines[b];
        if (first.key != second.key)
            return first.key < second.key;
        return first.baseline < second.baseline;
    });
    std::vector<std::uint64_t> pages;
    for (std::size_t start = 0; start < order.size();) {
        // A place: the lines of one key whose baselines lie within the
        // tolerance of the lowest one.
        const FurnitureLine first = lines[order[start]];
        std::size_t end = start;
        bool marginal = true;
        pages.clear();
        do {
            pages.push_back(lines[order[end]].page);
            marginal = marginal && lines[order[end]].marginal;
            ++end;
        } while (end < order.size() && lines[order[end]].key == first.key &&
                 !(lines[order[end]].baseline - first.baseline > furniture_baseline_tolerance));
        std::sort(pages.begin(), pages.end());
        const auto page_total = std::uint64_t(std::unique(pages.begin(), pages.end()) - pages.begin());
        if (page_total >= 3 && (marginal || 2 * page_total >= page_count)) {
            for (std::size_t k = start; k < end; ++k)
                furniture[order[k]] = true;
        }
        start = end;
    }

    // Printed page numbers: the offsets from the page index that the edge
    // numbers of marginal lines give, with the pages each is seen on.
    std::vector<std::pair<std::int64_t, std::uint64_t>> offsets;
    auto offset = [](std::uint32_t number, std::uint64_t page) { return std::int64_t(number) - std::int64_t(page); };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const FurnitureLine line = lines[i];
        if (!line.marginal || line.page > std::uint64_t(std::numeric_limits<std::int64_t>::max() / 2))
            continue;
        if (line.numbers.first)
            offsets.emplace_back(offset(*line.numbers.first, line.page), line.page);
        if (line.numbers.last && line.numbers.last != line.numbers.first)
            offsets.emplace_back(offset(*line.numbers.last, line.page), line.page);
    }
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    std::vector<std::int64_t> printed;
    for (std::size_t start = 0; start < offsets.size();) {
        std::size_t end = start;
        while (end < offsets.size() && offsets[end].first == offsets[start].first)
            ++end;
        const std::uint64_t page_total = end - start;
        if (page_total >= 3 && 2 * page_total >= page_count)
            printed.push_back(offsets[start].first);
        start = end;
    }
    if (printed.empty())
        return furniture;
    auto is_printed = [&](std::optional<std::uint32_t> number, std::uint64_t page) {
        return number && std::find(printed.begin(), printed.end(), offset(*number, page)) != printed.end();
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const FurnitureLine line = lines[i];
        if (line.marginal && line.page <= std::uint64_t(std::numeric_limits<std::int64_t>::max() / 2) &&
            (is_printed(line.numbers.first, line.page) || is_printed(line.numbers.last, line.page)))
            furniture[i] = true;
    }
    return furniture;
}


}  // namespace zarn::app
