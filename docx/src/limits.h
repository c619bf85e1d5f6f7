// Fixed limits on what untrusted input can make the DOCX reader allocate or
// repeat, in one place. Messages name the value, so a limit is easy to find
// from its text.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zarn::docx::limits {

// Paragraphs and tables of the main part's body ("body element limit ({})").
inline constexpr std::size_t max_body_elements = 1'000'000;

// Image part names taken from the main part's relationships.
inline constexpr std::size_t max_image_parts = 10'000;

// Pictures one run keeps ("picture limit ({}) reached in run").
inline constexpr std::size_t max_run_images = 10'000;

// Runs one paragraph keeps; later runs are skipped one by one.
inline constexpr std::size_t max_paragraph_runs = 100'000;

// Bookmark names one list collects (the body's, a table cell's, a part's).
inline constexpr std::size_t max_bookmarks = 10'000;

// Paragraphs read from one header or footer part.
inline constexpr std::size_t max_ancillary_paragraphs = 10'000;

// Rows of one table, cells of one row, entries (paragraphs and flattened
// tables) of one cell, and the grid columns one cell may span.
inline constexpr std::size_t max_table_rows = 100'000;
inline constexpr std::size_t max_row_cells = 10'000;
inline constexpr std::size_t max_cell_entries = 10'000;
inline constexpr std::uint64_t max_grid_span = 10'000;

// Notes of one footnotes or endnotes part.
inline constexpr std::size_t max_notes = 50'000;

// Comments of the comments part, and comment ids one paragraph or table
// cell names.
inline constexpr std::size_t max_comments = 50'000;

}  // namespace zarn::docx::limits
