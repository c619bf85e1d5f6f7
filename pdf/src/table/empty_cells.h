// Rows and columns without text are dropped after the cells are filled; the
// table's box, column count and column edges follow.
#pragma once

#include "pdf/src/table/table_records.h"

namespace zarn::pdf {

void drop_empty_rows(PdfTable& table);
void drop_empty_columns(PdfTable& table);

}  // namespace zarn::pdf
