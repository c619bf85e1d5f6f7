#include "pdf/src/table/table_merge.h"

#include "pdf/src/table/edge_set.h"
#include "pdf/src/text/numeric.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>

namespace zarn::pdf {

namespace {

// Edges closer than this are one edge.
constexpr double edge_tolerance = 3.0;
// Pieces whose facing edges lie closer than this touch.
constexpr double touch_distance = 6.0;
// The ruled detector's own grid bounds: 1,000 rows and 500 columns.
constexpr std::size_t max_row_edges = 1001;
constexpr std::size_t max_column_edges = 501;

// Top of the page first, then left to right; exact ties keep their order.
void sort_top_first(std::vector<PdfTable>& tables) {
    std::stable_sort(tables.begin(), tables.end(), [](const PdfTable& a, const PdfTable& b) {
        auto ta = total_order_key(a.bbox.y1);
        auto tb = total_order_key(b.bbox.y1);
        if (ta != tb)
            return ta > tb;
        return total_less(a.bbox.x0, b.bbox.x0);
    });
}

// Stacked pieces whose x ranges overlap, or side-by-side pieces whose y
// ranges overlap. Every comparison with a NaN is false.
bool adjacent(const TableBox& a, const TableBox& b) {
    bool vertical_touch =
        std::fabs(a.y0 - b.y1) < touch_distance || std::fabs(b.y0 - a.y1) < touch_distance;
    bool horizontal_overlap = a.x0 < b.x1 + touch_distance && b.x0 < a.x1 + touch_distance;
    bool vertical_overlap = a.y0 < b.y1 + touch_distance && b.y0 < a.y1 + touch_distance;
    bool horizontal_touch =
        std::fabs(b.x1 - a.x0) < touch_distance || std::fabs(a.x1 - b.x0) < touch_distance;
    return (vertical_touch && horizontal_overlap) || (vertical_overlap && horizontal_touch);
}

// At least half of the shorter edge list (a's on a tie) finds a partner in
// the other within the edge tolerance.
bool columns_agree(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.empty() || b.empty())
        return false;
    const std::vector<double>& shorter = b.size() < a.size() ? b : a;
    const std::vector<double>& longer = b.size() < a.size() ? a : b;
    return 2 * count_with_partner(shorter, longer, edge_tolerance) >= shorter.size();
}

// Appends row edges until more than `limit` are kept: past that the pair
// cannot merge, so the rest need not be looked at.
void collect_row_edges_up_to(const std::vector<PdfTableRow>& rows, EdgeSet& edges, std::size_t limit) {
    for (const PdfTableRow& row : rows) {
        for (const PdfTableCell& cell : row.cells) {
            if (edges.values().size() > limit)
                return;
            edges.insert(cell.bbox.y0);
            edges.insert(cell.bbox.y1);
        }
    }
}

// A full grid of 1 x 1 empty cells between the edges (both ascending), top
// row first.
PdfTable grid_table(const std::vector<double>& columns, const std::vector<double>& rows, const PdfTable& a,
                    const PdfTable& b) {
    PdfTable merged;
    merged.kind = PdfTableKind::Ruled;
    merged.column_boundaries = columns;
    merged.num_columns = columns.size() - 1;
    merged.bbox = TableBox{fold_min(columns.front(), columns.back()), fold_min(rows.front(), rows.back()),
                           fold_max(columns.front(), columns.back()), fold_max(rows.front(), rows.back())};
    merged.may_continue_from_previous = a.may_continue_from_previous || b.may_continue_from_previous;
    merged.may_continue_to_next = a.may_continue_to_next || b.may_continue_to_next;
    merged.rows.resize(rows.size() - 1);
    for (std::size_t k = 0; k + 1 < rows.size(); ++k) {
        double top = rows[rows.size() - 1 - k];
        double bottom = rows[rows.size() - 2 - k];
        std::vector<PdfTableCell>& cells = merged.rows[k].cells;
        cells.resize(columns.size() - 1);
        for (std::size_t j = 0; j + 1 < columns.size(); ++j) {
            cells[j].bbox = TableBox{fold_min(columns[j], columns[j + 1]), fold_min(bottom, top),
                                     fold_max(columns[j], columns[j + 1]), fold_max(bottom, top)};
        }
    }
    return merged;
}

// The two pieces as one table, or nothing when their columns disagree or
// the joined grid would be degenerate or too large.
std::optional<PdfTable> try_merge(const PdfTable& a, const PdfTable& b) {
    if (!adjacent(a.bbox, b.bbox) || !columns_agree(a.column_boundaries, b.column_boundaries))
        return std::nullopt;
    EdgeSet columns(edge_tolerance);
    for (const std::vector<double>* list : {&a.column_boundaries, &b.column_boundaries})
        for (double x : *list)
            columns.insert(x);
    if (columns.values().size() < 2 || columns.values().size() > max_column_edges)
        return std::nullopt;
    EdgeSet rows(edge_tolerance);
    collect_row_edges_up_to(a.rows, rows, max_row_edges);
    collect_row_edges_up_to(b.rows, rows, max_row_edges);
    if (rows.values().size() < 2 || rows.values().size() > max_row_edges)
        return std::nullopt;
    std::vector<double> column_edges = columns.take_values();
    std::vector<double> row_edges = rows.take_values();
    sort_values(column_edges);
    sort_values(row_edges);
    return grid_table(column_edges, row_edges, a, b);
}

// Merges the first mergeable pair in scan order; false when there is none.
bool merge_first_pair(std::vector<PdfTable>& tables) {
    for (std::size_t a = 0; a < tables.size(); ++a) {
        if (tables[a].kind != PdfTableKind::Ruled)
            continue;
        for (std::size_t b = a + 1; b < tables.size(); ++b) {
            if (tables[b].kind != PdfTableKind::Ruled)
                continue;
            std::optional<PdfTable> merged = try_merge(tables[a], tables[b]);
            if (!merged)
                continue;
            tables[a] = std::move(*merged);
            tables.erase(tables.begin() + std::ptrdiff_t(b));
            return true;
        }
    }
    return false;
}

}  // namespace

void merge_adjacent_tables(std::vector<PdfTable>& tables) {
    if (tables.size() < 2)
        return;
    sort_top_first(tables);
    // Every merge can make a new neighbour for the joined table, so the scan
    // starts over; the ruled detector's table limit keeps this small.
    while (merge_first_pair(tables)) {
        if (tables.size() < 2)
            return;
        sort_top_first(tables);
    }
}

void collect_row_edges(const std::vector<PdfTableRow>& rows, std::vector<double>& edges) {
    EdgeSet kept(edge_tolerance);
    // Every entry already in the list counts, near-duplicates too.
    for (double edge : edges)
        kept.add(edge);
    for (const PdfTableRow& row : rows) {
        for (const PdfTableCell& cell : row.cells) {
            for (double edge : {cell.bbox.y0, cell.bbox.y1})
                if (kept.insert(edge))
                    edges.push_back(edge);
        }
    }
}

}  // namespace zarn::pdf
