// Worksheets and workbooks built by hand for the tests of the page
// operations and the document builder, without any XML.
#pragma once

#include "core/src/diagnostics.h"
#include "xlsx/src/document.h"
#include "xlsx/src/sheet.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace zarn::xlsx::test {

// A text cell; `text` must outlive the sheet (a literal does).
inline XlsxCell text_cell(std::uint32_t row, std::uint16_t col, std::string_view text) {
    XlsxCell cell;
    cell.row = row;
    cell.col = col;
    cell.text = text;
    cell.kind = XlsxValueKind::Text;
    return cell;
}

// The cells in cell order (stable, as the sheet reader sorts them) with the
// extent they give, and the merge regions.
inline XlsxWorksheet make_sheet(std::vector<XlsxCell> cells, std::vector<XlsxMergeRegion> merges = {}) {
    XlsxWorksheet sheet;
    std::stable_sort(cells.begin(), cells.end(), [](const XlsxCell& a, const XlsxCell& b) {
        return a.row != b.row ? a.row < b.row : a.col < b.col;
    });
    for (const XlsxCell& cell : cells) {
        sheet.max_row = std::max<std::uint64_t>(sheet.max_row.value_or(0), cell.row);
        sheet.max_col = std::max<std::uint64_t>(sheet.max_col.value_or(0), cell.col);
    }
    sheet.cells = std::move(cells);
    sheet.merges = std::move(merges);
    return sheet;
}

// A workbook of `count` sheets named S0, S1, ..., each already loaded and
// empty; a test puts its own sheets into the cache slots.
inline XlsxDocument make_workbook(std::size_t count) {
    XlsxDocument document;
    for (std::size_t i = 0; i < count; ++i) {
        SheetEntry entry;
        entry.name = "S" + std::to_string(i);
        entry.rel_id = "rId" + std::to_string(i + 1);
        document.sheets.push_back(entry);
        document.sheet_cache.emplace_back(XlsxWorksheet{});
    }
    document.sheet_data.resize(document.sheets.size());
    document.sheet_rels.resize(document.sheets.size());
    document.diagnostics = std::make_shared<core::DiagnosticsCollector>();
    return document;
}

}  // namespace zarn::xlsx::test
