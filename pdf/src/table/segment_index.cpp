#include "pdf/src/table/segment_index.h"

namespace zarn::pdf {

// Stand-in until the real one lands.
SegmentIndex build_segment_index(std::span<const RulingLine>) { return {}; }

// Stand-in until the real one lands.
bool segment_overlaps(const SegmentIndex&, double, double, double) { return false; }

// Stand-in until the real one lands.
bool segment_crosses_midpoint(const SegmentIndex&, double, double, double) { return false; }

}  // namespace zarn::pdf
