#include "pdf/src/table/column_positions.h"

namespace zarn::pdf {

// Stand-in until the real one lands.
std::vector<double> find_column_positions(std::span<const PdfTextSpan>, const TableBox&, std::optional<std::size_t>) { return {}; }

}  // namespace zarn::pdf
