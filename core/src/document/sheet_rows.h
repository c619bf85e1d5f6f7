// The rows of a table taken from a sheet: each row knows the sheet row it
// comes from, empty rows between filled ones are kept up to a reader's
// bound, and a row span counts only the rows of the table it reaches.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>

namespace zarn::core {

// The empty rows to keep between the rows `previous` and `next` of a sheet
// (any numbering, next > previous): all of them when there are at most
// `max_run`, none when there are more, where the row numbers tell the gap.
inline std::uint64_t kept_empty_rows(std::uint64_t previous, std::uint64_t next, std::uint64_t max_run) {
    if (next <= previous)
        return 0;
    const std::uint64_t run = next - previous - 1;
    return run <= max_run ? run : 0;
}

// Cuts each row span to the rows of the table it reaches. A cell of sheet
// row r spanning n rows covers the sheet rows r to r + n - 1; a table that
// left some of them out (a long empty run, the rows past the last filled
// one) must not let the span reach the rows that follow. Every row has a
// `source_row`, ascending (a row without one keeps its spans, and the rows
// after it are not counted). One binary search per spanning cell.
template <class Row>
void fit_row_spans(std::span<Row> rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].source_row)
            continue;
        const std::uint64_t first = *rows[i].source_row;
        for (auto& cell : rows[i].cells) {
            if (cell.row_span <= 1)
                continue;
            const std::uint64_t last =
                cell.row_span - 1 > UINT64_MAX - first ? UINT64_MAX : first + (cell.row_span - 1);
            // The first row below past the span's last sheet row.
            auto past = std::upper_bound(rows.begin() + static_cast<std::ptrdiff_t>(i) + 1, rows.end(), last,
                                         [](std::uint64_t value, const Row& row) {
                                             return !row.source_row || value < *row.source_row;
                                         });
            cell.row_span = static_cast<std::uint64_t>(past - (rows.begin() + static_cast<std::ptrdiff_t>(i)));
        }
    }
}

}  // namespace zarn::core
