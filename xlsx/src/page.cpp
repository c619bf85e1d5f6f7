/*
 * Turns a workbook's sheets into page output: plain text, lines, positioned spans and one table.
 * Loading parses a sheet once into the document's cache and hands out a view that borrows from the
 * document; the merge index is built in that view when a walk first asks for it. Text and tables
 * choose between a dense walk over grid positions and a sparse walk over stored cells, depending
 * on the sheet's extent. The row walks rely on cells sorted by row and then column, the order in
 * which the sheet reader leaves them.
 */
#include "xlsx/src/page.h"

#include "core/src/checked.h"
#include "core/src/format.h"
#include "xlsx/src/limits.h"
#include "xlsx/src/xlsx_common.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace zarn::xlsx {

namespace {

// Answers "is this row inside a merge region" for rows asked in ascending
// order, walking the index's sorted intervals once instead of searching them
// for every row.
class MergedRowCursor {
public:
    explicit MergedRowCursor(std::span<const XlsxRowInterval> intervals) : m_intervals(intervals) {}

    // Rows must not go backwards between calls, though they may skip ahead. With intervals 2-4 and
    // 8-9, asking for row 5 passes the first interval for good and answers false because 8 > 5;
    // asking for row 3 after that would also answer false.
    bool contains(std::uint64_t row) {
        while (m_next < m_intervals.size() && m_intervals[m_next].last < row)
            ++m_next;
        return m_next < m_intervals.size() && m_intervals[m_next].first <= row;
    }

private:
    std::span<const XlsxRowInterval> m_intervals;
    std::size_t m_next = 0;
};

// The first cell at or after `at` whose row is not below `row`.
std::size_t skip_to_row(std::span<const XlsxCell> cells, std::size_t at, std::uint64_t row) {
    while (at < cells.size() && cells[at].row < row)
        ++at;
    return at;
}

// The first cell after `at` with another coordinate than cells[at]: later
// cells at one coordinate are ignored by the walks that keep the first.
std::size_t skip_coordinate(std::span<const XlsxCell> cells, std::size_t at) {
    // Reads cells[at] unchecked, so the caller must have tested that `at` is inside the list.
    const XlsxCell& first = cells[at];
    ++at;
    while (at < cells.size() && cells[at].row == first.row && cells[at].col == first.col)
        ++at;
    return at;
}

// Tests that the extents are present, not that they are above zero: a sheet holding just A1 has
// both at 0 and passes. The dense walks dereference both extents and depend on this test.
bool has_cells(const XlsxWorksheet& sheet) { return !sheet.cells.empty() && sheet.max_row && sheet.max_col; }

// Every row from 0 to max_row gives a line. A row's entries run over its
// columns; trailing empty entries are dropped, so the walk stops at the row's
// last stored cell and a covered cell is an empty entry.
void dense_text(const XlsxWorksheet& sheet, const XlsxMergeIndex& index, std::string& out) {
    std::span<const XlsxCell> cells = sheet.cells;
    std::size_t at = 0;
    for (std::uint64_t row = 0; row <= *sheet.max_row; ++row) {
        if (row > 0)
            out.push_back('\n');
        at = skip_to_row(cells, at, row);
        std::size_t kept_end = out.size();
        std::uint64_t column = 0;
        while (at < cells.size() && cells[at].row == row) {
            const XlsxCell& cell = cells[at];
            // Advance before the skips below, or a skipped cell would be met again forever. The
            // first cell at a coordinate decides, even when its text is empty.
            at = skip_coordinate(cells, at);
            if (cell.col > *sheet.max_col)
                continue;
            // `column` stays put for a skipped cell, so the next text makes up the distance. With
            // text in A and D and an empty B, D gets 3 - 0 = 3 tabs.
            if (cell.text.empty() || xlsx_is_covered(index, row, cell.col))
                continue;
            out.append(cell.col - column, '\t');
            column = cell.col;
            out.append(cell.text);
            kept_end = out.size();
        }
        out.resize(kept_end);
    }
}

// Only stored cells make lines, so a sheet of huge extent costs what its
// cells cost. Tabs before a cell are capped, and tabs ending a line dropped.
void sparse_text(const XlsxWorksheet& sheet, const XlsxMergeIndex& index, std::string& out) {
    bool in_line = false;
    std::uint64_t line_row = 0;
    std::uint64_t column = 0;
    // Stops at the preceding newline, so earlier lines are untouched. Tabs that end the last
    // cell's own text go too.
    auto end_line = [&] {
        while (!out.empty() && out.back() == '\t')
            out.pop_back();
    };
    for (const XlsxCell& cell : sheet.cells) {
        if (xlsx_is_covered(index, cell.row, cell.col))
            continue;
        // `in_line` tells the first line apart from a row change, since line_row starts at 0 and
        // that is also a real row.
        if (!in_line || cell.row != line_row) {
            if (in_line) {
                end_line();
                out.push_back('\n');
            }
            in_line = true;
            line_row = cell.row;
            column = 0;
        }
        // The columns are unsigned, so the comparison keeps the subtraction from wrapping.
        std::uint64_t gap = cell.col > column ? cell.col - column : 0;
        out.append(std::min(gap, limits::max_sparse_tabs), '\t');
        // Takes the real column even when the tabs were capped, so the next gap is measured from
        // this cell and not from the tabs written.
        column = cell.col;
        out.append(cell.text);
    }
    if (in_line)
        end_line();
}

core::TextSpan cell_span(const XlsxCell& cell) {
    core::TextSpan span;
    span.text = std::string(cell.text);
    span.x = double(cell.col);
    span.y = double(cell.row);
    return span;
}

bool row_has_text(const core::PageTableRow& row) {
    return std::any_of(row.cells.begin(), row.cells.end(),
                       [](const core::PageTableCell& cell) { return !cell.text.empty(); });
}

core::PageTableCell table_cell(const XlsxSheetView& view, const XlsxMergeIndex& index, std::uint64_t row,
                               std::uint64_t col, std::string_view text) {
    core::PageTableCell cell;
    cell.text = std::string(text);
    XlsxCellSpans spans = xlsx_cell_spans(view, index, row, col);
    cell.col_span = spans.cols;
    cell.row_span = spans.rows;
    return cell;
}

// At least as many rows as the dense table walk gives cells to: the rows
// holding stored cells plus every merged row.
std::uint64_t listed_row_bound(const XlsxWorksheet& sheet, const XlsxMergeIndex& index) {
    std::uint64_t rows = 0;
    // Each step jumps to the first cell of a later row, so a row counts once however many cells it
    // stores.
    for (std::size_t at = 0; at < sheet.cells.size(); at = skip_to_row(sheet.cells, at, sheet.cells[at].row + 1))
        ++rows;
    // A row that is both stored and merged counts twice, which keeps this an upper bound. Stored
    // rows 0 to 2 with a merged interval 1-3 give 3 + 3 = 6, while four distinct rows are
    // involved. Saturation keeps a huge sum from wrapping to a small one that would pass the
    // density test.
    for (const XlsxRowInterval& interval : index.merged_rows)
        rows = core::saturating_add(rows, interval.last - interval.first + 1);
    return rows;
}

std::vector<core::PageTableRow> dense_table_rows(const XlsxSheetView& view, const XlsxMergeIndex& index) {
    const XlsxWorksheet& sheet = *view.sheet;
    std::span<const XlsxCell> cells = sheet.cells;
    std::vector<core::PageTableRow> rows;
    // The caller has already checked that the extents exist and that the grid is within the dense
    // limit, which bounds this reservation.
    rows.reserve(*sheet.max_row + 1);
    MergedRowCursor merged(index.merged_rows);
    std::size_t at = 0;
    for (std::uint64_t row = 0; row <= *sheet.max_row; ++row) {
        at = skip_to_row(cells, at, row);
        core::PageTableRow& out = rows.emplace_back();
        out.source_row = row + 1;
        bool stored = at < cells.size() && cells[at].row == row;
        // The row was added above and stays without cells, so list positions keep matching sheet
        // rows. Stored rows never consult the cursor; it catches up at the next row that does.
        if (!stored && !merged.contains(row))
            continue;
        out.cells.reserve(*sheet.max_col + 1);
        for (std::uint64_t col = 0; col <= *sheet.max_col; ++col) {
            std::string_view text;
            bool here = at < cells.size() && cells[at].row == row && cells[at].col == col;
            if (here) {
                text = cells[at].text;
                // Move past the cell before the covered test. Left on a covered cell, `at` would
                // match no later column and the rest of the row would come out blank.
                at = skip_coordinate(cells, at);
            }
            // The anchor's spans already occupy this position. With A1:B1 merged, row 0 yields A1
            // with a column span of 2 and then C1.
            if (xlsx_is_covered(index, row, col))
                continue;
            out.cells.push_back(table_cell(view, index, row, col, text));
        }
        out.is_header = row == 0 && std::any_of(out.cells.begin(), out.cells.end(), [](const core::PageTableCell& c) {
                            return !c.text.empty() || c.col_span > 1 || c.row_span > 1;
                        });
    }
    // Only trailing rows go; blank rows between filled ones remain. A sheet without visible text
    // ends up with no rows at all.
    while (!rows.empty() && !row_has_text(rows.back()))
        rows.pop_back();
    return rows;
}

std::vector<core::PageTableRow> sparse_table_rows(const XlsxSheetView& view, const XlsxMergeIndex& index) {
    // A row is started by the first uncovered cell of each sheet row.
    std::vector<core::PageTableRow> rows;
    std::uint32_t open_row = 0;
    for (const XlsxCell& cell : view.sheet->cells) {
        if (xlsx_is_covered(index, cell.row, cell.col))
            continue;
        // Rows without an uncovered cell are absent here and column gaps get no filler cells, so
        // source_row is what still ties an entry to its sheet row.
        if (rows.empty() || cell.row != open_row) {
            open_row = cell.row;
            core::PageTableRow& out = rows.emplace_back();
            out.is_header = cell.row == 0;
            out.source_row = std::uint64_t(cell.row) + 1;
        }
        rows.back().cells.push_back(table_cell(view, index, cell.row, cell.col, cell.text));
    }
    return rows;
}

}  // namespace

core::Result<XlsxSheetView> xlsx_load_sheet(XlsxDocument& document, std::uint64_t index) {
    std::size_t slots = document.sheet_cache.size();
    if (index >= slots)
        return core::Error(core::format("sheet {} out of range (have {})", index, slots));
    std::optional<XlsxWorksheet>& slot = document.sheet_cache[index];
    // The slot is filled only after a successful parse, so a failed load is tried again on the
    // next call and reports a hidden sheet again.
    if (!slot) {
        // Stands in when the sheet list is shorter than the cache; static, so the reference below
        // stays valid.
        static const SheetEntry unnamed;
        const SheetEntry& entry = index < document.sheets.size() ? document.sheets[index] : unnamed;
        core::NullDiagnostics no_sink;
        core::DiagnosticsSink& sink = document.diagnostics ? *document.diagnostics : no_sink;
        if (entry.visibility != SheetVisibility::Visible) {
            core::Warning report = xlsx_warning(
                "XlsxHiddenSheet",
                core::format("extracting {} sheet: {}", sheet_visibility_name(entry.visibility), entry.name));
            report.level = core::WarningLevel::Info;
            sink.info(std::move(report));
        }
        // A successful parse also empties sheet_data, so this test has to stay behind the cache
        // check.
        if (index >= document.sheet_data.size() || document.sheet_data[index].empty())
            return core::Error(core::format("no data for sheet '{}' (r:id={})", entry.name, entry.rel_id));
        XlsxSheetContext context;
        context.shared_string_texts = document.shared_string_texts;
        context.styles = &document.styles;
        context.date1904 = document.date1904;
        auto parsed = xlsx_read_sheet(document.sheet_data[index], context, sink);
        if (!parsed.ok())
            return std::move(parsed).error().with_context(core::format("parsing sheet '{}'", entry.name));
        slot = std::move(parsed).value();
        // A parsed sheet stays cached, so its part is not read again.
        std::vector<std::uint8_t>().swap(document.sheet_data[index]);
    }
    XlsxSheetView view;
    // Points into the document's cache: the view must not outlive the document or a replacement of
    // this slot.
    view.sheet = &*slot;
    view.styles = &document.styles;
    view.shared_strings = document.shared_strings.strings;
    if (index < document.sheet_rels.size())
        view.sheet_rels = document.sheet_rels[index];
    return view;
}

const XlsxMergeIndex& xlsx_view_merge_index(XlsxSheetView& view) {
    // Built from the sheet's merges once per view. The returned reference lives inside the view,
    // and pointing the view at another sheet would leave the old index in place.
    if (!view.merge_index)
        view.merge_index = xlsx_merge_index(view.sheet->merges);
    return *view.merge_index;
}

XlsxCellSpans xlsx_cell_spans(const XlsxSheetView& view, const XlsxMergeIndex& index, std::uint64_t row,
                              std::uint64_t col) {
    std::optional<std::size_t> region = xlsx_anchor_region(index, row, col);
    if (!region || *region >= view.sheet->merges.size())
        return {};
    const XlsxMergeRegion& merge = view.sheet->merges[*region];
    // Bounds are inclusive, hence the + 1: B2:D3 has columns 1 to 3 and rows 1 to 2, giving 3
    // columns and 2 rows.
    return {merge.last_col - merge.first_col + 1, merge.last_row - merge.first_row + 1};
}

bool xlsx_sheet_is_dense(const XlsxWorksheet& sheet) {
    if (!sheet.max_row || !sheet.max_col)
        return true;
    // Adding 1 to the largest value would wrap to 0 and make an enormous grid look tiny.
    if (*sheet.max_row == UINT64_MAX || *sheet.max_col == UINT64_MAX)
        return false;
    std::optional<std::uint64_t> positions = core::checked_mul(*sheet.max_row + 1, *sheet.max_col + 1);
    return positions && *positions <= limits::max_dense_grid;
}

bool xlsx_table_is_dense(const XlsxWorksheet& sheet, std::uint64_t listed_rows) {
    if (!xlsx_sheet_is_dense(sheet) || !sheet.max_col)
        return xlsx_sheet_is_dense(sheet);
    // Ten listed rows with max_col 4 count as 10 * 5 = 50 cells. A product that overflows yields
    // no value and selects the sparse walk.
    std::optional<std::uint64_t> cells = core::checked_mul(listed_rows, *sheet.max_col + 1);
    return cells && *cells <= limits::max_dense_table_cells;
}

std::string xlsx_sheet_text(XlsxSheetView& view) {
    std::string out;
    if (!has_cells(*view.sheet))
        return out;
    const XlsxMergeIndex& index = xlsx_view_merge_index(view);
    // Text looks at the grid size alone, while tables also limit their cell count, so one sheet
    // can have dense text and a sparse table.
    if (xlsx_sheet_is_dense(*view.sheet))
        dense_text(*view.sheet, index, out);
    else
        sparse_text(*view.sheet, index, out);
    return out;
}

std::vector<core::TextLine> xlsx_sheet_lines(XlsxSheetView& view) {
    std::vector<core::TextLine> lines;
    const XlsxMergeIndex& index = xlsx_view_merge_index(view);
    std::uint32_t line_row = 0;
    for (const XlsxCell& cell : view.sheet->cells) {
        // Rows with no visible text produce no line, so the baseline, not the position in the
        // list, gives the row.
        if (cell.text.empty() || xlsx_is_covered(index, cell.row, cell.col))
            continue;
        if (lines.empty() || cell.row != line_row) {
            line_row = cell.row;
            lines.emplace_back().baseline = double(cell.row);
        }
        lines.back().spans.push_back(cell_span(cell));
    }
    return lines;
}

// Works on bare cells without a merge index, so covered cells that hold text are included.
std::vector<core::TextSpan> xlsx_sheet_spans(std::span<const XlsxCell> cells) {
    std::vector<core::TextSpan> spans;
    for (const XlsxCell& cell : cells)
        if (!cell.text.empty())
            spans.push_back(cell_span(cell));
    return spans;
}

std::vector<core::PageTable> xlsx_sheet_tables(XlsxSheetView& view) {
    std::vector<core::PageTable> tables;
    if (!has_cells(*view.sheet))
        return tables;
    const XlsxMergeIndex& index = xlsx_view_merge_index(view);
    std::vector<core::PageTableRow> rows = xlsx_table_is_dense(*view.sheet, listed_row_bound(*view.sheet, index))
                                               ? dense_table_rows(view, index)
                                               : sparse_table_rows(view, index);
    // The dense walk trims textless rows and can return nothing, in which case the page has no
    // table.
    if (rows.empty())
        return tables;
    tables.push_back(core::page_table_from_rows(std::move(rows), std::nullopt));
    return tables;
}

}  // namespace zarn::xlsx
