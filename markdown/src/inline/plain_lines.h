// PlainLines: the inlines of a paragraph whose lines hold no byte that starts
// an inline construct, built a line at a time. Such text parses to a text run
// per line with a break between lines, so the lines need not be joined into
// one string first: a long quoted paragraph then costs its text once (in the
// runs) instead of twice.
#pragma once

#include "markdown/src/document.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::markdown {

// Gives what parse_markdown_inlines gives for the added lines joined with
// "\n", as long as each is a plain line: a line is its text run, and the break
// after it is a hard one, the trailing spaces dropped, when the line ends with
// two spaces, otherwise a soft one. The last line keeps its trailing spaces.
// One object serves paragraph after paragraph and keeps its memory.
class PlainLines {
public:
    // Forgets the lines added so far.
    void clear();
    // Adds the next line, which must be plain.
    void add(std::string_view line);
    std::size_t count() const { return m_count; }

    // The inlines of all lines; the object is empty afterwards.
    std::vector<MarkdownInline> take();
    // The inlines of all lines but the last (at least two added), as if the
    // one before it had ended the text.
    std::vector<MarkdownInline> take_all_but_last();
    // The lines joined with "\n", into `out` (replacing what it held), for a
    // paragraph that has to be parsed whole after all.
    void join_into(std::string& out) const;

private:
    // Pushes a line that is not the last, with its break.
    void close(std::string_view line);
    void push_text(std::string_view text);
    std::vector<MarkdownInline> hand_over();

    std::vector<MarkdownInline> m_inlines;  // of the lines before the last
    // The spaces each hard-broken line lost, in order, so the text can be
    // joined again.
    std::vector<std::size_t> m_trimmed;
    std::string_view m_last;
    std::string_view m_before_last;
    std::size_t m_before_last_mark = 0;  // m_inlines' size before m_before_last went in
    std::size_t m_count = 0;
};

}  // namespace zarn::markdown
