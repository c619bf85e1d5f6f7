#include "pdf/src/table/extract_tables.h"

namespace zarn::pdf {

// Stand-in until the real one lands.
std::vector<PdfTable> extract_tables(std::span<const PathItem>, std::span<const PdfTextSpan>, const TableBox&, PdfDiagnosticsSink&) { return {}; }

}  // namespace zarn::pdf
