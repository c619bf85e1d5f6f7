// The tables of one page: the ruled, horizontal-rule and text-alignment
// detectors run over the page's path items and spans, their candidates are
// folded into one list, rows are split at baselines, cells filled with text,
// empty rows and columns dropped, weak candidates discarded and bold first
// rows marked as headers. Reports nothing itself: the detectors warn through
// `sink` when they reach their limits.
#pragma once

#include "pdf/src/content/interpreter/path_ops/path_records.h"
#include "pdf/src/content/interpreter/text_span.h"
#include "pdf/src/table/table_records.h"

#include <span>
#include <vector>

namespace zarn::pdf {

// `spans` in content order; `page_box` the page's box.
std::vector<PdfTable> extract_tables(std::span<const PathItem> paths, std::span<const PdfTextSpan> spans,
                                     const TableBox& page_box, PdfDiagnosticsSink& sink);

}  // namespace zarn::pdf
