// Sheet loading and the page operations, one page per sheet: the sheet as
// text, as lines, as positioned spans (the grid stands in for page
// geometry) and as one table. A sheet is parsed again for every operation.
#pragma once

#include "core/src/document/document.h"
#include "core/src/document/metadata.h"
#include "core/src/document/page_records.h"
#include "core/src/document/page_table.h"
#include "core/src/result.h"
#include "xls/src/cells.h"
#include "xls/src/open.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace zarn::xls {

// Covered positions the tables of one sheet may mark; a merged range that
// would pass it, or that alone holds more than max_table_merge_cells,
// covers nothing and its anchor still spans.
inline constexpr std::uint64_t max_covered_cells = 500'000;
inline constexpr std::uint64_t max_table_merge_cells = 100'000;
// Empty cells a workbook's tables may fill in between their cells with text
// (rows with text times columns, less the cells with text), so a few
// far-right cells cannot make millions of empty ones: every cell of a table
// costs some 300 bytes in the document. The budget follows the size of the
// Workbook stream, within a floor and a ceiling. A table past it keeps only
// the columns that hold some text, and past that each row only its own
// cells.
inline constexpr std::uint64_t max_table_filler_cells = 1'000'000;
inline constexpr std::uint64_t min_table_filler_cells = 100'000;
inline constexpr std::uint64_t table_filler_cells_per_byte = 16;
// Empty rows a table keeps between two rows with text; a longer run is left
// out, and the rows' sheet numbers tell the gap.
inline constexpr std::uint64_t max_kept_empty_rows = 1'000;

// One loaded sheet with what its cell texts need of the workbook; the
// borrowed parts live as long as the document.
struct XlsSheetView {
    XlsSheetCells cells;  // empty when loading failed
    std::span<const core::NumberDisplay> xf_displays;  // by XF index
    bool date1904 = false;
};

struct XlsRow {
    std::uint16_t row = 0;
    std::vector<std::pair<std::uint16_t, std::string>> cells;  // (col, text)
};

// Parses sheet `index`. The only error is an index out of range; a sheet
// that cannot be read warns and loads empty.
core::Result<XlsSheetView> xls_load_sheet(const XlsDocument& document, std::size_t index);

// The shown text of a cell; none for an empty cell or empty text.
std::optional<std::string> xls_cell_text(const XlsSheetView& view, const XlsCell& cell);

// The texts by row, rows and columns ascending; cells of one position keep
// record order.
std::vector<XlsRow> xls_sheet_rows(const XlsSheetView& view);

core::Result<std::string> xls_sheet_text(const XlsSheetView& view);
core::Result<std::vector<core::TextLine>> xls_sheet_lines(const XlsSheetView& view);
core::Result<std::vector<core::TextSpan>> xls_sheet_spans(const XlsSheetView& view);
core::Result<std::vector<core::PageTable>> xls_sheet_tables(const XlsSheetView& view);
// The same from a view that is not kept, its texts moved rather than copied,
// with the empty cells drawn from `filler_budget` (at most
// max_table_filler_cells), which a conversion shares among its sheets so that
// many sheets cannot each fill in a million empty cells.
core::Result<std::vector<core::PageTable>> xls_sheet_tables(XlsSheetView&& view, std::uint64_t& filler_budget);

// The same table pushed onto `out` as one compact table block (nothing for
// a sheet without text), numbered as push_table_blocks numbers the tables
// above. Fails only when node identifiers run out.
core::Result<void> xls_push_sheet_table(XlsSheetView&& view, std::uint64_t& filler_budget, core::Document& out);

// The filler budget of a workbook whose Workbook stream has `stream_bytes`.
std::uint64_t xls_table_filler_budget(std::uint64_t stream_bytes);

core::DocumentMetadata xls_metadata(const XlsDocument& document);

}  // namespace zarn::xls
