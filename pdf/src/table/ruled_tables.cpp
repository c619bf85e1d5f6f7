/*
 * Turns a page's painted paths into tables by way of rules, crossings and connected groups of
 * crossings. Detection extracts the ruling lines, snaps and merges them, finds where they cross,
 * and links crossings that a drawn rule joins. The links live in one parent array indexed like the
 * points, which is then flattened into components. Each component gives the x and y boundaries of
 * one grid, whose cells are built from segment indexes shared by all grids. Limits on lines,
 * tables and cells cut the work short with a warning, keeping the tables found so far.
 */
#include "pdf/src/table/ruled_tables.h"

#include "pdf/src/table/ruled_cells.h"
#include "pdf/src/table/ruled_crossings.h"
#include "pdf/src/table/ruling_lines.h"
#include "pdf/src/table/segment_index.h"
#include "pdf/src/table/union_find.h"
#include "pdf/src/text/numeric.h"

#include "core/src/checked.h"
#include "core/src/format.h"

#include <cstdint>
#include <numeric>

namespace zarn::pdf {

namespace {

constexpr std::size_t max_ruling_lines = 10000;
constexpr std::size_t max_tables = 50;
constexpr std::uint64_t max_total_cells = 50000;
// Crossings nearer than this along an axis are one grid boundary.
constexpr double boundary_gap = 3.0;

// The members of each component, components ordered by their lowest point
// number. Points are numbered left to right, bottom to top, so the order
// follows the page, not the order the rules were drawn in.
struct Components {
    std::vector<std::size_t> members;  // component by component, ascending
    std::vector<std::size_t> offsets;  // component k is members[offsets[k] .. offsets[k + 1])
};

// A counting sort by root: the first loop numbers roots as they are first met and counts their
// points, the last one places each point. With roots 0, 1, 0, 1, 0 the sizes are 3 and 2, the
// offsets 0, 3, 5 and the members 0, 2, 4, 1, 3.
Components collect_components(std::vector<std::size_t>& parent) {
    const std::size_t count = parent.size();
    constexpr std::size_t unnumbered = SIZE_MAX;
    std::vector<std::size_t> number_of_root(count, unnumbered);
    std::vector<std::size_t> component(count);
    std::vector<std::size_t> sizes;
    for (std::size_t p = 0; p < count; ++p) {
        std::size_t root = find_root(parent, p);
        if (number_of_root[root] == unnumbered) {
            number_of_root[root] = sizes.size();
            sizes.push_back(0);
        }
        component[p] = number_of_root[root];
        ++sizes[component[p]];
    }
    Components out;
    out.offsets.assign(sizes.size() + 1, 0);
    std::partial_sum(sizes.begin(), sizes.end(), out.offsets.begin() + 1);
    out.members.resize(count);
    // Write cursors, one per component, copied so that the offsets themselves stay unchanged. The
    // closing offset is left out because no component starts there.
    std::vector<std::size_t> next(out.offsets.begin(), out.offsets.end() - 1);
    for (std::size_t p = 0; p < count; ++p)
        out.members[next[component[p]]++] = p;
    return out;
}

// Sorts the values and keeps each one only when it lies more than the
// boundary gap above the last one kept.
void thin_boundaries(std::vector<double>& values) {
    sort_values(values);
    std::size_t kept = 0;
    // The comparison is with the last value kept, not the previous value, and a gap of exactly 3
    // still merges: 0, 3, 6, 7 becomes 0, 6. Writing in place works because kept never passes i.
    for (std::size_t i = 0; i < values.size(); ++i)
        if (kept == 0 || values[i] > values[kept - 1] + boundary_gap)
            values[kept++] = values[i];
    values.resize(kept);
}

std::uint64_t cell_count(const std::vector<PdfTableRow>& rows) {
    std::uint64_t count = 0;
    for (const PdfTableRow& row : rows)
        count = core::saturating_add(count, row.cells.size());
    return count;
}

// Needs at least one boundary on each axis, since front and back are read; the caller has already
// made sure of two.
PdfTable ruled_table(const RuledGrid& grid, std::vector<PdfTableRow> rows, const TableBox& page_box) {
    PdfTable table;
    table.rows = std::move(rows);
    table.column_boundaries = grid.xs;
    table.bbox = TableBox{fold_min(grid.xs.front(), grid.xs.back()), fold_min(grid.ys.front(), grid.ys.back()),
                          fold_max(grid.xs.front(), grid.xs.back()), fold_max(grid.ys.front(), grid.ys.back())};
    // Columns are the gaps between boundaries, so four boundaries give three columns whatever the
    // cells span.
    table.num_columns = grid.xs.size() - 1;
    table.kind = PdfTableKind::Ruled;
    set_continuation_flags(table, page_box);
    return table;
}

}  // namespace

std::vector<PdfTable> detect_ruled_tables(std::span<const PathItem> paths, const TableBox& page_box,
                                          PdfDiagnosticsSink& sink) {
    if (paths.empty())
        return {};
    std::vector<RulingLine> lines = extract_ruling_lines(paths);
    if (lines.empty())
        return {};
    if (lines.size() > max_ruling_lines) {
        warn_table_limit(sink, core::format("table detection: {} line segments exceeds limit of {}, truncating",
                                            lines.size(), max_ruling_lines));
        // Keeps the lines extracted first, so sides taken from fill-only rectangles, which are
        // appended last, are the first to go.
        lines.resize(max_ruling_lines);
    }
    // Must come before merging, which expects snapped lines.
    snap_ruling_lines(lines);
    auto [horizontal, vertical] = split_and_merge_lines(std::move(lines));
    if (horizontal.empty() || vertical.empty())
        return {};

    std::vector<IntersectionPoint> points = find_crossings(horizontal, vertical);
    if (points.empty())
        return {};
    std::vector<std::size_t> parent(points.size());
    // Every crossing starts as its own root, ready for the unions.
    std::iota(parent.begin(), parent.end(), std::size_t{0});
    join_crossings(points, horizontal, vertical, parent);
    Components components = collect_components(parent);

    // Built once: every grid looks its sides up among all the page's rules.
    SegmentIndex horizontal_index = build_segment_index(horizontal);
    SegmentIndex vertical_index = build_segment_index(vertical);

    std::vector<PdfTable> tables;
    std::uint64_t total_cells = 0;
    RuledGrid grid;
    for (std::size_t k = 0; k + 1 < components.offsets.size(); ++k) {
        grid.xs.clear();
        grid.ys.clear();
        for (std::size_t m = components.offsets[k]; m < components.offsets[k + 1]; ++m) {
            const IntersectionPoint& point = points[components.members[m]];
            grid.xs.push_back(point.x);
            grid.ys.push_back(point.y);
        }
        thin_boundaries(grid.xs);
        thin_boundaries(grid.ys);
        // Crossings that all lie on one rule leave a single boundary on one axis and enclose no
        // cell.
        if (grid.xs.size() < 2 || grid.ys.size() < 2)
            continue;

        // Tested only once another grid with two boundaries each way turns up, so a page with
        // exactly 50 tables and some stray crossings gives no warning.
        if (tables.size() == max_tables) {
            warn_table_limit(
                sink, core::format("table detection: {} tables per page limit reached, skipping remaining", max_tables));
            break;
        }
        // Checked before the grid's flags are allocated.
        if (grid.ys.size() - 1 > max_ruled_grid_rows || grid.xs.size() - 1 > max_ruled_grid_columns)
            continue;
        std::vector<PdfTableRow> rows = build_ruled_cells(grid, horizontal_index, vertical_index);
        if (rows.empty())
            continue;
        total_cells = core::saturating_add(total_cells, cell_count(rows));
        // The total already includes this grid, so the one that passes the limit is dropped along
        // with all later ones: 49,900 cells plus 200 ends the loop, even if a smaller grid
        // follows.
        if (total_cells > max_total_cells) {
            warn_table_limit(sink,
                             core::format("table detection: total cell count {} exceeds limit of {}, skipping "
                                          "remaining tables",
                                          total_cells, max_total_cells));
            break;
        }
        tables.push_back(ruled_table(grid, std::move(rows), page_box));
    }
    return tables;
}

}  // namespace zarn::pdf
