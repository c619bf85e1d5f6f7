#include "pdf/src/table/ruled_cells.h"

namespace zarn::pdf {

// Stand-in until the real one lands.
std::vector<PdfTableRow> build_ruled_cells(const RuledGrid&, const SegmentIndex&, const SegmentIndex&) { return {}; }

}  // namespace zarn::pdf
