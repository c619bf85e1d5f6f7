#include "pdf/src/table/extract_tables.h"

#include "pdf/src/table/candidate_fold.h"
#include "pdf/src/table/column_gutters.h"
#include "pdf/src/table/cell_text.h"
#include "pdf/src/table/empty_cells.h"
#include "pdf/src/table/header_row.h"
#include "pdf/src/table/hline_tables.h"
#include "pdf/src/table/line_growth.h"
#include "pdf/src/table/row_split.h"
#include "pdf/src/table/ruled_tables.h"
#include "pdf/src/table/table_merge.h"
#include "pdf/src/table/table_retention.h"
#include "pdf/src/table/table_evidence.h"
#include "pdf/src/table/table_spans.h"
#include "pdf/src/table/text_tables.h"
#include "pdf/src/table/upright_frame.h"
#include "pdf/src/table/wrapped_rows.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace zarn::pdf {

namespace {

// A table must cover this share of the page to be kept.
constexpr double min_table_area_share = 0.005;

// Every table's shown spans: the ordinals of the page spans joined into the
// prepared spans its cells took, ascending.
void set_shown_spans(std::vector<PdfTable>& tables, std::span<const PdfTextSpan> spans,
                     std::span<const std::uint32_t> holders, std::size_t prepared_count,
                     const std::vector<std::vector<TakenSpan>>& taken) {
    // The page spans each prepared span joins, grouped by prepared span.
    std::vector<std::uint32_t> first(prepared_count + 1, 0);
    for (std::uint32_t holder : holders)
        ++first[holder + 1];
    for (std::size_t p = 1; p < first.size(); ++p)
        first[p] += first[p - 1];
    std::vector<std::uint32_t> pieces(spans.size());
    std::vector<std::uint32_t> next(first.begin(), first.end() - 1);
    for (std::size_t i = 0; i < spans.size(); ++i)
        pieces[next[holders[i]]++] = std::uint32_t(i);

    for (std::size_t t = 0; t < tables.size(); ++t) {
        std::vector<std::uint32_t>& shown = tables[t].shown_spans;
        shown.clear();
        for (const TakenSpan& took : taken[t])
            for (std::uint32_t k = first[took.span]; k < first[took.span + 1]; ++k)
                shown.push_back(spans[pieces[k]].ordinal);
        std::sort(shown.begin(), shown.end());
        shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
    }
}

// Widens the tables that took part of a line over the rest of it; the
// cells of those that grew take their spans anew.
void grow_over_lines(std::vector<PdfTable>& tables, std::vector<std::vector<TakenSpan>>& taken,
                     const PreparedLines& lines, std::span<const PdfTextSpan> prepared, const CellSpanIndex& index) {
    for (std::size_t t = 0; t < tables.size(); ++t)
        if (grow_over_lines(tables[t], taken[t], lines, prepared))
            taken[t] = claim_cell_spans(tables[t], prepared, index);
}

// The detection proper, on a page whose text is upright.
std::vector<PdfTable> extract_upright_tables(std::span<const PathItem> paths, std::span<const PdfTextSpan> spans,
                                             const TableBox& page_box, PdfDiagnosticsSink& sink,
                                             std::span<const std::uint32_t> span_lines) {
    // The detectors, row splitting and cell filling read the spans with the
    // pieces of each word joined, in reading order: the page's own spans
    // when they are so already.
    const TableSpans prepared_spans = table_spans(spans);
    const std::span<const PdfTextSpan> prepared = prepared_spans.of(spans);

    std::vector<PdfTable> tables = detect_ruled_tables(paths, page_box, sink);
    merge_adjacent_tables(tables);

    // Both other detectors always run: a candidate may replace a ruled table
    // that reads the same grid more coarsely.
    std::vector<PdfTable> hline = detect_hline_tables(paths, prepared, page_box, sink);
    std::vector<PdfTable> text = detect_text_tables(prepared, page_box, sink);
    add_candidate_tables(tables, std::move(hline));
    add_candidate_tables(tables, std::move(text));
    // Candidates that cannot pass the checks below go before their cells
    // are filled: a grid of one column (a framed box) gains none, a table of
    // text rows never gains rows, and a ruled table never grows.
    const double min_table_area =
        (page_box.x1 - page_box.x0) * (page_box.y1 - page_box.y0) * min_table_area_share;
    std::erase_if(tables, [&](const PdfTable& table) {
        return table.num_columns < 2 || (table.kind == PdfTableKind::TextAlignment && table.rows.size() < 3) ||
               (table.kind == PdfTableKind::Ruled &&
                (table.bbox.x1 - table.bbox.x0) * (table.bbox.y1 - table.bbox.y0) < min_table_area);
    });

    // Columns found without vertical rules stand where the text parts. Where
    // the text parts nowhere the candidate is one column, which no later
    // step widens: it goes before its cells are filled.
    for (PdfTable& table : tables)
        fit_columns_to_gutters(table, prepared);
    std::erase_if(tables, [](const PdfTable& table) { return table.num_columns < 2; });

    // The foot of the first band of each table of horizontal rules, before
    // its bands are split into rows: the header is the one row above it.
    std::vector<double> first_band_bottom(tables.size(), std::numeric_limits<double>::quiet_NaN());
    for (std::size_t i = 0; i < tables.size(); ++i)
        if (tables[i].kind == PdfTableKind::HorizontalRules && tables[i].rows.size() >= 2 &&
            !tables[i].rows.front().cells.empty())
            first_band_bottom[i] = tables[i].rows.front().cells.front().bbox.y0;

    std::vector<std::vector<TakenSpan>> taken(tables.size());
    if (!prepared.empty() && !tables.empty()) {
        // Row splitting and every fill find spans through one index, whose
        // bands are ordered by baseline only as far as the tables reach;
        // split rows reach no further (the cuts keep within the rows).
        const CellSpanIndex index = index_cell_spans(prepared, bucket_spans_by_y(prepared), tables);
        split_rows_by_baselines(tables, prepared, index.buckets, index.by_baseline, sink);
        // A ruled table keeps the text its cells take: one without two
        // rows of two cells with text could not pass the judgement below,
        // and goes before its cells are filled.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < tables.size(); ++i) {
            if (tables[i].kind == PdfTableKind::Ruled && !may_fill_two_rows_of_two(tables[i], prepared, index))
                continue;
            if (kept != i) {
                tables[kept] = std::move(tables[i]);
                first_band_bottom[kept] = first_band_bottom[i];
            }
            ++kept;
        }
        tables.resize(kept);
        first_band_bottom.resize(kept);
        taken.resize(kept);
        // A table's extent is settled from the spans its cells take, and
        // its cells' text put together once, from the spans they take in the
        // end.
        for (std::size_t i = 0; i < tables.size(); ++i)
            taken[i] = claim_cell_spans(tables[i], prepared, index);
        // Ruled tables never grow: a page of them only needs no lines.
        const bool may_grow = std::any_of(tables.begin(), tables.end(), [](const PdfTable& table) {
            return table.kind != PdfTableKind::Ruled;
        });
        if (may_grow && span_lines.size() == spans.size())
            grow_over_lines(tables, taken, prepared_lines(span_lines, prepared_spans.holder, prepared.size()), prepared,
                            index);
        for (std::size_t i = 0; i < tables.size(); ++i)
            assemble_cell_texts(tables[i], taken[i], prepared);
    }
    for (std::size_t i = 0; i < tables.size(); ++i) {
        PdfTable& table = tables[i];
        if (table.kind == PdfTableKind::TextAlignment)
            join_wrapped_rows(table);
        drop_empty_rows(table);
        drop_empty_columns(table);
        if (!std::isnan(first_band_bottom[i]))
            mark_rule_header_row(table, first_band_bottom[i]);
    }

    // Weak candidates go, and those whose text shows them to be something
    // else lined up in columns (the page's columns, a list, code...).
    // The spans they show are gathered for those that stay only.
    std::size_t kept = 0;
    for (std::size_t t = 0; t < tables.size(); ++t) {
        if (!keep_table(min_table_area, tables[t]) ||
            judge_page_table(tables[t], taken[t], prepared, page_box) != TableVerdict::Table)
            continue;
        if (kept != t) {
            tables[kept] = std::move(tables[t]);
            taken[kept] = std::move(taken[t]);
        }
        ++kept;
    }
    tables.resize(kept);
    taken.resize(kept);
    if (!prepared.empty() && !tables.empty())
        set_shown_spans(tables, spans, prepared_spans.holder, prepared.size(), taken);

    // Joined pieces could mix fonts, so boldness is read from the spans as
    // they were drawn.
    if (!spans.empty())
        mark_header_row(tables, spans);
    return tables;
}

}  // namespace

std::vector<PdfTable> extract_tables(std::span<const PathItem> paths, std::span<const PdfTextSpan> spans,
                                     const TableBox& page_box, PdfDiagnosticsSink& sink,
                                     std::span<const std::uint32_t> span_lines) {
    const double turn = dominant_quarter_turn(spans);
    if (turn == 0)
        return extract_upright_tables(paths, spans, page_box, sink, span_lines);
    // A page of turned text is read where its text stands upright; the
    // tables' boxes go back to page space.
    const TurnedFrame frame = TurnedFrame::for_angle(turn);
    const std::vector<PdfTextSpan> upright = turned_spans(spans, frame, turn);
    std::vector<PdfTable> tables = extract_upright_tables(turned_paths(paths, frame), upright,
                                                          turned_box(page_box, frame), sink, span_lines);
    turn_tables_back(tables, frame);
    return tables;
}

}  // namespace zarn::pdf
