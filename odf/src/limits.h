// The fixed limits of the OpenDocument reader on what one document may hold.
#pragma once

#include <cstdint>

namespace zarn::odf::limits {

// Styles
inline constexpr std::uint64_t max_styles_per_part = 50'000;
inline constexpr unsigned max_style_chain = 10;  // the named style and 9 ancestors

// Metadata
inline constexpr std::uint64_t max_keywords = 1'000;

// Pictures of the package that no body element names (those of headers,
// master pages, backgrounds), read from "Pictures/".
inline constexpr std::uint64_t max_package_pictures = 10'000;

// ODT
inline constexpr std::uint64_t odt_max_body_blocks = 1'000'000;
inline constexpr std::uint64_t odt_max_list_items = 100'000;  // in one list, nested ones included
// Levels of lists nested in each other; a list deeper than this gives its
// paragraphs to the item around it.
inline constexpr std::uint8_t odt_max_list_depth = 10;
inline constexpr std::uint64_t odt_max_table_rows = 100'000;
inline constexpr std::uint64_t odt_max_row_cells = 10'000;
inline constexpr std::uint64_t odt_max_images = 10'000;
inline constexpr std::uint64_t odt_max_text_bytes = 10'485'760;
inline constexpr std::uint64_t odt_max_spaces = 100;
inline constexpr std::uint64_t odt_max_note_blocks = 50'000;
// Paragraphs kept of all page headers (and of all footers) together.
inline constexpr std::uint64_t odt_max_page_section_paragraphs = 10'000;

// Comments (`office:annotation`) of one document: how many are kept, and
// the bytes of text, authors and dates they hold together.
inline constexpr std::uint64_t max_comments = 50'000;
inline constexpr std::uint64_t max_comment_text_bytes = 64ull << 20;

// ODS
inline constexpr std::uint64_t ods_max_sheets = 10'000;
inline constexpr std::uint64_t ods_max_rows = 1'000'000;
inline constexpr std::uint64_t ods_max_row_cells = 16'384;
// Empty rows a sheet's table keeps between two rows with text; a longer run
// is left out, and the rows' sheet numbers tell the gap.
inline constexpr std::uint64_t ods_max_kept_empty_rows = 1'000;
inline constexpr std::uint64_t ods_max_sheet_images = 10'000;
// The whole document: its cells, repeated ones counted in every copy, and
// their text stay within these, so a file of a few hundred bytes cannot ask
// for billions of cells. Each stored cell costs some 250 bytes downstream
// (its nodes, spans and output), so the cells are held to a number in
// proportion to the size of the content part, with a floor for small files
// and a ceiling that keeps a document near 1 GB. A cell written in the file
// takes at least some 25 bytes of it, so repeats may still multiply the
// written cells a hundredfold.
inline constexpr std::uint64_t ods_max_document_cells = 4'000'000;
inline constexpr std::uint64_t ods_min_document_cells = 100'000;
inline constexpr std::uint64_t ods_cells_per_content_byte = 4;
inline constexpr std::uint64_t ods_max_document_text_bytes = 256ull << 20;
// The fields of the sheets' tables together: the writers give every row of
// a table as many fields as its widest row, empty ones included, so one
// wide row (a far cell, a cell spanning thousands of columns) makes every
// row of its sheet that wide. Some 16 MB of tabs in the page text.
inline constexpr std::uint64_t ods_max_document_grid_cells = 16'000'000;

// ODP
inline constexpr std::uint64_t odp_max_slides = 10'000;
inline constexpr std::uint64_t odp_max_slide_paragraphs = 100'000;
inline constexpr std::uint64_t odp_max_slide_images = 10'000;

}  // namespace zarn::odf::limits
