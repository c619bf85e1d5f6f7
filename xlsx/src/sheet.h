// A parsed worksheet: its cells with display text and typed value, merge
// regions, hyperlinks and column widths, read in one forward pass.
#pragma once

#include "core/src/diagnostics.h"
#include "core/src/result.h"
#include "xlsx/src/limits.h"
#include "xlsx/src/merge.h"
#include "xlsx/src/styles.h"
#include "core/src/text_store.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::xlsx {

// The type of a cell's value. A Text or CellError value is the cell's text;
// a Number value is `number`; a Bool value is `number` 1 or 0.
enum class XlsxValueKind : std::uint8_t { Text, Number, Bool, CellError, Empty };

inline constexpr std::uint32_t no_xlsx_index = UINT32_MAX;

// One stored cell, kept small: a sheet may hold millions.
struct XlsxCell {
    // The display text every text-producing consumer uses: a view of the
    // workbook's shared-string texts or of the sheet's own store.
    std::string_view text;
    double number = 0;
    // The shared-string index when t is "s" and v is an unsigned number,
    // in range or not (a number past 32 bits, past every table, is kept as
    // no_xlsx_index - 1); no_xlsx_index otherwise.
    std::uint32_t sst_index = no_xlsx_index;
    // The cell format index (the s attribute); no_xlsx_index when absent,
    // not a number or past 32 bits.
    std::uint32_t style = no_xlsx_index;
    std::uint32_t row = 0;
    std::uint16_t col = 0;
    XlsxValueKind kind = XlsxValueKind::Empty;

    std::optional<std::uint32_t> style_index() const {
        return style == no_xlsx_index ? std::nullopt : std::optional<std::uint32_t>(style);
    }
    bool operator==(const XlsxCell&) const = default;
};

struct XlsxHyperlink {
    std::string rel_id;
    std::uint64_t row = 0;
    std::uint64_t col = 0;
    bool operator==(const XlsxHyperlink&) const = default;
};

struct XlsxColSpec {
    std::uint64_t first_col = 0;
    std::uint64_t last_col = 0;
    double width = 0;  // the width attribute times 7.5
    bool operator==(const XlsxColSpec&) const = default;
};

struct XlsxWorksheet {
    std::optional<std::uint64_t> max_row;  // absent without cells
    std::optional<std::uint64_t> max_col;
    std::vector<XlsxCell> cells;  // by row, then column; a repeated coordinate keeps document order
    std::vector<XlsxMergeRegion> merges;
    std::vector<XlsxHyperlink> hyperlinks;
    std::vector<XlsxColSpec> cols;
    core::TextStore texts;  // the texts of cells that are not shared strings
};

// What the worksheet reader needs of the workbook.
struct XlsxSheetContext {
    std::span<const std::string_view> shared_string_texts;
    const XlsxStyles* styles = nullptr;
    bool date1904 = false;
};

// The stored-cell cap of one sheet; a test lowers it to reach the limit
// with a small part.
struct XlsxSheetLimits {
    std::size_t max_cells = limits::max_sheet_cells;
};

// Reads one worksheet part; every fault of its content is a warning to
// `sink`. Fails only when the XML cannot be read ("creating XML reader for
// sheet", "reading sheet XML").
core::Result<XlsxWorksheet> xlsx_read_sheet(std::span<const std::uint8_t> bytes, const XlsxSheetContext& context,
                                            core::DiagnosticsSink& sink, const XlsxSheetLimits& caps = {});

}  // namespace zarn::xlsx
