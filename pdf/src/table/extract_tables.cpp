#include "pdf/src/table/extract_tables.h"

#include "pdf/src/table/candidate_fold.h"
#include "pdf/src/table/cell_text.h"
#include "pdf/src/table/empty_cells.h"
#include "pdf/src/table/header_row.h"
#include "pdf/src/table/hline_tables.h"
#include "pdf/src/table/row_split.h"
#include "pdf/src/table/ruled_tables.h"
#include "pdf/src/table/table_merge.h"
#include "pdf/src/table/table_retention.h"
#include "pdf/src/table/table_spans.h"
#include "pdf/src/table/text_tables.h"

#include <algorithm>
#include <utility>

namespace zarn::pdf {

namespace {

// A table must cover this share of the page to be kept.
constexpr double min_table_area_share = 0.005;

}  // namespace

std::vector<PdfTable> extract_tables(std::span<const PathItem> paths, std::span<const PdfTextSpan> spans,
                                     const TableBox& page_box, PdfDiagnosticsSink& sink) {
    // The detectors, row splitting and cell filling read the spans with the
    // pieces of each word joined.
    const std::vector<PdfTextSpan> prepared = prepare_table_spans(spans);

    std::vector<PdfTable> tables = detect_ruled_tables(paths, page_box, sink);
    merge_adjacent_tables(tables);

    // Both other detectors always run: a candidate may replace a ruled table
    // that reads the same grid more coarsely.
    std::vector<PdfTable> hline = detect_hline_tables(paths, prepared, page_box, sink);
    std::vector<PdfTable> text = detect_text_tables(prepared, page_box, sink);
    add_candidate_tables(tables, std::move(hline));
    add_candidate_tables(tables, std::move(text));

    if (!prepared.empty()) {
        split_rows_by_baselines(tables, prepared, sink);
        fill_cell_text(tables, prepared);
    }
    for (PdfTable& table : tables) {
        drop_empty_rows(table);
        drop_empty_columns(table);
    }

    const double min_table_area =
        (page_box.x1 - page_box.x0) * (page_box.y1 - page_box.y0) * min_table_area_share;
    std::erase_if(tables, [&](const PdfTable& table) { return !keep_table(min_table_area, table); });

    // Joined pieces could mix fonts, so boldness is read from the spans as
    // they were drawn.
    if (!spans.empty())
        mark_header_row(tables, spans);
    return tables;
}

}  // namespace zarn::pdf
