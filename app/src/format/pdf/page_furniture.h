// Page furniture of a converted PDF: running heads, running feet and page
// numbers, the lines a document repeats at the same place from page to page.
// They are never headings, however large or bold they are set.
#pragma once

#include <cstdint>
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

}  // namespace zarn::app
