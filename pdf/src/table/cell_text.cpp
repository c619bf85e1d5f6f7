#include "pdf/src/table/cell_text.h"

namespace zarn::pdf {

// Stand-in until the real one lands.
void fill_cell_text(std::vector<PdfTable>&, std::span<const PdfTextSpan>) {}

// Stand-in until the real one lands.
std::vector<std::string> join_line_spans(const std::vector<std::vector<const PdfTextSpan*>>&) { return {}; }

}  // namespace zarn::pdf
