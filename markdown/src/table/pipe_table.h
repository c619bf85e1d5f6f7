// Pipe tables: a header line, a delimiter line of dashes and body lines, with
// cells between '|' characters. The block parser decides where a table
// starts; these are the tests, the splitting and the ragged-row warnings.
// Column alignments (':') are accepted in the delimiter line but not kept.
#pragma once

#include "markdown/src/document.h"
#include "markdown/src/inline/inline_scratch.h"
#include "markdown/src/references.h"
#include "markdown/src/warnings.h"

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace zarn::markdown {

// A trimmed line with at least one '|' whose pieces between pipes (outer
// pipes removed, empty pieces passed over) are dashes with optional ':' at
// either end, at least one piece being there.
bool is_delimiter_row(std::string_view line);

// The pieces of the trimmed line between pipes, outer pipes removed and empty
// pieces counted, at most 1,024.
std::size_t delimiter_column_count(std::string_view line);

// The cells of a row: one outer pipe removed at each end, split at each '|'
// not preceded by a backslash, the first 1,024 cells kept, each trimmed and
// parsed as inlines without a warning list (lending them `scratch`).
std::vector<MarkdownCell> parse_table_row(std::string_view line, const LinkReferences& references,
                                          InlineScratch* scratch = nullptr);

// Warns "TableCellMismatch" for a header and for each body row (numbered
// from 1) whose cell count is not the column count.
void check_table_cells(WarningList& warnings, std::size_t header_cells,
                       std::span<const std::vector<MarkdownCell>> rows, std::size_t column_count);

}  // namespace zarn::markdown
