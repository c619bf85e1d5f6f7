// A table's first row is its header when every non-empty cell is set in bold
// fonts.
#pragma once

#include "pdf/src/content/interpreter/text_span.h"
#include "pdf/src/table/table_records.h"

#include <span>
#include <vector>

namespace zarn::pdf {

// `spans` are the page's spans as the interpreter produced them (not the
// prepared ones: joining pieces could mix fonts).
void mark_header_row(std::vector<PdfTable>& tables, std::span<const PdfTextSpan> spans);

}  // namespace zarn::pdf
