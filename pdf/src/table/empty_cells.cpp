#include "pdf/src/table/empty_cells.h"

namespace zarn::pdf {

// Stand-in until the real one lands.
void drop_empty_rows(PdfTable&) {}

// Stand-in until the real one lands.
void drop_empty_columns(PdfTable&) {}

}  // namespace zarn::pdf
