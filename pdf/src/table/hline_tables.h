// Tables ruled by horizontal lines only (the usual style of papers): rows
// between the rules, columns from short vertical rules, breaks in the rules,
// or the alignment of the text.
#pragma once

#include "pdf/src/content/interpreter/path_ops/path_records.h"
#include "pdf/src/content/interpreter/text_span.h"
#include "pdf/src/table/table_records.h"

#include <cstddef>
#include <span>
#include <vector>

namespace zarn::pdf {

inline constexpr std::size_t HLINE_MAX_ROWS = 1000;
inline constexpr std::size_t HLINE_MAX_COLUMNS = 500;

// At most one table of kind HorizontalRules; `spans` are the prepared spans,
// top to bottom.
std::vector<PdfTable> detect_hline_tables(std::span<const PathItem> paths, std::span<const PdfTextSpan> spans,
                                          const TableBox& page_box, PdfDiagnosticsSink& sink);

// The paths that may be rules: thin lines and bars that do not run across
// most of the page width (page borders and full-width dividers do not).
std::vector<PathItem> filter_rule_paths(std::span<const PathItem> paths, double page_width);

// One right edge per column start from the spans of the table's region.
std::vector<double> column_right_edges(std::span<const double> starts, std::span<const PdfTextSpan> region_spans);

}  // namespace zarn::pdf
