#include "pdf/src/table/column_starts.h"

namespace zarn::pdf {

// Stand-in until the real one lands.
std::vector<double> columns_from_word_gaps(std::span<const ColumnItem>, std::size_t) { return {}; }

// Stand-in until the real one lands.
std::vector<double> columns_from_left_edges(std::span<const ColumnItem>) { return {}; }

}  // namespace zarn::pdf
