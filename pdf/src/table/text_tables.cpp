#include "pdf/src/table/text_tables.h"

namespace zarn::pdf {

// Stand-in until the real one lands.
std::vector<PdfTable> detect_text_tables(std::span<const PdfTextSpan>, const TableBox&, PdfDiagnosticsSink&) { return {}; }

// Stand-in until the real one lands.
bool is_dot_leader(const PdfTextSpan&) { return false; }

}  // namespace zarn::pdf
