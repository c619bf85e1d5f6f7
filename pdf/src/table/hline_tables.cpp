#include "pdf/src/table/hline_tables.h"

namespace zarn::pdf {

// Stand-in until the real one lands.
std::vector<PdfTable> detect_hline_tables(std::span<const PathItem>, std::span<const PdfTextSpan>, const TableBox&, PdfDiagnosticsSink&) { return {}; }

// Stand-in until the real one lands.
std::vector<PathItem> filter_rule_paths(std::span<const PathItem>, double) { return {}; }

// Stand-in until the real one lands.
std::vector<double> column_right_edges(std::span<const double>, std::span<const PdfTextSpan>) { return {}; }

}  // namespace zarn::pdf
