// Fixed limits on what untrusted input can make zarn allocate or repeat.
// Messages name the value, so a limit is easy to find from its text.
#pragma once

#include <cstdint>

namespace zarn::core::limits {

// Node identifiers 0 to 15,999,999 exist in one document.
inline constexpr std::uint64_t max_node_ids = 16'000'000;
inline constexpr std::uint64_t max_node_id = max_node_ids - 1;

// Nesting depth of walks over blocks, elements and objects.
inline constexpr std::uint32_t max_nesting_depth = 256;

// Warnings one document keeps by default; one limit record follows them.
inline constexpr std::uint64_t default_max_warnings = 1000;

// Entries of the relationship lists and maps (hyperlinks, footnotes, bookmarks).
inline constexpr std::uint64_t max_relationship_entries = 50'000;

// Widest table a writer lays out column by column; the largest spreadsheets
// have 16,384 columns. A column count read from input beyond it is clamped so
// one hostile span cannot make a writer emit gigabytes of empty cells.
inline constexpr std::uint64_t max_table_columns = 16'384;

// Levels of one multi-level list; word processors offer nine or ten. An item
// deeper than this joins the deepest list, so a hostile level cannot nest
// lists beyond what the writers walk.
inline constexpr std::uint8_t max_list_levels = 10;
// Bytes of all the image assets of one document together (256 MiB). The
// pictures of an Office package are copied out of its ZIP entries, whose own
// limits bound each read; this bounds what the document keeps of them.
inline constexpr std::uint64_t max_document_image_bytes = 268'435'456;
// Decimals a spreadsheet number format may ask for: a double has no more
// digits than this, so more would only pad with zeros.
inline constexpr std::uint32_t max_number_format_decimals = 340;

// Largest input file read by default (256 MiB).
inline constexpr std::uint64_t default_max_file_size = 268'435'456;

}  // namespace zarn::core::limits
