#include "markdown/src/inline/inline_parser.h"

#include "core/src/format.h"
#include "core/src/unicode.h"
#include "markdown/src/inline/char_refs.h"
#include "markdown/src/inline/emphasis.h"
#include "markdown/src/limits.h"
#include "markdown/src/text/lowercase.h"
#include "markdown/src/text/white_space.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <utility>

namespace zarn::markdown {

namespace {

constexpr std::size_t npos = std::string_view::npos;

constexpr std::array<bool, 256> byte_set(std::string_view bytes) {
    std::array<bool, 256> set{};
    for (char c : bytes)
        set[static_cast<unsigned char>(c)] = true;
    return set;
}

// Bytes that start an inline construct; every other byte is plain text.
constexpr std::array<bool, 256> special_bytes = byte_set("\n\\`*_~&<[!");
// Characters a backslash makes literal.
constexpr std::array<bool, 256> escapable_bytes = byte_set("!#&()*+-.<>[\\]_`{|}~");
// White space and punctuation as the emphasis rules see them: ASCII only.
constexpr std::array<bool, 256> emphasis_space_bytes = byte_set("\t\n\f\r ");
constexpr std::array<bool, 256> punctuation_bytes = byte_set("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~");

bool in_set(const std::array<bool, 256>& set, char c) { return set[static_cast<unsigned char>(c)]; }

void mark_strikethrough(MarkdownInline& node) {
    if (auto* text = std::get_if<TextInline>(&node.value)) {
        text->strikethrough = true;
        return;
    }
    if (auto* link = std::get_if<LinkInline>(&node.value)) {
        for (MarkdownInline& child : link->children)
            mark_strikethrough(child);
    }
}

// The lower-cased start of a label for a message; see quoted_excerpt.
std::string lowered_excerpt(std::string_view label) {
    constexpr std::size_t limit = 100;
    if (label.size() <= limit)
        return lowercase(label);
    std::string excerpt = quoted_excerpt(label, limit);
    excerpt.resize(excerpt.size() - 3);
    return lowercase(excerpt) + "...";
}

// From this many inlines on, a top-level call hands its lent buffer over.
constexpr std::size_t handed_over_inlines = 4096;

// What one top-level call and the nested calls over parts of its text share.
struct InlineContext {
    std::string_view text;
    TextIndex& index;
    LinkCloseTable& closes;
    LabelLookup& labels;
    EmphasisScratch& emphasis;
    // What the text may still spend, shared by the nested calls over its parts.
    std::size_t delimiters_left = limits::max_emphasis_delimiters;
    std::size_t unmatched_openers_left = limits::max_unmatched_openers;
};

// One call of the parser over text[begin, end). Positions are those of the
// whole text, so the shared indexes serve every nesting level.
class InlineScanner {
public:
    // `buffers` must be empty; with Buffers::Lent the result is copied out
    // so that they keep their memory.
    enum class Buffers { Own, Lent };
    InlineScanner(InlineContext& context, std::size_t begin, std::size_t end, std::uint32_t depth,
                  WarningList* warnings, InlineBuffers& buffers, Buffers ownership)
        : m_context(context),
          m_text(context.text),
          m_begin(begin),
          m_end(end),
          m_depth(depth),
          m_warnings(warnings),
          m_pending(begin),
          m_inlines(buffers.inlines),
          m_delimiters(buffers.delimiters),
          m_ownership(ownership) {}

    std::vector<MarkdownInline> run() &&;

private:
    void push(MarkdownInline node) { m_inlines.push_back(std::move(node)); }
    void push_text(std::size_t from, std::size_t to) {
        if (to > from)
            push(MarkdownInline{TextInline{std::string(m_text.substr(from, to - from))}});
    }
    // Emits the pending text up to `until`.
    void flush(std::size_t until) { push_text(m_pending, until); }
    std::vector<MarkdownInline> nested(std::size_t from, std::size_t to) {
        InlineBuffers buffers;
        return InlineScanner(m_context, from, to, m_depth + 1, nullptr, buffers, Buffers::Own).run();
    }
    std::vector<MarkdownInline> result();
    // An opener at `at` matched nothing: it ends the pending text there while
    // the budget lasts, and otherwise stays inside it. The scan goes on with
    // the next byte either way.
    std::size_t unmatched_opener(std::size_t at) {
        if (m_context.unmatched_openers_left > 0) {
            --m_context.unmatched_openers_left;
            flush(at);
            m_pending = at;
        }
        return at + 1;
    }

    // Each handler is entered at its byte and returns where the scan goes on.
    std::size_t line_feed(std::size_t at);
    std::size_t backslash(std::size_t at);
    std::size_t backtick(std::size_t at);
    std::size_t emphasis_run(std::size_t at);
    std::size_t tilde(std::size_t at);
    std::size_t ampersand(std::size_t at);
    std::size_t angle_bracket(std::size_t at);
    std::size_t bracket(std::size_t at);
    std::size_t bang(std::size_t at);

    std::optional<std::size_t> try_link(std::size_t at);
    std::optional<std::size_t> try_image(std::size_t at);
    std::size_t link_close(std::size_t start);

    InlineContext& m_context;
    std::string_view m_text;
    std::size_t m_begin;
    std::size_t m_end;
    std::uint32_t m_depth;
    WarningList* m_warnings;
    std::size_t m_pending;  // first byte not yet emitted
    bool m_closes_filled = false;
    std::vector<MarkdownInline>& m_inlines;
    std::vector<Delimiter>& m_delimiters;
    Buffers m_ownership;
};

std::vector<MarkdownInline> InlineScanner::result() {
    m_delimiters.clear();
    if (m_ownership == Buffers::Own)
        return std::move(m_inlines);
    // A long text's list is handed over rather than copied: a paragraph of a
    // million lines would otherwise stand twice, and the lent buffer would
    // keep its room for the rest of the document.
    if (m_inlines.size() >= handed_over_inlines)
        return std::exchange(m_inlines, {});
    std::vector<MarkdownInline> out(std::make_move_iterator(m_inlines.begin()),
                                    std::make_move_iterator(m_inlines.end()));
    m_inlines.clear();
    return out;
}

std::vector<MarkdownInline> InlineScanner::run() && {
    if (m_depth > limits::max_inline_depth) {
        push_text(m_begin, m_end);
        return result();
    }
    std::size_t at = m_begin;
    while (at < m_end) {
        char c = m_text[at];
        if (!in_set(special_bytes, c)) {
            ++at;
            continue;
        }
        switch (c) {
        case '\n': at = line_feed(at); break;
        case '\\': at = backslash(at); break;
        case '`': at = backtick(at); break;
        case '*':
        case '_': at = emphasis_run(at); break;
        case '~': at = tilde(at); break;
        case '&': at = ampersand(at); break;
        case '<': at = angle_bracket(at); break;
        case '[': at = bracket(at); break;
        case '!': at = bang(at); break;
        default: ++at; break;
        }
    }
    flush(m_end);
    resolve_emphasis(m_inlines, m_delimiters, m_context.emphasis);
    return result();
}

std::size_t InlineScanner::line_feed(std::size_t at) {
    if (at - m_begin >= 2 && m_text[at - 1] == ' ' && m_text[at - 2] == ' ') {
        std::size_t text_end = at;
        while (text_end > m_pending && m_text[text_end - 1] == ' ')
            --text_end;
        push_text(m_pending, text_end);
        push(MarkdownInline{HardBreak{}});
    } else {
        flush(at);
        push(MarkdownInline{SoftBreak{}});
    }
    m_pending = at + 1;
    return at + 1;
}

std::size_t InlineScanner::backslash(std::size_t at) {
    if (at + 1 >= m_end)
        return at + 1;
    char next = m_text[at + 1];
    if (next == '\n') {
        flush(at);
        push(MarkdownInline{HardBreak{}});
        m_pending = at + 2;
        return at + 2;
    }
    if (in_set(escapable_bytes, next)) {
        // The pending text restarts at the escaped character, dropping the backslash.
        flush(at);
        m_pending = at + 1;
        return at + 2;
    }
    return at + 1;
}

std::size_t InlineScanner::backtick(std::size_t at) {
    std::size_t run_end = std::min(m_context.index.backtick_run_end(at), m_end);
    std::size_t length = run_end - at;
    std::size_t closer = m_context.index.next_backtick_run(length, run_end, m_end);
    if (closer == npos) {
        // Only the first backtick becomes text; the rest starts a shorter run.
        return unmatched_opener(at);
    }
    flush(at);
    std::string content(m_text.substr(run_end, closer - run_end));
    for (char& c : content) {
        if (c == '\n')
            c = ' ';
    }
    if (content.size() >= 2 && content.front() == ' ' && content.back() == ' ' &&
        content.find_first_not_of(' ') != std::string::npos)
        content = content.substr(1, content.size() - 2);
    push(MarkdownInline{CodeInline{std::move(content)}});
    m_pending = closer + length;
    return m_pending;
}

std::size_t InlineScanner::emphasis_run(std::size_t at) {
    char character = m_text[at];
    std::size_t end = at;
    while (end < m_end && m_text[end] == character)
        ++end;
    if (m_context.delimiters_left == 0)
        return end;  // literal characters of the pending text
    --m_context.delimiters_left;
    flush(at);
    // The start and the end of the text count as white space.
    bool previous_space = at == m_begin || in_set(emphasis_space_bytes, m_text[at - 1]);
    bool previous_punctuation = at != m_begin && in_set(punctuation_bytes, m_text[at - 1]);
    bool next_space = end == m_end || in_set(emphasis_space_bytes, m_text[end]);
    bool next_punctuation = end != m_end && in_set(punctuation_bytes, m_text[end]);
    bool left_flanking = !next_space && (!next_punctuation || previous_space || previous_punctuation);
    bool right_flanking = !previous_space && (!previous_punctuation || next_space || next_punctuation);

    Delimiter delimiter;
    delimiter.inline_index = m_inlines.size();
    delimiter.run_length = end - at;
    delimiter.remaining = end - at;
    delimiter.character = character;
    if (character == '*') {
        delimiter.can_open = left_flanking;
        delimiter.can_close = right_flanking;
    } else {
        // '_' inside a word neither opens nor closes.
        delimiter.can_open = left_flanking && (!right_flanking || previous_punctuation);
        delimiter.can_close = right_flanking && (!left_flanking || next_punctuation);
    }
    push_text(at, end);
    m_delimiters.push_back(delimiter);
    m_pending = end;
    return end;
}

std::size_t InlineScanner::tilde(std::size_t at) {
    if (at + 1 >= m_end || m_text[at + 1] != '~')
        return at + 1;
    flush(at);
    std::size_t closer = m_context.index.next_tilde_pair(at + 2, m_end);
    if (closer == npos) {
        push(MarkdownInline{TextInline{"~~"}});
        m_pending = at + 2;
        return at + 2;
    }
    for (MarkdownInline& node : nested(at + 2, closer)) {
        mark_strikethrough(node);
        push(std::move(node));
    }
    m_pending = closer + 2;
    return m_pending;
}

std::size_t InlineScanner::ampersand(std::size_t at) {
    std::optional<CharacterReference> reference = match_character_reference(m_text.substr(0, m_end), at);
    if (!reference)
        return at + 1;
    flush(at);
    std::string character;
    core::append_utf8(character, reference->code_point);
    push(MarkdownInline{TextInline{std::move(character)}});
    m_pending = reference->end;
    return m_pending;
}

std::size_t InlineScanner::angle_bracket(std::size_t at) {
    std::size_t close = m_context.index.next_byte(TextIndex::Byte::Greater, at + 1, m_end);
    if (close != npos) {
        std::string_view content = m_text.substr(at + 1, close - at - 1);
        std::optional<std::string> url;
        if (m_context.index.has_scheme_separator(at + 1, close))
            url = std::string(content);
        else if (m_context.index.next_byte(TextIndex::Byte::At, at + 1, close) != npos)
            url = core::format("mailto:{}", content);
        if (url) {
            flush(at);
            LinkInline link{make_url(std::move(*url)), {}};
            link.children.push_back(MarkdownInline{TextInline{std::string(content)}});
            push(MarkdownInline{std::move(link)});
            m_pending = close + 1;
            return m_pending;
        }
    }
    return unmatched_opener(at);
}

std::size_t InlineScanner::bracket(std::size_t at) {
    if (std::optional<std::size_t> next = try_link(at)) {
        m_pending = *next;
        return *next;
    }
    return unmatched_opener(at);
}

std::size_t InlineScanner::bang(std::size_t at) {
    if (at + 1 >= m_end || m_text[at + 1] != '[')
        return at + 1;
    if (std::optional<std::size_t> next = try_image(at)) {
        m_pending = *next;
        return *next;
    }
    // The '!' stays text and the scan goes on with the '['.
    return unmatched_opener(at);
}

std::size_t InlineScanner::link_close(std::size_t start) {
    if (!m_closes_filled) {
        // Later searches all start here or further on, and an answer only
        // depends on what follows its start.
        m_context.closes.fill(m_text, m_context.index, start, m_end);
        m_closes_filled = true;
    }
    return m_context.closes.close_of(start, m_end);
}

std::optional<std::size_t> InlineScanner::try_link(std::size_t at) {
    std::size_t close = link_close(at + 1);
    if (close == npos)
        return std::nullopt;
    std::size_t after = close + 1;
    if (after < m_end && m_text[after] == '(') {
        std::size_t paren = m_context.index.next_byte(TextIndex::Byte::CloseParen, after + 1, m_end);
        if (paren == npos)
            return std::nullopt;
        SharedUrl url = make_url(std::string(link_destination(m_text.substr(after + 1, paren - after - 1))));
        flush(at);
        push(MarkdownInline{LinkInline{std::move(url), nested(at + 1, close)}});
        return paren + 1;
    }
    if (after < m_end && m_text[after] == '[') {
        std::size_t label_end = m_context.index.next_byte(TextIndex::Byte::CloseBracket, after + 1, m_end);
        if (label_end == npos)
            return std::nullopt;
        std::size_t label_begin = after + 1;
        std::size_t label_stop = label_end;
        if (label_begin == label_stop) {
            // "[text][]": the link text is the label.
            label_begin = at + 1;
            label_stop = close;
        }
        if (const SharedUrl* url = m_context.labels.find(label_begin, label_stop)) {
            flush(at);
            push(MarkdownInline{LinkInline{*url, nested(at + 1, close)}});
            return label_end + 1;
        }
        if (m_warnings && !m_warnings->full()) {
            std::string_view link_text = m_text.substr(at + 1, close - at - 1);
            std::string_view label = m_text.substr(label_begin, label_stop - label_begin);
            m_warnings->push("UnresolvedReferenceLink", core::format("unresolved reference link [{}][{}]",
                                                                     quoted_excerpt(link_text), lowered_excerpt(label)));
        }
        return std::nullopt;
    }
    if (const SharedUrl* url = m_context.labels.find(at + 1, close)) {
        flush(at);
        push(MarkdownInline{LinkInline{*url, nested(at + 1, close)}});
        return close + 1;
    }
    return std::nullopt;
}

std::optional<std::size_t> InlineScanner::try_image(std::size_t at) {
    std::size_t close = link_close(at + 2);
    if (close == npos)
        return std::nullopt;
    std::string alt(m_text.substr(at + 2, close - at - 2));
    std::size_t after = close + 1;
    if (after < m_end && m_text[after] == '(') {
        std::size_t paren = m_context.index.next_byte(TextIndex::Byte::CloseParen, after + 1, m_end);
        if (paren == npos)
            return std::nullopt;
        SharedUrl url = make_url(std::string(link_destination(m_text.substr(after + 1, paren - after - 1))));
        flush(at);
        push(MarkdownInline{ImageInline{std::move(alt), std::move(url)}});
        return paren + 1;
    }
    if (after < m_end && m_text[after] == '[') {
        std::size_t label_end = m_context.index.next_byte(TextIndex::Byte::CloseBracket, after + 1, m_end);
        if (label_end == npos)
            return std::nullopt;
        std::size_t label_begin = after + 1;
        std::size_t label_stop = label_end;
        if (label_begin == label_stop) {
            label_begin = at + 2;
            label_stop = close;
        }
        const SharedUrl* url = m_context.labels.find(label_begin, label_stop);
        if (!url)
            return std::nullopt;
        flush(at);
        push(MarkdownInline{ImageInline{std::move(alt), *url}});
        return label_end + 1;
    }
    return std::nullopt;
}

}  // namespace

std::string_view link_destination(std::string_view text) {
    std::string_view url = trim(text);
    std::size_t cut = url.find_first_of(" \t");
    if (cut != npos)
        url = url.substr(0, cut);
    std::size_t first = url.find_first_not_of('<');
    url = first == npos ? std::string_view() : url.substr(first);
    std::size_t last = url.find_last_not_of('>');
    return last == npos ? std::string_view() : url.substr(0, last + 1);
}

bool is_plain_line(std::string_view line) {
    for (char c : line) {
        if (in_set(special_bytes, c))
            return false;
    }
    return true;
}

std::vector<MarkdownInline> parse_markdown_inlines(std::string_view text, const LinkReferences& references,
                                                   std::uint32_t depth, WarningList* warnings,
                                                   InlineScratch* scratch) {
    std::optional<InlineScratch> own_scratch;
    InlineScratch& buffers = scratch ? *scratch : own_scratch.emplace();
    buffers.index.reset(text);
    buffers.labels.reset(text, references);
    InlineContext context{text, buffers.index, buffers.closes, buffers.labels, buffers.emphasis};
    buffers.top_level.inlines.clear();
    buffers.top_level.delimiters.clear();
    // Each line end makes a break and mostly a text run before it; a text of
    // many lines gets that room at once instead of growing to it by copies.
    // (Counting needs a text of at least that many bytes.)
    if (2 * text.size() >= handed_over_inlines) {
        std::size_t line_ends = std::size_t(std::count(text.begin(), text.end(), '\n'));
        if (2 * line_ends >= handed_over_inlines)
            buffers.top_level.inlines.reserve(2 * line_ends + 1);
    }
    return InlineScanner(context, 0, text.size(), depth, warnings, buffers.top_level, InlineScanner::Buffers::Lent)
        .run();
}

}  // namespace zarn::markdown
