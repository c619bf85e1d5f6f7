#include "pdf/src/table/table_spans.h"

namespace zarn::pdf {

// Stand-in until the real one lands.
std::vector<PdfTextSpan> prepare_table_spans(std::span<const PdfTextSpan> spans) { return {spans.begin(), spans.end()}; }

}  // namespace zarn::pdf
