// A borderless table whose row one of the page's lines reaches past — a
// header set further out than its column's entries, a long last entry —
// widens its first or last column to take the rest of that line, so that
// the line goes to the table whole instead of the table cutting it.
#pragma once

#include "pdf/src/content/interpreter/text_span.h"
#include "pdf/src/table/cell_text.h"
#include "pdf/src/table/table_records.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zarn::pdf {

// The prepared spans of every reading-order line: `line_of[p]` is the line
// of prepared span p; `first`/`spans` list each line's prepared spans.
struct PreparedLines {
    std::vector<std::uint32_t> line_of;
    std::vector<std::uint32_t> first;  // line l holds spans[first[l] .. first[l + 1])
    std::vector<std::uint32_t> spans;
};

// From the line of every input span and the prepared span that holds it.
PreparedLines prepared_lines(std::span<const std::uint32_t> input_line, std::span<const std::uint32_t> holder,
                             std::size_t prepared_count);

// Widens the table's outer columns over the non-blank spans of the lines
// its cells took part of (`taken`, ascending by prepared span), when each
// such span lies beside the table on the height of one of its rows; a line
// the table cannot take whole this way is left for the caller to settle.
// Returns whether the columns grew: the cells are then empty again, to be
// filled anew. A ruled table never grows.
bool grow_over_lines(PdfTable& table, std::span<const TakenSpan> taken, const PreparedLines& lines,
                     std::span<const PdfTextSpan> prepared);

}  // namespace zarn::pdf
