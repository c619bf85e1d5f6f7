// The block parser: turns decoded Markdown text into blocks (ATX and setext
// headings, paragraphs, fenced and indented code, thematic breaks, lists,
// block quotes, pipe tables, lone images). It is line-oriented: each line is
// classified on its own, and blocks are built from the kinds in order.
// Block quotes and list items are parsed by a nested level over their own
// content, at most 256 levels deep.
#pragma once

#include "markdown/src/document.h"
#include "markdown/src/warnings.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace zarn::markdown {

// Parses the whole text ("\r\n" and "\r" count as line ends). Link reference
// definitions anywhere in the text are collected first and resolve links
// everywhere. Never fails; faults warn into `warnings`: "UnclosedCodeFence",
// "MaxDepthExceeded", "TableCellMismatch" and "UnresolvedReferenceLink".
std::vector<MarkdownBlock> parse_markdown(std::string_view text, WarningList& warnings);

// Takes the top-level blocks of a parse a stretch at a time, in order. A
// block quote that holds a long paragraph comes open instead of whole: its
// blocks follow open_quote up to the matching close_quote, and the long
// paragraph itself comes in parts, so that neither the quote nor the
// paragraph ever stands whole. Only the document and quotes (not list items)
// are opened so.
class BlockStretchConsumer {
public:
    virtual ~BlockStretchConsumer() = default;
    // Whole blocks of the innermost open level (the document, or the quote
    // last opened). They may be moved out; the parser clears the list
    // afterwards.
    virtual void take(std::vector<MarkdownBlock>& blocks) = 0;
    // A block quote of the innermost open level, open until close_quote.
    virtual void open_quote() = 0;
    virtual void close_quote() = 0;
    // The next inlines of a paragraph of the innermost open level, the first
    // part opening it, until close_paragraph. Each part but the last ends
    // with a line break inline; the inlines may be moved out.
    virtual void paragraph_part(std::vector<MarkdownInline>& inlines) = 0;
    virtual void close_paragraph() = 0;
};

// Parses as parse_markdown, but hands the top-level blocks to `consumer` a
// few hundred at a time as they are made, so that the whole tree never
// stands at once. A long list, or a quote with many short paragraphs, still
// comes whole.
void parse_markdown_stretches(std::string_view text, WarningList& warnings, BlockStretchConsumer& consumer);

}  // namespace zarn::markdown
