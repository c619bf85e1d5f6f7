// A detected row whose text sits on distinct baselines (a ruled table with
// one rule around several lines of records) becomes one row per baseline
// group, cut halfway between the groups.
#pragma once

#include "pdf/src/content/interpreter/text_span.h"
#include "pdf/src/table/table_records.h"

#include <span>
#include <vector>

namespace zarn::pdf {

// `spans` are the prepared spans.
void split_rows_by_baselines(std::vector<PdfTable>& tables, std::span<const PdfTextSpan> spans);

}  // namespace zarn::pdf
