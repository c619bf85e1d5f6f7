// Sheet loading and the page operations, one page per sheet: the sheet as
// text, as lines, as positioned spans (grid coordinates stand in for page
// geometry) and as one table.
#pragma once

#include "containers/src/opc/relationship.h"
#include "core/src/document/page_records.h"
#include "core/src/document/page_table.h"
#include "core/src/result.h"
#include "xlsx/src/document.h"
#include "xlsx/src/merge.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zarn::xlsx {

// A loaded sheet with what its walks need of the workbook, valid for one
// operation. The merge index is built by the first walk that needs it.
struct XlsxSheetView {
    const XlsxWorksheet* sheet = nullptr;
    const XlsxStyles* styles = nullptr;
    std::span<const SharedString> shared_strings;
    std::span<const containers::Relationship> sheet_rels;
    std::optional<XlsxMergeIndex> merge_index;
};

// Parses sheet `index` on first use (reporting a hidden sheet through the
// sink's info) and returns its view. Fails with "sheet {} out of range (have
// {})", "no data for sheet '{}' (r:id={})" or the parse error under "parsing
// sheet '{}'".
core::Result<XlsxSheetView> xlsx_load_sheet(XlsxDocument& document, std::uint64_t index);

// The view's merge index, built on first need.
const XlsxMergeIndex& xlsx_view_merge_index(XlsxSheetView& view);

// The column and row counts of the merge region anchored at (row, col);
// 1 and 1 for any other coordinate.
struct XlsxCellSpans {
    std::uint64_t cols = 1;
    std::uint64_t rows = 1;
};
XlsxCellSpans xlsx_cell_spans(const XlsxSheetView& view, const XlsxMergeIndex& index, std::uint64_t row,
                              std::uint64_t col);

// Whether the sheet's grid (max_row + 1 by max_col + 1) is small enough for
// the walks that visit every position.
bool xlsx_sheet_is_dense(const XlsxWorksheet& sheet);

// Whether a table of `listed_rows` rows, one cell per column up to max_col,
// is walked densely: the grid is dense and the table stays within
// limits::max_dense_table_cells. Page tables and the document agree on it.
bool xlsx_table_is_dense(const XlsxWorksheet& sheet, std::uint64_t listed_rows);

std::string xlsx_sheet_text(XlsxSheetView& view);
std::vector<core::TextLine> xlsx_sheet_lines(XlsxSheetView& view);
std::vector<core::TextSpan> xlsx_sheet_spans(std::span<const XlsxCell> cells);
std::vector<core::PageTable> xlsx_sheet_tables(XlsxSheetView& view);

}  // namespace zarn::xlsx
