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

#include <cstdint>
#include <span>
#include <vector>

namespace zarn::pdf {

// `spans` in content order or line by line; `page_box` the page's box. A
// page whose text mostly runs at a quarter turn is looked at in the frame
// that sets it upright, and its tables' boxes turned back to page space.
// With `span_lines`, the reading-order line of every span: a borderless
// table then widens its outer columns to take the whole of a line it took
// part of, where the rest lies beside it on one of its rows.
std::vector<PdfTable> extract_tables(std::span<const PathItem> paths, std::span<const PdfTextSpan> spans,
                                     const TableBox& page_box, PdfDiagnosticsSink& sink,
                                     std::span<const std::uint32_t> span_lines = {});

}  // namespace zarn::pdf
