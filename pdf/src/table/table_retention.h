// Which candidate tables are real enough to report: measures of how full a
// table is and how much of its box its text covers, and the thresholds per
// detector kind.
#pragma once

#include "pdf/src/table/table_records.h"

#include <cstdint>

namespace zarn::pdf {

struct TableQualityStats {
    double fill_ratio = 0;            // non-empty cells / cells
    double multi_cell_row_ratio = 0;  // rows with two or more non-empty cells / rows
    std::uint64_t non_header_rows = 0;
    double text_coverage = 0;  // estimated text area / table area, at most 1
    std::uint64_t non_empty_cells = 0;
};

TableQualityStats table_quality_stats(const PdfTable& table);

// `sum` plus the estimated area the cell's text covers.
double accumulate_cell_text_area(double sum, const PdfTableCell& cell);

// True when the table stays: its box reaches `min_table_area` and its cells
// pass the thresholds of its kind.
bool keep_table(double min_table_area, const PdfTable& table);

}  // namespace zarn::pdf
