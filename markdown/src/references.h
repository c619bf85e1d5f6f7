// Link reference definitions: the "[label]: url "title"" lines of a document, found
// by one pass over all its lines before the blocks are parsed, and looked up
// by every parser level and the inline parser through the lower-cased label.
#pragma once

#include "markdown/src/document.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zarn::markdown {

struct LinkDefinition {
    std::string_view label;
    std::string_view url;
    // The title between its delimiters, backslash escapes left as written;
    // absent when the line gives none. Links of the document model hold no
    // title, so it is read only to keep it out of the URL.
    std::optional<std::string_view> title = {};
};

// Reads a trimmed line as "[label]: destination title": the label runs from
// the first '[' to the first "]:" and must not be empty; the rest, trimmed,
// must not be empty. The destination is either bracketed, from a leading
// '<' to the first '>' (spaces allowed inside, empty allowed), or the run up
// to the first space or tab; either way it loses all leading '<' and
// trailing '>'. An optional title follows after white space, as
// "title", 'title' or (title). Anything else after the destination (words,
// a title with text after its closing delimiter) makes the line no
// definition.
std::optional<LinkDefinition> parse_link_definition(std::string_view trimmed);

// A trimmed line that is a link title alone ("title", 'title' or (title)):
// the title of a definition on the line before that gave none. The title
// between its delimiters, or nothing.
std::optional<std::string_view> parse_link_title_line(std::string_view trimmed);

class LinkReferences {
public:
    // Stores the URL under the lower-cased label; a later definition of the
    // same key replaces the earlier one.
    void define(std::string_view label, std::string_view url);

    bool empty() const { return m_urls.empty(); }
    std::size_t size() const { return m_urls.size(); }

    // The URL stored under a key that is already lower-cased, or nullptr.
    const SharedUrl* find(std::string_view key) const;

    // The keys whose label hash (text/label_hash.h) is `hash`: candidates
    // that a caller confirms by comparing texts.
    const std::vector<const std::string*>* keys_with_hash(std::uint64_t hash) const;

private:
    // Hashes texts and views alike, so a lookup by view builds no string.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };

    std::unordered_map<std::string, SharedUrl, KeyHash, std::equal_to<>> m_urls;
    // Keys point into m_urls, whose nodes never move.
    std::unordered_map<std::uint64_t, std::vector<const std::string*>> m_keys_by_hash;
};

// The definition pass over every line of the text (lines end at "\n"): each
// trimmed line loses its leading block-quote markers (">" and the white space
// after it, as often as there is one), then its leading list markers ("- ",
// "* ", "+ ", or 1 to 9 digits and ". " or ") ", with the white space after),
// and the rest is read with parse_link_definition. Fenced code is not told
// apart: a definition line inside it counts too.
LinkReferences collect_link_references(std::string_view text);

}  // namespace zarn::markdown
