// Borderless tables: blocks of text rows whose items fall into two or more
// aligned columns.
#pragma once

#include "pdf/src/content/interpreter/text_span.h"
#include "pdf/src/table/table_records.h"

#include <span>
#include <vector>

namespace zarn::pdf {

// At most five tables of kind TextAlignment from the prepared spans; limits
// reached are warned through `sink`.
std::vector<PdfTable> detect_text_tables(std::span<const PdfTextSpan> spans, const TableBox& page_box,
                                         PdfDiagnosticsSink& sink);

// A leader line of a contents page (". . . . ."): at least 4 bytes and 4
// characters, more than six tenths of them full stops or middle dots.
bool is_dot_leader(const PdfTextSpan& span);

}  // namespace zarn::pdf
