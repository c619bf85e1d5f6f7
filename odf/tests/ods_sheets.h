// Sheets written by hand for the tests of what is made of them: cells as
// plain values, added to their sheet the way the reader adds them.
#pragma once

#include "odf/src/ods.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zarn::odf::testing {

struct SheetCell {
    std::string text;
    std::uint64_t column = 0;
    std::uint64_t repeat = 1;
    std::uint64_t col_span = 1;
    std::uint64_t row_span = 1;
    std::vector<OdfComment> comments = {};
    bool operator==(const SheetCell&) const = default;
};

// Appends a row of `cells`, copied `repeat` times, its first copy at sheet
// row `first_row`.
inline void add_row(OdsSheet& sheet, std::vector<SheetCell> cells, std::uint64_t repeat = 1,
                    std::uint64_t first_row = 0) {
    OdsRow row;
    row.repeat = repeat;
    row.first_row = first_row;
    for (SheetCell& cell : cells)
        ods_add_cell(sheet, row, OdsCellContent{cell.text, cell.col_span, cell.row_span, std::move(cell.comments)},
                     cell.column, cell.repeat);
    sheet.rows.push_back(std::move(row));
}

// A sheet of one row of `cells`, and a name.
inline OdsSheet one_row_sheet(std::vector<SheetCell> cells, std::uint64_t repeat = 1, std::string name = {}) {
    OdsSheet sheet;
    sheet.name = std::move(name);
    add_row(sheet, std::move(cells), repeat);
    return sheet;
}

}  // namespace zarn::odf::testing
