// Fixed limits on what untrusted input can make the XLSX reader allocate or
// repeat, in one place. Messages name the value, so a limit is easy to find
// from its text.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zarn::xlsx::limits {

// Sheets read from workbook.xml ("workbook has more than {} sheets").
inline constexpr std::size_t max_sheets = 1'000;

// Distinct pictures read from the drawings of all sheets ("picture limit ({})").
inline constexpr std::size_t max_pictures = 10'000;

// Shared strings: real entries kept, runs per string, bytes of one text.
inline constexpr std::size_t max_shared_strings = 1'000'000;
inline constexpr std::size_t max_rich_runs = 10'000;
inline constexpr std::size_t max_shared_string_bytes = 1'048'576;

// Styles: cell formats, fonts, fills and borders each; custom number formats.
inline constexpr std::size_t max_style_entries = 100'000;
inline constexpr std::size_t max_number_formats = 10'000;

// A worksheet: row elements, bytes of one value or inline string, stored
// cell text, merge references and hyperlinks.
inline constexpr std::uint64_t max_sheet_rows = 1'000'000;
inline constexpr std::size_t max_cell_value_bytes = 1'048'576;
inline constexpr std::uint64_t max_sheet_text_bytes = 268'435'456;
inline constexpr std::size_t max_merge_refs = 10'000;
inline constexpr std::size_t max_sheet_hyperlinks = 50'000;
// Stored cells of one sheet, text or not: cells without text escape the
// text budget, and a document can hold no more identifiers than this anyway.
inline constexpr std::size_t max_sheet_cells = 10'000'000;

// Merge regions: accepted per sheet, the overlap test's reach, the cells one
// region may cover and the cells all regions together may cover.
inline constexpr std::size_t max_merge_regions = 10'000;
inline constexpr std::size_t max_overlap_checked_regions = 1'000;
inline constexpr std::uint64_t max_region_covered_cells = 100'000;
inline constexpr std::uint64_t max_covered_cells = 500'000;

// Grid positions a sheet may have for the walks that visit every position;
// larger sheets are walked by their stored cells only.
inline constexpr std::uint64_t max_dense_grid = 20'000'000;
// Cells a table may hold when every listed row is given one per column: a
// few stray cells far to the right must not make millions of empty ones.
// Past it a table keeps only the stored cells of each row, as a sheet past
// the grid limit does.
inline constexpr std::uint64_t max_dense_table_cells = 4'000'000;

// Empty rows a table keeps between two filled rows; a longer run is left
// out, and the rows' sheet numbers tell the gap.
inline constexpr std::uint64_t max_kept_empty_rows = 1'000;
// Empty cells the sparse table walk may put between stored cells to keep
// each in its column. Past it the rest of the table keeps only its stored
// cells, with a warning.
inline constexpr std::uint64_t max_sparse_filler_cells = 4'000'000;

// Tabs put before one cell by the sparse text walk.
inline constexpr std::uint64_t max_sparse_tabs = 256;

}  // namespace zarn::xlsx::limits
