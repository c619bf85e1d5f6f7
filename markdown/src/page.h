// The page operations of a Markdown document, which has one logical page:
// its text, its lines and spans (numbered from 0 downwards the page, without
// geometry) and its tables. None of them fails or warns; each call starts
// afresh, so they can be called any number of times.
#pragma once

#include "core/src/document/page_records.h"
#include "core/src/document/page_table.h"
#include "markdown/src/document.h"

#include <string>
#include <vector>

namespace zarn::markdown {

// The texts of the top-level blocks, empty ones left out, joined with "\n".
std::string markdown_page_text(const MarkdownDocument& document);

// One span per text, code, image alt and break of each heading, paragraph,
// table row and image, and one per code line, with y = a line counter that
// steps after each heading, paragraph, table row (also without spans), code
// line and image with alt text. x, width, font size and rotation are 0.
std::vector<core::TextSpan> markdown_page_spans(const MarkdownDocument& document);

// The same walk, one line per heading, paragraph, table row or image that
// made spans and one per code line; the counter steps only with a line.
std::vector<core::TextLine> markdown_page_lines(const MarkdownDocument& document);

// Every table, also inside list items and block quotes, in document order:
// the header row then the body rows, each with exactly column_count cells
// (missing ones empty, extra ones dropped).
std::vector<core::PageTable> markdown_page_tables(const MarkdownDocument& document);

}  // namespace zarn::markdown
