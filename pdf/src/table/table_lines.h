// A page's tables and its lines share the page's words: each line goes
// either to a table, when the table's cells show every word of it, or to
// the page's text, so that no word is printed twice and none is lost.
#pragma once

#include "pdf/src/table/table_records.h"
#include "pdf/src/text/line_building.h"

#include <vector>

namespace zarn::pdf {

// Drops every table that shows only part of some line (its cells cut the
// line: a wrongly found table, or one that misses words the line holds),
// then takes out of `lines` every line whose words a remaining table shows.
// Spans are matched by their ordinals (PdfTable::shown_spans); blank spans
// count for nothing, so a line of blanks stays in the text.
void settle_table_lines(std::vector<PdfTable>& tables, std::vector<PdfTextLine>& lines);

}  // namespace zarn::pdf
