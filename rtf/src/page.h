// The page operations of an RTF document, which has one logical page: its
// text, lines, spans, tables, images and metadata, read from the parsed
// document without changing it. None of them fails or warns.
#pragma once

#include "core/src/document/metadata.h"
#include "core/src/document/page_records.h"
#include "core/src/document/page_table.h"
#include "rtf/src/document.h"

#include <string>
#include <vector>

namespace zarn::rtf {

// The texts of the visible runs of each paragraph, paragraphs joined with
// "\n"; a paragraph of hidden runs only gives an empty line. Tables and
// pictures are not part of it.
std::string rtf_page_text(const RtfDocument& document);

// One span per visible run, with y = the paragraph's index, x and width 0.
std::vector<core::TextSpan> rtf_page_spans(const RtfDocument& document);

// One line per paragraph (without spans when it has no visible run), with
// the paragraph's index as baseline.
std::vector<core::TextLine> rtf_page_lines(const RtfDocument& document);

// One page table per table; horizontally merged cells become one cell that
// spans them, with their texts joined. Hidden runs count in cells.
std::vector<core::PageTable> rtf_page_tables(const RtfDocument& document);

// The same for one table.
core::PageTable rtf_page_table(const RtfTable& table);

// The page images of the pictures that give one (PNG and JPEG), in order.
std::vector<core::PageImage> rtf_page_images(const RtfDocument& document);

// Title, author, subject, the creation and revision times and the further
// texts (keywords, last editor, comment) of the information group, page
// count 1.
core::DocumentMetadata rtf_metadata(const RtfDocument& document);

}  // namespace zarn::rtf
