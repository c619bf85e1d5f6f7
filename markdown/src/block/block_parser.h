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

// Takes the top-level blocks of a parse a stretch at a time, in order.
class BlockStretchConsumer {
public:
    virtual ~BlockStretchConsumer() = default;
    // The blocks may be moved out; the parser clears the list afterwards.
    virtual void take(std::vector<MarkdownBlock>& blocks) = 0;
};

// Parses as parse_markdown, but hands the top-level blocks to `consumer` a
// few hundred at a time as they are made, so that the whole tree never
// stands at once. One top-level block (a long quote, a long list) still
// comes whole.
void parse_markdown_stretches(std::string_view text, WarningList& warnings, BlockStretchConsumer& consumer);

}  // namespace zarn::markdown
