// Rows of a borderless table that belong to another row: a cell's text
// wraps onto further lines, and each further line comes out as a row whose
// first cell is empty. Joined, every record is one row again.
#pragma once

#include "pdf/src/table/table_records.h"

namespace zarn::pdf {

// Joins every row whose first cell is empty while another cell has text
// (unless all of that text is numbers: a record that leaves its first field
// to the row above, as grouped rows do) into a record row next to it. A run
// of such rows between two records is cut where the rows stand furthest
// apart: the lines above the cut join the record above (cells set at the
// top), those below join the record below (cells set at the bottom, as
// spreadsheets set them); where the gaps are even (within a point, or a
// tenth of the narrowest) the record above takes them all.
// Rows before the first record join it, rows after the last join the last.
// Cell texts join with "\n" in their top-to-bottom order, cell boxes grow to
// hold both. A table whose rows differ in cell count is left alone.
void join_wrapped_rows(PdfTable& table);

}  // namespace zarn::pdf
