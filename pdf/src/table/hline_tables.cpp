/*
 * Finds the page's table of horizontal rules. Candidate paths become ruling lines, which are
 * snapped, read for breaks and then joined. The joined rules give the row edges and the extent,
 * and the text within that extent helps to place the columns; a step that leaves too little to
 * build on ends the search with an empty result. Only a grid of at least one row and two columns,
 * within the size limits, is laid out, and its cells carry boxes but no text yet.
 */
#include "pdf/src/table/hline_tables.h"

#include "core/src/format.h"
#include "pdf/src/table/hline_columns.h"
#include "pdf/src/table/hline_from_rules.h"
#include "pdf/src/table/hline_rows.h"
#include "pdf/src/table/rule_breaks.h"
#include "pdf/src/table/ruling_lines.h"
#include "pdf/src/text/numeric.h"

#include <limits>
#include <optional>
#include <tuple>

namespace zarn::pdf {

namespace {

// Narrower than this, the rules are a mark, not a table.
constexpr double min_table_width = 5.0;

// Lays out a full grid, top row first. Both lists need at least one entry, or the counts below
// wrap round; the caller rules that out beforehand.
PdfTable grid_table(std::span<const double> edges, std::span<const double> boundaries, const HlineExtent& extent) {
    const std::size_t rows = edges.size() - 1;
    const std::size_t columns = boundaries.size() - 1;
    PdfTable table;
    table.kind = PdfTableKind::HorizontalRules;
    table.num_columns = columns;
    table.column_boundaries.assign(boundaries.begin(), boundaries.end());
    table.bbox = TableBox{fold_min(extent.left, extent.right), fold_min(extent.bottom, extent.top),
                          fold_max(extent.left, extent.right), fold_max(extent.bottom, extent.top)};
    table.rows.resize(rows);
    for (std::size_t k = 0; k < rows; ++k) {
        // The edges ascend while the rows run downwards, so they are read from the back: edges
        // 100, 120, 150 give row 0 from 120 to 150 and row 1 from 100 to 120.
        const double upper = edges[rows - k];
        const double lower = edges[rows - k - 1];
        std::vector<PdfTableCell>& cells = table.rows[k].cells;
        cells.resize(columns);
        for (std::size_t j = 0; j < columns; ++j)
            cells[j].bbox = TableBox{fold_min(boundaries[j], boundaries[j + 1]), fold_min(lower, upper),
                                     fold_max(boundaries[j], boundaries[j + 1]), fold_max(lower, upper)};
    }
    return table;
}

}  // namespace

std::vector<PdfTable> hline_table_from_rules(const HlineRules& rules, std::span<const PdfTextSpan> spans,
                                             const TableBox& page_box, PdfDiagnosticsSink& sink) {
    std::optional<HlineRows> rows = hline_rows(rules.horizontal, rules.vertical);
    if (!rows)
        return {};

    // The x-range starts inside out so that the first rule sets both ends; the row edges ascend,
    // so front is the bottom and back the top.
    HlineExtent extent{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                       rows->edges.front(), rows->edges.back()};
    for (const RulingLine& line : rules.horizontal) {
        extent.left = fold_min(extent.left, line.start);
        extent.right = fold_max(extent.right, line.end);
    }
    // A NaN width goes on: only a known narrow extent is no table.
    if (extent.right - extent.left < min_table_width)
        return {};

    const std::vector<ColumnItem> region = hline_region_items(spans, extent);
    if (region.empty())
        return {};
    const std::vector<double> boundaries = hline_column_boundaries(
        HlineColumnClues{rows->mode, extent, rules.vertical, rules.separators, spans, region});

    const std::size_t row_count = rows->edges.size() - 1;
    // An empty list has to count as no columns: 0 - 1 would wrap to a huge number and pass the
    // test for two columns.
    const std::size_t column_count = boundaries.empty() ? 0 : boundaries.size() - 1;
    if (row_count == 0 || column_count < 2)
        return {};
    // Tested before grid_table, which makes a cell for each row and column, so at most 1000 x 500
    // = 500,000 cells are laid out.
    if (row_count > HLINE_MAX_ROWS || column_count > HLINE_MAX_COLUMNS) {
        warn_table_limit(sink, core::format("h-line table detection: {}x{} exceeds limits, skipping", row_count,
                                            column_count));
        return {};
    }
    std::vector<PdfTable> tables;
    tables.push_back(grid_table(rows->edges, boundaries, extent));
    set_continuation_flags(tables.back(), page_box);
    return tables;
}

std::vector<PdfTable> detect_hline_tables(std::span<const PathItem> paths, std::span<const PdfTextSpan> spans,
                                          const TableBox& page_box, PdfDiagnosticsSink& sink) {
    if (paths.empty() || spans.empty())
        return {};
    const std::vector<PathItem> rule_paths = filter_rule_paths(paths, page_box.x1 - page_box.x0);
    std::vector<RulingLine> lines = extract_ruling_lines(rule_paths);
    if (lines.empty())
        return {};
    snap_ruling_lines(lines);
    HlineRules rules;
    // Breaks are read before joining, which closes them.
    rules.separators = rule_break_separators(lines);
    std::tie(rules.horizontal, rules.vertical) = split_and_merge_lines(std::move(lines));
    return hline_table_from_rules(rules, spans, page_box, sink);
}

// Turns the spans into items so that the search used for the detector's own columns serves here
// too. A span at 52 with width 30 gives the start 50 a right edge of 82; a start with no span near
// it keeps its own position.
std::vector<double> column_right_edges(std::span<const double> starts, std::span<const PdfTextSpan> region_spans) {
    std::vector<ColumnItem> items;
    items.reserve(region_spans.size());
    for (const PdfTextSpan& span : region_spans)
        items.push_back(ColumnItem{span.x, span.x + span.width, span.y});
    return right_edges_of_starts(starts, items);
}

}  // namespace zarn::pdf
