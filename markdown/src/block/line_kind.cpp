/*
 * Decides what a single line of Markdown is by trying a fixed sequence of tests and taking the
 * first that matches, with a paragraph line as the fallback. classify_line trims the line at the
 * start, then at both ends, and hands these forms to small helpers that return nullopt when their
 * syntax is absent. The helpers keep no state and copy no text: the views they return point into
 * the caller's line, so its bytes must outlive the result.
 */
#include "markdown/src/block/line_kind.h"

#include "core/src/unicode.h"
#include "markdown/src/references.h"
#include "markdown/src/text/white_space.h"

namespace zarn::markdown {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_space_or_tab(char c) { return c == ' ' || c == '\t'; }

std::size_t leading_digits(std::string_view text) {
    std::size_t count = 0;
    while (count < text.size() && is_digit(text[count]))
        ++count;
    return count;
}

// Has no overflow check of its own: ordered_item passes 1 to 9 digits, so the largest result is
// 999999999. "407" builds up as 4, 40, 407.
std::uint64_t decimal_value(std::string_view digits) {
    std::uint64_t value = 0;
    for (char c : digits)
        value = value * 10 + std::uint64_t(c - '0');
    return value;
}

// A line that starts a list item, which the indented-code test leaves alone.
bool is_list_marker_line(std::string_view trimmed) {
    if (trimmed.size() >= 2 && (trimmed[0] == '-' || trimmed[0] == '*' || trimmed[0] == '+') && trimmed[1] == ' ')
        return true;
    if (trimmed == "-" || trimmed == "*" || trimmed == "+")
        return true;
    std::size_t digits = leading_digits(trimmed);
    // The same nine-digit limit as in ordered_item. Something must follow the digits, or reading
    // the mark at that index would run past the end.
    if (digits == 0 || digits > 9 || digits == trimmed.size())
        return false;
    char mark = trimmed[digits];
    if (mark != '.' && mark != ')')
        return false;
    return trimmed.size() == digits + 1 || trimmed[digits + 1] == ' ';
}

std::optional<AtxHeadingLine> atx_heading(std::string_view trimmed) {
    std::size_t run = trimmed.find_first_not_of('#');
    if (run == std::string_view::npos)
        run = trimmed.size();
    if (run == 0 || run > 6)
        return std::nullopt;
    // "#tag" stops here and goes on to the later tests in classify_line.
    if (run < trimmed.size() && !is_space_or_tab(trimmed[run]))
        return std::nullopt;
    // For "### Title ##" the text starts as "Title ##"; its last byte that is not '#' is the space
    // at index 5, so "Title " is kept and trim_end gives "Title". In "## ##" nothing but '#' is
    // left, and the heading text is empty.
    std::string_view text = trim(trimmed.substr(run));
    std::size_t last = text.find_last_not_of('#');
    text = last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
    return AtxHeadingLine{std::uint8_t(run), trim_end(text)};
}

std::optional<FenceOpenLine> fence_open(std::string_view line, std::string_view start) {
    // start is a suffix of line, so the difference in size is the indent in bytes; a tab counts as
    // one.
    std::size_t indent = line.size() - start.size();
    if (indent > 3 || start.empty() || (start[0] != '`' && start[0] != '~'))
        return std::nullopt;
    char fence = start[0];
    std::size_t run = start.find_first_not_of(fence);
    if (run == std::string_view::npos)
        run = start.size();
    if (run < 3)
        return std::nullopt;
    std::string_view info = trim(start.substr(run));
    // A line such as "```a```" is inline code, not an opener. Tildes have no such clash, so their
    // info string may hold backticks.
    if (fence == '`' && info.find('`') != std::string_view::npos)
        return std::nullopt;
    FenceOpenLine opener{fence, run, indent, std::nullopt};
    if (!info.empty()) {
        // The first word: up to the first white space code point.
        std::size_t position = 0;
        std::size_t word_end = info.size();
        while (position < info.size()) {
            // next_code_point moves position past the character, so its start is saved first. In
            // "cpp title" the space is found at index 3 and the language is "cpp"; without white
            // space the whole info string is the word.
            std::size_t here = position;
            if (core::is_white_space(core::next_code_point(info, position))) {
                word_end = here;
                break;
            }
        }
        opener.language = info.substr(0, word_end);
    }
    return opener;
}

std::optional<BulletItemLine> bullet_item(std::string_view line, std::string_view start) {
    std::size_t indent = line.size() - start.size();
    if (start == "*" || start == "-" || start == "+")
        return BulletItemLine{indent, std::string_view()};
    if (start.size() < 2 || (start[0] != '*' && start[0] != '-' && start[0] != '+') || !is_space_or_tab(start[1]))
        return std::nullopt;
    // "- - -" is a thematic break, not an item. The test on the trimmed
    // line has taken most of these; S, with its trailing white space, can
    // still reach the three bytes the test needs.
    if (start[0] != '+' && is_thematic_break(start))
        return std::nullopt;
    return BulletItemLine{indent, trim_start(start.substr(1))};
}

std::optional<OrderedItemLine> ordered_item(std::string_view line, std::string_view start) {
    std::size_t indent = line.size() - start.size();
    std::size_t digits = leading_digits(start);
    if (digits == 0 || digits > 9 || digits == start.size())
        return std::nullopt;
    char mark = start[digits];
    if (mark != '.' && mark != ')')
        return std::nullopt;
    std::uint64_t number = decimal_value(start.substr(0, digits));
    // A bare "7." is an empty item. Testing for it first keeps the read of start[digits + 1] in
    // range.
    if (start.size() == digits + 1)
        return OrderedItemLine{indent, number, std::string_view()};
    if (start[digits + 1] == ' ')
        return OrderedItemLine{indent, number, trim_start(start.substr(digits + 2))};
    return std::nullopt;
}

}  // namespace

bool is_thematic_break(std::string_view text) {
    if (text.size() < 3)
        return false;
    // Zero means no mark seen yet; the first character that is not white space sets it and the
    // rest must repeat it. "* * *" counts 3 and passes, "**-" fails at the '-', and "-- " has
    // three bytes but counts only 2.
    char mark = 0;
    std::size_t count = 0;
    std::size_t position = 0;
    while (position < text.size()) {
        char c = text[position];
        if (static_cast<unsigned char>(c) < 0x80) {
            ++position;
            if (is_ascii_white_space(c))
                continue;
        } else if (core::is_white_space(core::next_code_point(text, position))) {
            continue;
        } else {
            return false;
        }
        if (mark == 0) {
            if (c != '*' && c != '-' && c != '_')
                return false;
            mark = c;
        } else if (c != mark) {
            return false;
        }
        ++count;
    }
    return count >= 3;
}

LineKind classify_line(std::string_view line) {
    std::string_view start = trim_start(line);  // S
    std::string_view trimmed = trim_end(start);  // T
    if (trimmed.empty())
        return LineKind{BlankLine{}};
    if (trimmed[0] == '#') {
        if (auto heading = atx_heading(trimmed))
            return LineKind{*heading};
    }
    // Runs before the bullet test, so that "* * *" is a break and not an item.
    if (is_thematic_break(trimmed))
        return LineKind{ThematicBreakLine{}};
    if (auto fence = fence_open(line, start))
        return LineKind{*fence};
    if (trimmed[0] == '>')
        return LineKind{BlockQuoteLine{trimmed.substr(trimmed.starts_with("> ") ? 2 : 1)}};
    bool tab = line.starts_with('\t');
    // Only the first bytes of the line count, so a space before a tab does not make code. "    -
    // a" is left for bullet_item, which gives it an indent of 4.
    if ((tab || line.starts_with("    ")) && !is_list_marker_line(trimmed))
        return LineKind{IndentedCodeLine{line.substr(tab ? 1 : 4)}};
    if (auto item = bullet_item(line, start))
        return LineKind{*item};
    if (auto item = ordered_item(line, start))
        return LineKind{*item};
    if (auto definition = parse_link_definition(trimmed))
        return LineKind{LinkDefinitionLine{definition->label, definition->url, definition->title.has_value()}};
    // front and back are valid because an empty T has already returned as blank.
    if (trimmed.front() == '|' || trimmed.back() == '|')
        return LineKind{PipeRowLine{trimmed}};
    return LineKind{ParagraphLine{line}};
}

}  // namespace zarn::markdown
