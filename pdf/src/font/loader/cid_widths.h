// The /W array of a CID font: runs "c [w1 w2 ...]" giving consecutive CIDs
// their widths, and ranges "c_first c_last w" giving a whole range one width.
// Hostile arrays are bounded three ways: distinct CIDs, CIDs per range, and
// the total number of widths set, which keeps overlapping ranges from
// costing billions of assignments.
#pragma once

#include "font/src/pdf_font.h"
#include "pdf/src/limits.h"
#include "pdf/src/object/object.h"
#include "pdf/src/resolve/resolver.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zarn::pdf {

// The widths of `w`, a later width of a CID replacing an earlier one. Warns
// (FontError) about malformed entries, which are skipped, about a range
// larger than limits::max_cid_range_size, which is skipped, and when the map holds
// limits::max_cid_widths CIDs before an entry or limits::max_cid_width_assignments widths
// were set, where the rest of the array is ignored.
font::CidWidthMap read_cid_widths(PdfResolver& resolver, const std::vector<PdfObject>& w);

// The same entries as (CID, width) pairs in array order, duplicates kept,
// without messages; at most `bound` pairs.
std::vector<font::CidWidth> cid_width_list(const std::vector<PdfObject>& w, std::size_t bound);

}  // namespace zarn::pdf
