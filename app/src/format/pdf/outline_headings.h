// Outline titles found among the lines of a converted PDF: a line (or two
// consecutive lines) that shows an outline item's title becomes a heading at
// the item's depth. Titles are read before the first page; each page notes
// which of its lines show one, and the items are given their lines after the
// last page, preferring the page and height the item leads to.
#pragma once

#include "core/src/document/page_records.h"
#include "pdf/src/document/outline.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zarn::app {

// The deepest heading level a document holds; deeper outline items share it.
inline constexpr std::uint8_t deepest_heading_level = 6;

// The text a title and a line are compared by: Normalization Form C,
// ligatures spelled out, lower case, only letters and digits kept. White
// space only parts words, so a section number set apart in a span of its
// own compares like one followed by a space, and a title set letter-spaced
// ("C O N T E N T S") like one that is not.
struct TitleKey {
    std::string letters;
    // Where the letters after each of up to two leading section numbers
    // begin ("2.1", "A", "IV", "A.2", with "Chapter", "Appendix", "Section"
    // or "Part" before it), each followed by more words: "Appendix A A
    // Sample" reads "A Sample" and then "Sample".
    std::array<std::size_t, 2> number_ends{};
    std::uint8_t numbers = 0;

    // The letters after the first `count` numbers.
    std::string_view after_numbers(std::uint8_t count) const {
        return std::string_view(letters).substr(count == 0 ? 0 : number_ends[count - 1]);
    }
    std::string_view without_numbers() const { return after_numbers(numbers); }
};
TitleKey title_key(std::string_view text);

// The text of a line's spans before the first gap of more than twice their
// size, when text follows it; empty otherwise. A reference manual sets a
// topic's name (the outline title) apart from its long title on one line.
std::string text_before_wide_gap(std::span<const core::TextSpan> spans);

// The most titles that end in "..." and match any line their key begins
// (a title cut short by its writer); those past it match whole lines only.
inline constexpr std::size_t max_shortened_titles = 32;

// Where a line stands, for giving items their lines.
struct TitleLine {
    std::uint64_t page = 0;
    double top = 0;
    bool usable = true;  // furniture may not show a title
};

// What the titles found: a heading level per line (0 for none) and how
// many items found a line.
struct OutlineHeadings {
    std::vector<std::uint8_t> levels;
    std::size_t items_found = 0;
};

class OutlineTitles {
public:
    OutlineTitles() = default;
    // The items with a title that keeps a key, depth first; an item at depth
    // d gives level d + 1, at most deepest_heading_level.
    explicit OutlineTitles(const std::vector<pdf::OutlineItem>& items);

    std::size_t item_count() const { return m_items.size(); }

    // Notes the lines of one page, given by their title keys in reading
    // order, that show a title: a line whose key is a title's (without its
    // section numbers, failing that with fewer of them), or begins with a
    // shortened title's, or whose key before a wide gap (`leads`, one per
    // line, empty for none) is a title's; and a line whose key joined to the
    // next line's whole is a title's. A title's key is taken without its
    // numbers. `first_line` numbers the page's first line among all lines.
    void match_page(std::span<const TitleKey> keys, std::span<const TitleKey> leads, std::size_t first_line);

    // For a caller that keeps records of some lines only: the matches noted
    // so far, the lines shown by those from `first_match` on (whose page
    // match_page numbered from 0) marked in `shown`, one flag per line of
    // the page, and those lines renumbered, line k becoming numbers[k].
    std::size_t match_count() const { return m_matches.size(); }
    void mark_shown_lines(std::size_t first_match, std::vector<bool>& shown) const;
    void renumber_lines(std::size_t first_match, std::span<const std::uint32_t> numbers);

    // Gives each item a line that shows its title, if one does: on the page
    // it leads to, the line nearest the height it leads to; failing that
    // the first unused one from that page on, then the first anywhere. An
    // item leading to a page that was not converted (not in `pages`,
    // ascending) gets none. Each line shows one item at most.
    OutlineHeadings assign(std::span<const TitleLine> lines, std::span<const std::uint64_t> pages) const;

private:
    struct Item {
        std::uint32_t key = 0;
        std::uint8_t level = 1;
        std::optional<std::uint64_t> page;
        std::optional<double> top;
    };
    // A line, or the line and the next, showing the title of `key`.
    struct Match {
        std::uint32_t key = 0;
        std::size_t line = 0;
        std::uint8_t line_count = 1;
    };
    void add_items(const std::vector<pdf::OutlineItem>& items, std::uint32_t depth);

    // The key of a title, without its section number; an index into the
    // groups of items sharing it.
    std::uint32_t key_index(std::string key);
    std::optional<std::uint32_t> find_key(std::string_view key) const;
    // A title the key shows, by the rules of match_page for one line.
    std::optional<std::uint32_t> find_title(const TitleKey& key) const;

    // Looked up by views of the lines' keys without copying them.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };

    std::vector<Item> m_items;
    std::unordered_map<std::string, std::uint32_t, KeyHash, std::equal_to<>> m_keys;
    std::vector<std::pair<std::string, std::uint32_t>> m_shortened;  // key begun, key index
    std::vector<Match> m_matches;  // in line order
};

}  // namespace zarn::app
