// PlainLines: the inlines of a paragraph's lines that hold no byte that
// starts an inline construct, built a line at a time. Such text parses to a
// text run per line with a break between lines, so the lines need not be
// joined into one string first: a long quoted paragraph then costs its text
// once (in the runs) instead of twice, and a paragraph joins only the lines
// from its first one with inline syntax on.
#pragma once

#include "markdown/src/document.h"

#include <cstddef>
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
    // The inlines of all lines followed by a line end, then `rest`: the
    // inlines of the text that follows that line end. Parsing the rest on its
    // own gives what the whole text would: plain lines open nothing a later
    // line could close, and a line end before the rest reads to the inline
    // parser as the start of a text does.
    std::vector<MarkdownInline> take_followed_by(std::vector<MarkdownInline> rest);
    // Moves into `out` (replacing what it held) the inlines of the lines
    // before the last two, each with its break, so that a long paragraph can
    // be handed on in parts; the lines kept still answer every take above as
    // if nothing had been moved, their inlines following those moved.
    void take_settled(std::vector<MarkdownInline>& out);
    // Inlines that take_settled would move.
    std::size_t settled_count() const { return m_before_last_mark; }

private:
    // Pushes a line that is not the last, with its break.
    void close(std::string_view line);
    void push_text(std::string_view text);
    std::vector<MarkdownInline> hand_over();

    std::vector<MarkdownInline> m_inlines;  // of the lines before the last
    std::string_view m_last;
    std::string_view m_before_last;
    std::size_t m_before_last_mark = 0;  // m_inlines' size before m_before_last went in
    std::size_t m_count = 0;
};

}  // namespace zarn::markdown
