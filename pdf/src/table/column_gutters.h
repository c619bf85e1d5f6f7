// The columns of a table found without vertical rules stand where its text
// leaves a clear gap from its first row to its last. A boundary that some
// line of the table crosses is a gap between words that lined up by chance
// (justified prose, a wrapped description), and so is a gap that parts its
// rows no more widely than their words are parted: the two columns either
// side of it are one. A boundary that lies off its gap moves into it, so a
// narrow column beside a wide one keeps its own text. A text-alignment
// table also reaches out to the text its rows continue with, up to the
// first clear gap, so the last column holds the whole of a long entry.
#pragma once

#include "pdf/src/content/interpreter/text_span.h"
#include "pdf/src/table/table_records.h"

#include <span>

namespace zarn::pdf {

// The narrowest gap that parts two columns of any text, for text of this
// median size: an em (at least 2 units), wider than the word spaces of
// running text. Narrower gaps part columns only where the text after them
// starts at one place on every row (a left-aligned column) and, below six
// tenths of that, the text before them ends at one place too.
double min_column_gap(double median_size);

// Refits the columns of a horizontal-rule or text-alignment table whose
// cells are still empty, over the prepared spans (top to bottom); a ruled
// table is left as it is. The first row's text (a header centred over two
// columns) does not close a gap when the table has three rows or more.
// Cells are rebuilt one per column in every row, keeping each row's height;
// `num_columns`, `column_boundaries` and the box's sides follow.
void fit_columns_to_gutters(PdfTable& table, std::span<const PdfTextSpan> spans);

}  // namespace zarn::pdf
