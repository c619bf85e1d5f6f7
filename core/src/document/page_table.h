// PageTable: a table as a reader sees it on a page, with plain cell texts,
// before it becomes a table block. Backends also return it from their
// page_tables operation.
#pragma once

#include "core/src/values.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zarn::core {

struct PageTableCell {
    std::optional<BoundingBox> bbox;
    std::string text;
    std::uint64_t col_span = 1;
    std::uint64_t row_span = 1;
    bool operator==(const PageTableCell&) const = default;
};

struct PageTableRow {
    std::vector<PageTableCell> cells;
    bool is_header = false;
    std::optional<std::uint64_t> source_row = std::nullopt;  // 1-based sheet row, as TableRow
    bool operator==(const PageTableRow&) const = default;
};

struct PageTable {
    std::optional<BoundingBox> bbox;
    std::vector<PageTableRow> rows;
    std::uint64_t num_columns = 0;       // widest row, counted in column spans
    std::uint64_t header_row_count = 0;  // leading header rows
    bool may_continue_from_previous = false;
    bool may_continue_to_next = false;
    bool operator==(const PageTable&) const = default;
};

// A PageTable from rows and an optional box, with num_columns and
// header_row_count computed as new_table does and both continuation flags off.
PageTable page_table_from_rows(std::vector<PageTableRow> rows, std::optional<BoundingBox> bbox);

}  // namespace zarn::core
