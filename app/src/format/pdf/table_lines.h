// A page's detected tables and its lines show the same words: the lines a
// table fully holds are left out of the page's blocks, so every word of a
// page reaches the document once. A line goes only when each of its
// non-blank spans lies in a cell whose text contains that span's text, so
// no word is lost when a cell missed part of a line.
#pragma once

#include "core/src/document/page_records.h"
#include "core/src/document/page_table.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zarn::app {

// Past this many cell placements or containment checks on one page the
// remaining lines are kept: a hostile page may repeat words, never lose them.
inline constexpr std::uint64_t max_table_line_work = 20000000;

void drop_lines_inside_tables(std::vector<core::TextLine>& lines, std::span<const core::PageTable> tables);

}  // namespace zarn::app
