#include "pdf/src/table/row_split.h"

namespace zarn::pdf {

// Stand-in until the real one lands.
void split_rows_by_baselines(std::vector<PdfTable>&, std::span<const PdfTextSpan>) {}

}  // namespace zarn::pdf
