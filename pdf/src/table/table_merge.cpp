#include "pdf/src/table/table_merge.h"

namespace zarn::pdf {

// Stand-in until the real one lands.
void merge_adjacent_tables(std::vector<PdfTable>&) {}

// Stand-in until the real one lands.
void collect_row_edges(const std::vector<PdfTableRow>&, std::vector<double>&) {}

}  // namespace zarn::pdf
