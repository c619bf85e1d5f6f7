#include "pdf/src/table/ruling_lines.h"

namespace zarn::pdf {

// Stand-in until the real one lands.
std::vector<RulingLine> extract_ruling_lines(std::span<const PathItem>) { return {}; }

// Stand-in until the real one lands.
void snap_ruling_lines(std::vector<RulingLine>&) {}

// Stand-in until the real one lands.
std::vector<RulingLine> merge_collinear_lines(std::vector<RulingLine> lines) { return lines; }

// Stand-in until the real one lands.
std::pair<std::vector<RulingLine>, std::vector<RulingLine>> split_and_merge_lines(std::vector<RulingLine>) { return {}; }

}  // namespace zarn::pdf
