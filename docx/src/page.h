// The page operations of a DOCX document, which is one logical page: its
// text, lines, spans, tables and images, read from the parsed document in
// one fixed order of items (headers, body, footnotes, endnotes, footers).
// None of them fails; only the images change the document, by reading the
// image bytes on the first request.
#pragma once

#include "core/src/document/page_records.h"
#include "core/src/document/page_table.h"
#include "docx/src/document.h"

#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace zarn::docx {

// One unit of page content: a paragraph or one row of a body table.
using DocxPageItem = std::variant<const DocxParagraph*, const DocxTableRow*>;

// Calls `visit` for every item in page order: header paragraphs, the body
// (a table row by row), footnote and endnote paragraphs, footer paragraphs.
void docx_page_items(const DocxDocument& document, const std::function<void(const DocxPageItem&)>& visit);

// One line per item with text: a paragraph's visible runs joined, a row's
// uncovered cell texts joined by tabs (empty cells keep their place; a row
// of empty cells gives nothing). Lines joined by "\n", none after the last.
std::string docx_page_text(const DocxDocument& document);

// One span per visible run of a paragraph: its text, font name and size,
// bold and italic only when the run itself says so; x and width 0.
std::vector<core::TextSpan> docx_paragraph_spans(const DocxParagraph& paragraph, std::size_t line);

// One span per cell of a row that is not a merge continuation: its text.
std::vector<core::TextSpan> docx_row_text_spans(const DocxTableRow& row, std::size_t line);

// One line per item with a span of text, numbered from 0 by such items only;
// the line holds all the item's spans, the empty ones too.
std::vector<core::TextLine> docx_page_lines(const DocxDocument& document);

// The spans of those lines, line after line.
std::vector<core::TextSpan> docx_page_spans(const DocxDocument& document);

// One page table per body table, also one without rows.
std::vector<core::PageTable> docx_page_tables(const DocxDocument& document);

// One page image per readable image part: a copy of the bytes, the format
// they sniff as, the pixel size when it can be read (else 0 by 0), 8 bits
// per component.
std::vector<core::PageImage> docx_page_images(const DocxDocument& document);

}  // namespace zarn::docx
