/*
 * Collects link definitions from a text in one pass and stores them for lookup. Each line is
 * stripped of quote and list markers, parsed into views of label, destination and title and, if it
 * qualifies, stored with a lower-cased label and its own copy of the URL. The parse functions
 * return views into their argument, so their results last only as long as that text. Lookup goes
 * by exact key or by label hash.
 */
#include "markdown/src/references.h"

#include "markdown/src/text/label_hash.h"
#include "markdown/src/text/lowercase.h"
#include "markdown/src/text/white_space.h"

namespace zarn::markdown {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The length of a leading list marker ("- ", "* ", "+ ", or 1 to 9 digits
// followed by ". " or ") "), or 0.
std::size_t list_marker_length(std::string_view text) {
    if (text.size() >= 2 && (text[0] == '-' || text[0] == '*' || text[0] == '+') && text[1] == ' ')
        return 2;
    std::size_t digits = 0;
    while (digits < text.size() && is_digit(text[digits]))
        ++digits;
    // The size check keeps both reads below in range. For "12. x", digits is 2 and the result 4.
    if (digits == 0 || digits > 9 || text.size() < digits + 2)
        return 0;
    if ((text[digits] == '.' || text[digits] == ')') && text[digits + 1] == ' ')
        return digits + 2;
    return 0;
}

// Where the destination at the start of `rest` ends: after the '>' that
// closes a bracketed one (and any further '>' right after it), else at the
// first space or tab.
std::size_t destination_end(std::string_view rest) {
    // `rest` must not be empty. For "<a b>> t" the end is 6, past both '>'; "<a b" has no '>' and
    // ends at the space, 2.
    if (rest.front() == '<') {
        std::size_t close = rest.find('>');
        if (close != std::string_view::npos) {
            while (close < rest.size() && rest[close] == '>')
                ++close;
            return close;
        }
    }
    std::size_t end = 0;
    while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t')
        ++end;
    return end;
}

// A destination without its leading '<' and trailing '>' (possibly empty).
std::string_view strip_angle_brackets(std::string_view destination) {
    std::size_t first = destination.find_first_not_of('<');
    destination = first == std::string_view::npos ? std::string_view() : destination.substr(first);
    std::size_t last = destination.find_last_not_of('>');
    return last == std::string_view::npos ? std::string_view() : destination.substr(0, last + 1);
}

void scan_line(std::string_view line, LinkReferences& references) {
    std::string_view rest = trim(line);
    while (!rest.empty() && rest.front() == '>')
        rest = trim_start(rest.substr(1));
    // Stops when no marker is left: "> 1. [a]: u" loses its ">" above, then "1. " here.
    while (std::size_t marker = list_marker_length(rest))
        rest = trim_start(rest.substr(marker));
    if (auto definition = parse_link_definition(rest))
        references.define(definition->label, definition->url);
}

}  // namespace

std::optional<LinkDefinition> parse_link_definition(std::string_view trimmed) {
    if (trimmed.empty() || trimmed.front() != '[')
        return std::nullopt;
    // Searching from 1 makes "[]: u" give close == 1, the empty label refused below.
    std::size_t close = trimmed.find("]:", 1);
    if (close == std::string_view::npos || close == 1)
        return std::nullopt;
    std::string_view rest = trim(trimmed.substr(close + 2));
    if (rest.empty())
        return std::nullopt;
    // For [a]: u "t" the destination ends at 1, and the remainder, space included, is left for the
    // title.
    const std::size_t end = destination_end(rest);
    LinkDefinition definition{trimmed.substr(1, close - 1), strip_angle_brackets(rest.substr(0, end))};
    std::string_view after = rest.substr(end);
    if (after.empty())
        return definition;
    // The title is set apart from the destination by white space.
    if (!is_ascii_white_space(after.front()))
        return std::nullopt;
    definition.title = parse_link_title_line(trim(after));
    if (!definition.title)
        return std::nullopt;
    return definition;
}

std::optional<std::string_view> parse_link_title_line(std::string_view trimmed) {
    if (trimmed.size() < 2)
        return std::nullopt;
    const char open = trimmed.front();
    const char closing = open == '(' ? ')' : open;
    if (open != '"' && open != '\'' && open != '(')
        return std::nullopt;
    for (std::size_t i = 1; i < trimmed.size(); ++i) {
        const char c = trimmed[i];
        if (c == '\\') {
            ++i;  // an escaped character never closes the title
            continue;
        }
        // The first unescaped closer must be the last character: in "a" b the quote at 2 is not,
        // so the line is refused.
        if (c == closing)
            return i + 1 == trimmed.size() ? std::optional(trimmed.substr(1, i - 1)) : std::nullopt;
        if (open == '(' && c == '(')
            return std::nullopt;
    }
    return std::nullopt;
}

// A repeated label overwrites the URL in its existing node, so the hash list gets an entry only on
// first insertion; adding one each time would list the same key twice.
void LinkReferences::define(std::string_view label, std::string_view url) {
    std::string key = lowercase(label);
    auto [entry, inserted] = m_urls.insert_or_assign(std::move(key), make_url(std::string(url)));
    if (inserted)
        m_keys_by_hash[hash_key(entry->first).value].push_back(&entry->first);
}

const SharedUrl* LinkReferences::find(std::string_view key) const {
    if (m_urls.empty())
        return nullptr;
    auto entry = m_urls.find(key);
    return entry == m_urls.end() ? nullptr : &entry->second;
}

const std::vector<const std::string*>* LinkReferences::keys_with_hash(std::uint64_t hash) const {
    auto entry = m_keys_by_hash.find(hash);
    return entry == m_keys_by_hash.end() ? nullptr : &entry->second;
}

LinkReferences collect_link_references(std::string_view text) {
    LinkReferences references;
    std::size_t start = 0;
    // Reaching the end sets start to size + 1, which ends the loop. At start == size one last
    // empty line is scanned, which defines nothing.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        scan_line(text.substr(start, end - start), references);
        start = end + 1;
    }
    // The key pointers stay valid through this return because moving an unordered_map keeps its
    // nodes; a copy's pointers would still refer to the source's keys.
    return references;
}

}  // namespace zarn::markdown
