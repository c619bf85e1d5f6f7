/*
 * Finds which lines of a converted PDF show the titles of its outline, by comparing keys stripped
 * of case, spacing and punctuation. The constructor turns the outline into items and an index of
 * distinct keys. Then match_page notes, page after page, the lines whose keys agree with a title,
 * and assign shares those lines out among the items once all pages are noted. The noted matches
 * must stay in line order, because assign searches them by page within each key. A caller that
 * drops lines renumbers the matches before assign reads them.
 */
#include "app/src/format/pdf/outline_headings.h"

#include "core/src/unicode.h"
#include "pdf/src/limits.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zarn::app {

namespace {

constexpr bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_upper(char32_t c) { return c >= 'A' && c <= 'Z'; }

// Lower case of the letters of Latin, Greek and Cyrillic that titles set in
// capitals use; other letters stay as they are.
char32_t lower_case(char32_t c) {
    // ASCII capitals lie 32 below their small letters, so 'A' (65) becomes 'a' (97).
    if (is_ascii_upper(c))
        return c + 32;
    if (c < 0xC0)
        return c;
    // The Latin-1 capitals also lie 32 below their small letters; 0xD7 is the multiplication sign,
    // which sits among them and has no case.
    if (c <= 0xDE)
        return c == 0xD7 ? c : c + 32;
    // In these ranges capitals and small letters alternate with the capital on the even code, so
    // 0x100 becomes 0x101.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return c % 2 == 0 ? c + 1 : c;
    // Here the pairs are shifted by one and the capital has the odd code, so 0x139 becomes 0x13A.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return c % 2 == 1 ? c + 1 : c;
    // The small form of this letter (Y with diaeresis) lies back in Latin-1, outside the
    // alternating pairs around it.
    if (c == 0x178)
        return 0xFF;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2)
        return c + 32;
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    if (c >= 0x410 && c <= 0x42F)
        return c + 32;
    return c;
}

// The letters a Latin ligature stands for; empty for any other character.
std::string_view ligature_letters(char32_t c) {
    // Normalization Form C leaves these ligatures whole, so without this table a line set with
    // "fi" as one glyph would not match a title spelled with two letters.
    switch (c) {
    case 0xFB00: return "ff";
    case 0xFB01: return "fi";
    case 0xFB02: return "fl";
    case 0xFB03: return "ffi";
    case 0xFB04: return "ffl";
    case 0xFB05:
    case 0xFB06: return "st";
    default: return {};
    }
}

// `lower` must already be in lower case, since only `word` is lowered. The casts through uint8_t
// keep bytes from 0x80 up from turning into huge code points where char is signed.
bool equals_ignoring_ascii_case(std::string_view word, std::string_view lower) {
    if (word.size() != lower.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (char32_t(lower_case(char32_t(std::uint8_t(word[i])))) != char32_t(std::uint8_t(lower[i])))
            return false;
    }
    return true;
}

// "2", "2.1", "2.1.", "A", "A.2", "IV", each with a closing ':' or ')'.
bool is_section_number(std::string_view word) {
    // Only one closing mark is taken off, so "2.1." is read as "2.1", while "2.)" leaves "2." and
    // is refused below.
    if (!word.empty() && (word.back() == '.' || word.back() == ':' || word.back() == ')'))
        word.remove_suffix(1);
    if (word.empty())
        return false;
    // Accepts digits in groups parted by single dots: a dot needs a digit before it and the last
    // character must be a digit, so "2.10" passes and "2..1" does not.
    auto digits_and_dots = [](std::string_view rest) {
        bool digit_last = false;
        for (char c : rest) {
            if (is_ascii_digit(char32_t(c)))
                digit_last = true;
            else if (c == '.' && digit_last)
                digit_last = false;
            else
                return false;
        }
        return digit_last;
    };
    if (is_ascii_digit(char32_t(word[0])))
        return digits_and_dots(word);
    // A capital alone or before a dot is an appendix-style number: "A.2" has "2" checked as
    // digits. "IV" fails this test and goes on to the Roman letters below.
    if (is_ascii_upper(char32_t(word[0])) && (word.size() == 1 || word[1] == '.'))
        return word.size() == 1 || digits_and_dots(word.substr(2));
    return word.size() <= 6 && std::all_of(word.begin(), word.end(), [](char c) {
               return c == 'I' || c == 'V' || c == 'X' || c == 'L' || c == 'C';
           });
}

bool is_section_label(std::string_view word) {
    return equals_ignoring_ascii_case(word, "chapter") || equals_ignoring_ascii_case(word, "appendix") ||
           equals_ignoring_ascii_case(word, "section") || equals_ignoring_ascii_case(word, "part");
}

// The next word of `text` from `position` on (the characters between white
// space), or an empty view when no word is left; `position` moves past it.
std::string_view next_word(std::string_view text, std::size_t& position) {
    std::size_t start = std::string_view::npos;
    while (position < text.size()) {
        // The offset is kept before next_code_point moves `position` on, so a word starts at its
        // first byte and ends before the white space, even where a character takes several bytes.
        const std::size_t at = position;
        const bool space = core::is_white_space(core::next_code_point(text, position));
        if (start == std::string_view::npos) {
            if (!space)
                start = at;
        } else if (space) {
            return text.substr(start, at - start);
        }
    }
    return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

void append_key_letters(std::string_view word, std::string& key) {
    std::size_t position = 0;
    while (position < word.size()) {
        // ASCII, most of any title, is lowered here with no lookups.
        if (const auto byte = std::uint8_t(word[position]); byte < 0x80) {
            ++position;
            const char lower = is_ascii_upper(byte) ? char(byte + 32) : char(byte);
            if (is_ascii_digit(char32_t(lower)) || (lower >= 'a' && lower <= 'z'))
                key += lower;
            continue;
        }
        const char32_t c = core::next_code_point(word, position);
        // The letters are added as they are, being in lower case already.
        if (std::string_view letters = ligature_letters(c); !letters.empty()) {
            key += letters;
            continue;
        }
        const char32_t lower = lower_case(c);
        if (lower < 0x80) {
            if (is_ascii_digit(lower) || (lower >= 'a' && lower <= 'z'))
                key += char(lower);
        } else if (core::is_letter(lower)) {
            core::append_utf8(key, lower);
        }
    }
}

// The first position at or after `position` that is not struck out:
// `next` points each struck-out position at a later one.
std::size_t next_open(std::vector<std::size_t>& next, std::size_t position) {
    // The first loop finds the open position, the second points every position passed straight at
    // it, so long struck-out runs are not walked again. With next = {1, 2, 3, 3}, a call for 0
    // returns 3 and leaves {3, 3, 3, 3}.
    std::size_t root = position;
    while (next[root] != root)
        root = next[root];
    while (next[position] != root) {
        const std::size_t following = next[position];
        next[position] = root;
        position = following;
    }
    return root;
}

}  // namespace

TitleKey title_key(std::string_view text) {
    std::string composed;
    // Pure ASCII text is already in Normalization Form C and skips the work. `composed` lives to
    // the end of the function because the words taken below are views into it.
    if (std::any_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; })) {
        composed = core::normalize_nfc(text);
        text = composed;
    }
    // The section numbers are read from the first five words at most;
    // the words after them are read as the letters are taken.
    std::array<std::string_view, 5> first{};
    std::size_t known = 0;
    std::size_t position = 0;
    for (; known < first.size(); ++known) {
        first[known] = next_word(text, position);
        if (first[known].empty())
            break;
    }
    // The words that end each leading section number.
    std::array<std::size_t, 2> number_words{};
    std::uint8_t numbers = 0;
    // A number counts only if a word follows it, so a title "2" keeps its key. "Appendix A A
    // Sample" gives number_words {2, 3}. Two labelled numbers use four words, which is why five
    // words are enough, and each entry names a word below `known`.
    for (std::size_t at = 0; numbers < number_words.size(); ++numbers) {
        if (known - at > 2 && is_section_label(first[at]) && is_section_number(first[at + 1]))
            at += 2;
        else if (known - at > 1 && is_section_number(first[at]))
            at += 1;
        else
            break;
        number_words[numbers] = at;
    }
    TitleKey key;
    key.numbers = numbers;
    key.letters.reserve(text.size());
    for (std::size_t i = 0;; ++i) {
        // Past five words the text is read on; fewer were all there is.
        std::string_view word;
        if (i < known)
            word = first[i];
        else if (known == first.size())
            word = next_word(text, position);
        if (word.empty())
            break;
        // The end is noted before the word's own letters are added. For "Appendix A A Sample" the
        // letters become "appendixaasample" with ends 9 and 10, leaving "asample" after one number
        // and "sample" after both.
        for (std::uint8_t n = 0; n < numbers; ++n) {
            if (number_words[n] == i)
                key.number_ends[n] = key.letters.size();
        }
        append_key_letters(word, key.letters);
    }
    return key;
}

std::string text_before_wide_gap(std::span<const core::TextSpan> spans) {
    // The gap is found first: most lines have none, and their text is
    // never put together.
    for (std::size_t i = 0; i + 1 < spans.size(); ++i) {
        // The gap runs from the right edge of one span to the left edge of the next. A span at 72
        // that is 40 wide, followed by one at 150, leaves 38, which is wide for sizes 10 and 12 as
        // it exceeds 24.
        const double gap = spans[i + 1].x - (spans[i].x + spans[i].width);
        if (gap > 2 * std::max(spans[i].font_size, spans[i + 1].font_size)) {
            std::string text;
            for (std::size_t k = 0; k <= i; ++k)
                text += spans[k].text;
            return text;
        }
    }
    return {};
}

OutlineTitles::OutlineTitles(const std::vector<pdf::OutlineItem>& items) { add_items(items, 0); }

std::uint32_t OutlineTitles::key_index(std::string key) {
    // A new key gets the count of keys before it as its index, and a known key keeps its own. The
    // indexes thus run from 0 without holes, which assign relies on to use them as array
    // positions.
    return m_keys.try_emplace(std::move(key), std::uint32_t(m_keys.size())).first->second;
}

std::optional<std::uint32_t> OutlineTitles::find_key(std::string_view key) const {
    auto found = m_keys.find(key);
    return found != m_keys.end() ? std::optional<std::uint32_t>(found->second) : std::nullopt;
}

void OutlineTitles::add_items(const std::vector<pdf::OutlineItem>& items, std::uint32_t depth) {
    if (depth >= pdf::limits::max_outline_depth)
        return;
    for (const pdf::OutlineItem& item : items) {
        std::string_view title = item.title;
        while (!title.empty() && (title.back() == ' ' || title.back() == '\t'))
            title.remove_suffix(1);
        // The ending is read from the title itself, since its key keeps no punctuation; the second
        // form is the UTF-8 ellipsis character. Trailing blanks were cut first so that they do not
        // hide it.
        const bool shortened = title.ends_with("...") || title.ends_with("\xE2\x80\xA6");
        TitleKey key = title_key(title);
        std::string letters(key.without_numbers());
        if (!letters.empty()) {
            // The index is taken with a copy of the letters because the shortened entry below may
            // still need them.
            const std::uint32_t index = key_index(letters);
            if (shortened && m_shortened.size() < max_shortened_titles)
                m_shortened.emplace_back(std::move(letters), index);
            const auto level = std::uint8_t(std::min<std::uint32_t>(depth + 1, deepest_heading_level));
            m_items.push_back(Item{index, level, item.page_index, item.top});
        }
        // Children are read even if their parent's title left no key, and their level still counts
        // that parent.
        add_items(item.children, depth + 1);
    }
}

std::optional<std::uint32_t> OutlineTitles::find_title(const TitleKey& key) const {
    const std::string_view body = key.without_numbers();
    if (body.empty())
        return std::nullopt;
    // The key without its numbers is tried first, then with the numbers put back one at a time
    // from the last: "sample", "asample", "appendixaasample". This finds a title whose first word
    // merely looked like a number. Shortened titles come last, so a whole match wins over a
    // matching beginning.
    std::optional<std::uint32_t> found = find_key(body);
    for (std::uint8_t count = key.numbers; !found && count > 0; --count)
        found = find_key(key.after_numbers(count - 1));
    for (std::size_t s = 0; !found && s < m_shortened.size(); ++s) {
        if (body.starts_with(m_shortened[s].first))
            found = m_shortened[s].second;
    }
    return found;
}

void OutlineTitles::match_page(std::span<const TitleKey> keys, std::span<const TitleKey> leads,
                               std::size_t first_line) {
    if (m_keys.empty())
        return;
    std::string joined;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        std::optional<std::uint32_t> found = find_title(keys[i]);
        if (!found && i < leads.size())
            found = find_title(leads[i]);
        if (found)
            m_matches.push_back(Match{*found, first_line + i, 1});
        // A title may be wrapped over two lines, so the pair is tried even when the line matched
        // alone; assign picks between them. "2.1 Memory" and "Layout" join to "memorylayout". A
        // next line without letters is left out, as the pair would only repeat this line's key.
        const std::string_view body = keys[i].without_numbers();
        if (body.empty() || i + 1 == keys.size() || keys[i + 1].letters.empty())
            continue;
        joined.assign(body);
        joined += keys[i + 1].letters;
        if (std::optional<std::uint32_t> pair = find_key(joined))
            m_matches.push_back(Match{*pair, first_line + i, 2});
    }
}

void OutlineTitles::mark_shown_lines(std::size_t first_match, std::vector<bool>& shown) const {
    for (std::size_t m = first_match; m < m_matches.size(); ++m) {
        const Match& match = m_matches[m];
        // Line numbers are still those within the page here, so this has to run before
        // renumber_lines. Both lines of a pair are marked.
        for (std::size_t line = match.line; line < match.line + match.line_count && line < shown.size(); ++line)
            shown[line] = true;
    }
}

void OutlineTitles::renumber_lines(std::size_t first_match, std::span<const std::uint32_t> numbers) {
    for (std::size_t m = first_match; m < m_matches.size(); ++m) {
        Match& match = m_matches[m];
        // Only the first line is renumbered. The second line of a pair is then read as the one
        // after it, so the two must get consecutive numbers.
        if (match.line < numbers.size())
            match.line = numbers[match.line];
    }
}

OutlineHeadings OutlineTitles::assign(std::span<const TitleLine> lines, std::span<const std::uint64_t> pages) const {
    OutlineHeadings result;
    result.levels.assign(lines.size(), 0);
    // The matches grouped by key, each group in line order.
    std::vector<std::size_t> group_start(m_keys.size() + 1, 0);
    for (const Match& match : m_matches)
        ++group_start[match.key + 1];
    for (std::size_t key = 0; key < m_keys.size(); ++key)
        group_start[key + 1] += group_start[key];
    std::vector<std::size_t> order(m_matches.size());
    {
        std::vector<std::size_t> fill(group_start.begin(), group_start.end() - 1);
        for (std::size_t i = 0; i < m_matches.size(); ++i)
            order[fill[m_matches[i].key]++] = i;
    }
    // The extra last entry always points at itself, so next_open has a place to stop when all
    // matches are struck out.
    std::vector<std::size_t> next(order.size() + 1);
    for (std::size_t i = 0; i < next.size(); ++i)
        next[i] = i;
    std::vector<bool> used(lines.size(), false);

    auto match_at = [&](std::size_t position) -> const Match& { return m_matches[order[position]]; };
    auto page_at = [&](std::size_t position) { return lines[match_at(position).line].page; };
    auto fits = [&](std::size_t position) {
        const Match& match = match_at(position);
        // A pair needs both of its lines free, so a line taken alone also rules out the pairs that
        // contain it.
        for (std::size_t line = match.line; line < match.line + match.line_count; ++line) {
            if (line >= lines.size() || used[line] || !lines[line].usable)
                return false;
        }
        return true;
    };
    auto take = [&](std::size_t position, const Item& item) {
        const Match& match = match_at(position);
        for (std::size_t line = match.line; line < match.line + match.line_count; ++line) {
            used[line] = true;
            result.levels[line] = item.level;
        }
        next[position] = position + 1;
        ++result.items_found;
    };
    // The first fitting match in [position, end); a match that does not fit
    // never will, so it is struck out on the way.
    auto first_fitting = [&](std::size_t position, std::size_t end) {
        // next_open may jump past `end` into another key's group; the loop then stops and `end` is
        // returned, meaning none was found.
        for (position = next_open(next, position); position < end; position = next_open(next, position)) {
            if (fits(position))
                return position;
            next[position] = position + 1;
        }
        return end;
    };
    auto first_on_page = [&](std::size_t begin, std::size_t end, std::uint64_t page) {
        // The binary search needs page numbers that do not fall as line numbers rise.
        return std::size_t(std::partition_point(order.begin() + std::ptrdiff_t(begin), order.begin() + std::ptrdiff_t(end),
                                                [&](std::size_t match) { return lines[m_matches[match].line].page < page; }) -
                           order.begin());
    };
    auto converted = [&](std::uint64_t page) { return std::binary_search(pages.begin(), pages.end(), page); };

    std::vector<bool> done(m_items.size(), false);
    // Items with a converted page choose first, so that an item searching elsewhere cannot take a
    // line that another item's own page offers.
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const Item& item = m_items[i];
        if (!item.page || !converted(*item.page))
            continue;
        const std::size_t end = group_start[item.key + 1];
        std::size_t best = end;
        double best_distance = std::numeric_limits<double>::infinity();
        for (std::size_t position = first_fitting(first_on_page(group_start[item.key], end, *item.page), end);
             position < end && page_at(position) == *item.page; position = first_fitting(position + 1, end)) {
            const double distance = item.top ? std::abs(lines[match_at(position).line].top - *item.top) : 0.0;
            // Only a smaller distance replaces the choice, so the earlier line wins a tie. For a
            // height of 700, lines at 720 and 695 are 20 and 5 away and the second is taken.
            // Without a height the first fitting line is enough.
            if (best == end || distance < best_distance) {
                best = position;
                best_distance = distance;
            }
            if (!item.top)
                break;
        }
        if (best != end) {
            take(best, item);
            done[i] = true;
        }
    }
    // The second pass serves items that lead to no page or found nothing on theirs. The search
    // starts at the item's page and goes back to the start of the group only if nothing fits from
    // there on.
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const Item& item = m_items[i];
        if (done[i] || (item.page && !converted(*item.page)))
            continue;
        const std::size_t begin = group_start[item.key];
        const std::size_t end = group_start[item.key + 1];
        std::size_t position = first_fitting(item.page ? first_on_page(begin, end, *item.page) : begin, end);
        if (position == end && item.page)
            position = first_fitting(begin, end);
        if (position != end)
            take(position, item);
    }
    return result;
}

}  // namespace zarn::app
