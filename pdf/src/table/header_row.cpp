#include "pdf/src/table/header_row.h"

namespace zarn::pdf {

// Stand-in until the real one lands.
void mark_header_row(std::vector<PdfTable>&, std::span<const PdfTextSpan>) {}

}  // namespace zarn::pdf
