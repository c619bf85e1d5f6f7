// The page operations of a Word 97-2003 document, which has one logical
// page: the text, lines and spans of its paragraphs (the body outside
// tables, then text boxes, footnotes, endnotes, headers and footers), its
// tables and its metadata. They read the opened document and cannot fail.
#pragma once

#include "core/src/document/metadata.h"
#include "core/src/document/page_records.h"
#include "core/src/document/page_table.h"
#include "doc/src/open.h"

#include <span>
#include <string>
#include <vector>

namespace zarn::doc {

// One span per stretch of the paragraph's text a character run covers (or
// no run covers), with the run's font name, bold and italic, and y =
// `position`; everything else zero. A paragraph without runs gives one
// plain span.
std::vector<core::TextSpan> doc_paragraph_spans(const DocParagraph& paragraph,
                                                CharRunList character_runs,
                                                std::span<const std::string> fonts, double position);

// The texts of the non-empty paragraphs joined with "\n"; table cells are
// not part of it.
std::string doc_page_text(const DocDocument& document);

// One line per non-empty paragraph, its baseline the paragraph's index
// among them.
std::vector<core::TextLine> doc_page_lines(const DocDocument& document);

// The spans of every non-empty paragraph; each paragraph's y is the number
// of spans before it.
std::vector<core::TextSpan> doc_page_spans(const DocDocument& document);

std::vector<core::PageTable> doc_page_tables(const DocDocument& document);

// The metadata read at open: one page, with title, author and subject.
core::DocumentMetadata doc_metadata(const DocDocument& document);

}  // namespace zarn::doc
