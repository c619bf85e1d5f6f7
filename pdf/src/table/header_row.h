// A table's first row is its header when every non-empty cell is set in bold
// fonts, or when a rule of its own sets it apart from the rows below (the
// header of a table of horizontal rules: a rule above it, one under it).
#pragma once

#include "pdf/src/content/interpreter/text_span.h"
#include "pdf/src/table/table_records.h"

#include <span>
#include <vector>

namespace zarn::pdf {

// `spans` are the page's spans as the interpreter produced them (not the
// prepared ones: joining pieces could mix fonts).
// Bold is read from the font's name: "Bold", "Black", "Heavy", "Semibold"
// and the like in any case, and the TeX bold faces (CMBX).
void mark_header_row(std::vector<PdfTable>& tables, std::span<const PdfTextSpan> spans);

// Marks the first row of a table of horizontal rules as its header when it
// is the one row between the table's first two rules: `first_band_bottom`
// is the lower of the two, taken before the bands were split into rows.
void mark_rule_header_row(PdfTable& table, double first_band_bottom);

}  // namespace zarn::pdf
