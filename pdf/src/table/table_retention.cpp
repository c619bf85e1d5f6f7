#include "pdf/src/table/table_retention.h"

namespace zarn::pdf {

// Stand-in until the real one lands.
TableQualityStats table_quality_stats(const PdfTable&) { return {}; }

// Stand-in until the real one lands.
double accumulate_cell_text_area(double sum, const PdfTableCell&) { return sum; }

// Stand-in until the real one lands.
bool keep_table(double, const PdfTable&) { return false; }

}  // namespace zarn::pdf
