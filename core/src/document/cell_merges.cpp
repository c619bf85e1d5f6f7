#include "core/src/document/cell_merges.h"

#include "core/src/limits.h"

#include <algorithm>
#include <optional>

namespace zarn::core {

namespace {

// Sorts the edges and keeps each boundary once: an edge within the
// tolerance of the last one kept is that one.
void settle_edges(std::vector<std::int32_t>& edges) {
    std::sort(edges.begin(), edges.end());
    std::size_t kept = 0;
    for (std::int32_t edge : edges)
        if (kept == 0 || std::int64_t(edge) - edges[kept - 1] > column_edge_tolerance)
            edges[kept++] = edge;
    edges.resize(kept);
}

// How many boundaries lie at or before `edge`, with the tolerance.
std::size_t columns_through(std::span<const std::int32_t> columns, std::int32_t edge) {
    const std::int64_t reach = std::int64_t(edge) + column_edge_tolerance;
    return std::size_t(std::upper_bound(columns.begin(), columns.end(), reach,
                                        [](std::int64_t value, std::int32_t column) { return value < column; }) -
                       columns.begin());
}

}  // namespace

std::vector<std::int32_t> table_column_edges(std::span<const std::vector<std::int32_t>> row_edges) {
    std::vector<std::int32_t> columns;
    for (const std::vector<std::int32_t>& edges : row_edges) {
        columns.insert(columns.end(), edges.begin(), edges.end());
        // Sorting as we go keeps the list within the limit's reach.
        if (columns.size() > 2 * limits::max_table_columns) {
            settle_edges(columns);
            if (columns.size() > limits::max_table_columns)
                return {};
        }
    }
    settle_edges(columns);
    if (columns.size() > limits::max_table_columns)
        return {};
    return columns;
}

std::vector<std::uint64_t> cell_column_spans(std::span<const std::int32_t> edges,
                                             std::span<const std::int32_t> columns) {
    std::vector<std::uint64_t> spans;
    spans.reserve(edges.size());
    std::optional<std::int32_t> previous;
    for (std::int32_t edge : edges) {
        if (previous && edge <= *previous) {
            spans.push_back(1);
            continue;
        }
        const std::size_t first = previous ? columns_through(columns, *previous) : 0;
        const std::size_t last = columns_through(columns, edge);
        spans.push_back(last > first ? std::uint64_t(last - first) : 1);
        previous = edge;
    }
    return spans;
}

namespace {

// A merge open in one column: the row and cell that started it.
struct OpenMerge {
    std::uint64_t column = 0;
    std::size_t row = 0;
    std::size_t cell = 0;
};

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) { return b > UINT64_MAX - a ? UINT64_MAX : a + b; }

}  // namespace

void apply_vertical_merges(std::vector<PageTableRow>& rows, std::span<const std::vector<VerticalMerge>> marks) {
    // Every merge open after a row was started or continued by a cell of
    // that row, so the list is never longer than the row before: the work is
    // linear in the cells. Each list is sorted by column.
    std::vector<OpenMerge> open;
    std::vector<OpenMerge> next;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        next.clear();
        std::vector<PageTableCell>& cells = rows[r].cells;
        std::size_t kept = 0;
        std::uint64_t column = 0;
        auto above = open.begin();
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const VerticalMerge mark =
                r < marks.size() && c < marks[r].size() ? marks[r][c] : VerticalMerge::None;
            while (above != open.end() && above->column < column)
                ++above;
            const std::uint64_t span = cells[c].col_span;
            if (mark == VerticalMerge::Continue && above != open.end() && above->column == column) {
                PageTableCell& start = rows[above->row].cells[above->cell];
                start.row_span = saturating_add(start.row_span, 1);
                if (!cells[c].text.empty()) {
                    if (!start.text.empty())
                        start.text += '\n';
                    start.text += cells[c].text;
                }
                next.push_back(*above);
            } else {
                if (mark == VerticalMerge::Start)
                    next.push_back(OpenMerge{column, r, kept});
                if (kept != c)
                    cells[kept] = std::move(cells[c]);
                ++kept;
            }
            column = saturating_add(column, span);
        }
        cells.erase(cells.begin() + std::ptrdiff_t(kept), cells.end());
        open.swap(next);
    }
}

}  // namespace zarn::core
