#include "pdf/src/table/ruled_tables.h"

namespace zarn::pdf {

// Stand-in until the real one lands.
std::vector<PdfTable> detect_ruled_tables(std::span<const PathItem>, const TableBox&, PdfDiagnosticsSink&) { return {}; }

}  // namespace zarn::pdf
