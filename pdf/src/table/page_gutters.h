// The gutters of a page set in columns: vertical strips that its lines do
// not cross, with text on both sides down much of the page. A table whose
// columns part where the page's columns part, above and below the table as
// well, is the page's columns.
#pragma once

#include "pdf/src/content/interpreter/text_span.h"
#include "pdf/src/table/table_records.h"

#include <span>
#include <vector>

namespace zarn::pdf {

struct PageGutter {
    double x0 = 0;
    double x1 = 0;
    bool operator==(const PageGutter&) const = default;
};

// The gutters of the page, left to right, from the prepared spans (top to
// bottom): strips at least 6 units wide over which at least five bands of
// text (two median font sizes high), and two in five of all bands, have text
// on both sides without crossing, while at most one band in four of those
// reaching over them crosses (a title and an abstract across the page).
// Spans whose baseline lies between `skip_y0` and `skip_y1` (a table's
// rows) take no part, so that a table's own columns are no gutter.
std::vector<PageGutter> find_page_gutters(std::span<const PdfTextSpan> spans, const TableBox& page_box,
                                          double skip_y0, double skip_y1);

}  // namespace zarn::pdf
