// The plain text of Markdown blocks and inlines, as the page operations
// report it: no markers, a space for a soft break, "\n" for a hard break and
// between rows and list items, "\t" between table cells.
#pragma once

#include "markdown/src/document.h"

#include <span>
#include <string>

namespace zarn::markdown {

// Text and code give their text, a link its children's text, an image its
// alt text, a soft break " " and a hard break "\n".
std::string markdown_inline_text(std::span<const MarkdownInline> inlines);
void append_inline_text(std::span<const MarkdownInline> inlines, std::string& out);

// A heading or paragraph: its inline text; code: its text; an image: its alt
// text; a thematic break: nothing. A list joins its items' texts with "\n",
// each item being its blocks' texts joined with "\n"; a table joins its rows
// (header first) with "\n" and the cells of a row with "\t"; a block quote
// joins its blocks' texts with "\n". Empty texts keep their separators.
std::string markdown_block_text(const MarkdownBlock& block);
void append_block_text(const MarkdownBlock& block, std::string& out);

}  // namespace zarn::markdown
