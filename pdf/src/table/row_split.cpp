#include "pdf/src/table/row_split.h"

#include "core/src/format.h"
#include "pdf/src/table/blank_text.h"
#include "pdf/src/table/span_buckets.h"
#include "pdf/src/text/numeric.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <utility>

namespace zarn::pdf {

namespace {

// Baselines this near one another always share a group, whatever the
// row's text size.
constexpr double least_group_tolerance = 2.0;

struct Baseline {
    double y;
    double font_size;
    bool key;  // the span lies in the row's first cell
};

// Buffers reused from row to row.
struct SplitScratch {
    std::vector<Baseline> baselines;
    std::vector<double> sizes;
    std::vector<double> boundaries;  // top first
};

struct RowRect {
    double x0, y0, x1, y1;
};

// The row's extent. Its height comes from the cells of one grid row when it
// has any: a merged cell reaching down over the rows below would bring their
// baselines in, and every row holding one would be split into pieces that
// lose the merge.
RowRect row_rect(const PdfTableRow& row) {
    bool single_rows = std::any_of(row.cells.begin(), row.cells.end(),
                                   [](const PdfTableCell& cell) { return cell.row_span == 1; });
    RowRect rect{row.cells.front().bbox.x0, 0, row.cells.front().bbox.x1, 0};
    bool first_height = true;
    for (const PdfTableCell& cell : row.cells) {
        rect.x0 = fold_min(rect.x0, cell.bbox.x0);
        rect.x1 = fold_max(rect.x1, cell.bbox.x1);
        if (single_rows && cell.row_span != 1)
            continue;
        if (first_height) {
            rect.y0 = cell.bbox.y0;
            rect.y1 = cell.bbox.y1;
            first_height = false;
            continue;
        }
        rect.y0 = fold_min(rect.y0, cell.bbox.y0);
        rect.y1 = fold_max(rect.y1, cell.bbox.y1);
    }
    return rect;
}

// Orders the baselines top first. They come from the bands bottom first,
// so mostly they only need turning round; the order of equal baselines
// changes no cut (groups sum them, the median sorts their sizes).
void top_first(std::vector<Baseline>& baselines) {
    const bool bottom_first =
        std::is_sorted(baselines.begin(), baselines.end(),
                       [](const Baseline& a, const Baseline& b) { return total_order_key(a.y) < total_order_key(b.y); });
    if (bottom_first)
        std::reverse(baselines.begin(), baselines.end());
    else
        stable_sort_descending(baselines, [](const Baseline& b) { return b.y; });
}

// Fills scratch.boundaries with the cuts of the row (its top, one halfway
// between each pair of neighbouring baseline groups, its bottom) when its
// text sits on two or more baseline groups; false when the row stays whole.
// Only spans with text after trimming and a baseline that is a number
// qualify; the order of a band's spans of one baseline changes no cut
// (baselines are sorted before grouping and sizes before the median, and
// equal baselines are the same value in any order).
bool find_row_cuts(const PdfTableRow& row, const SpanBuckets& buckets, const BaselineBands& by_baseline,
                   std::span<const PdfTextSpan> spans, SplitScratch& scratch) {
    if (row.cells.empty())
        return false;
    RowRect rect = row_rect(row);
    scratch.baselines.clear();
    std::size_t rotated = 0;
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -lowest;
    BandRange range = band_range(buckets, rect.y0, rect.y1);
    for (std::size_t b = range.first; b <= range.last && rect.y0 == rect.y0; ++b) {
        for (const BaselineSpan& entry : spans_with_baseline_within(by_baseline, b, rect.y0, rect.y1)) {
            const PdfTextSpan& span = spans[entry.index];
            double cx = span.x + 0.5 * span.width;
            if (!(cx >= rect.x0 && cx <= rect.x1) || is_blank_text(span.text))
                continue;
            if (std::fabs(span.rotation) > 45.0)
                ++rotated;
            const TableBox& key = row.cells.front().bbox;
            scratch.baselines.push_back(Baseline{span.y, span.font_size, cx >= key.x0 && cx <= key.x1});
            lowest = std::min(lowest, span.y);
            highest = std::max(highest, span.y);
        }
    }
    // Rows of mostly turned text (a rotated header) are not lines of records.
    std::size_t total = scratch.baselines.size();
    if (total > 0 && 2 * rotated > total)
        return false;
    if (total < 2)
        return false;
    // Baselines within the least tolerance of one another make one group,
    // and a row of one group stays whole: most rows are one line.
    if (highest - lowest <= least_group_tolerance)
        return false;

    top_first(scratch.baselines);
    scratch.sizes.clear();
    for (const Baseline& b : scratch.baselines)
        scratch.sizes.push_back(b.font_size);
    double median = *median_in_place(scratch.sizes);
    double tolerance = fold_max(0.6 * median, least_group_tolerance);

    // Baselines top down: a group ends where the next baseline lies more
    // than the tolerance below the group's last one. A record starts at a
    // group with text in the row's first cell; the groups below it without
    // any are further lines of its wrapped cells. Each cut lies halfway
    // between the means of the groups either side, and a row of one record
    // stays whole, however many lines its cells wrap onto.
    std::vector<double>& cuts = scratch.boundaries;
    cuts.clear();
    cuts.push_back(rect.y1);
    double sum = 0;
    std::size_t count = 0;
    bool key = false;
    double last = 0;
    double previous_mean = 0;
    bool have_previous = false;
    std::size_t records = 0;
    auto close_group = [&] {
        double mean = sum / double(count);
        if (key)
            ++records;
        if (have_previous && key && records > 1)
            cuts.push_back((previous_mean + mean) / 2);
        previous_mean = mean;
        have_previous = true;
    };
    for (const Baseline& b : scratch.baselines) {
        // A NaN difference keeps the baseline in the group.
        if (count > 0 && std::fabs(last - b.y) > tolerance) {
            close_group();
            sum = 0;
            count = 0;
            key = false;
        }
        sum += b.y;
        ++count;
        key = key || b.key;
        last = b.y;
    }
    close_group();
    if (cuts.size() < 2)
        return false;
    cuts.push_back(rect.y0);
    return true;
}

// One row per pair of neighbouring cuts, each with an empty 1 x 1 cell under
// every cell of the split row; only the top one keeps the header flag.
void append_split_rows(const PdfTableRow& row, const std::vector<double>& cuts, std::vector<PdfTableRow>& out) {
    for (std::size_t g = 0; g + 1 < cuts.size(); ++g) {
        PdfTableRow part;
        part.is_header = g == 0 && row.is_header;
        part.cells.reserve(row.cells.size());
        double y0 = fold_min(cuts[g], cuts[g + 1]);
        double y1 = fold_max(cuts[g], cuts[g + 1]);
        for (const PdfTableCell& cell : row.cells) {
            PdfTableCell piece;
            piece.bbox = TableBox{fold_min(cell.bbox.x0, cell.bbox.x1), y0, fold_max(cell.bbox.x0, cell.bbox.x1), y1};
            part.cells.push_back(std::move(piece));
        }
        out.push_back(std::move(part));
    }
}

}  // namespace

void split_rows_by_baselines(std::vector<PdfTable>& tables, std::span<const PdfTextSpan> spans,
                             PdfDiagnosticsSink& sink) {
    if (tables.empty())
        return;
    split_rows_by_baselines(tables, spans, bucket_spans_by_y(spans), sink);
}

void split_rows_by_baselines(std::vector<PdfTable>& tables, std::span<const PdfTextSpan> spans,
                             const SpanBuckets& buckets, PdfDiagnosticsSink& sink) {
    if (tables.empty())
        return;
    if (buckets.bands.empty())
        return;
    // A row's height comes from its cells: the tables' cells reach every
    // band a row asks for.
    split_rows_by_baselines(tables, spans, buckets, order_bands_by_baseline(buckets, spans, bands_reached(buckets, tables)),
                            sink);
}

void split_rows_by_baselines(std::vector<PdfTable>& tables, std::span<const PdfTextSpan> spans,
                             const SpanBuckets& buckets, const BaselineBands& by_baseline, PdfDiagnosticsSink& sink) {
    if (tables.empty() || buckets.bands.empty())
        return;
    SplitScratch scratch;
    std::uint64_t cells_left = max_split_cells;
    bool warned = false;
    for (PdfTable& table : tables) {
        std::optional<std::vector<PdfTableRow>> rebuilt;
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            bool split = find_row_cuts(table.rows[r], buckets, by_baseline, spans, scratch);
            if (split) {
                // A row of many cells over many baselines would multiply
                // into millions of cells: past the page's budget rows stay
                // whole, their text still in their cells.
                std::uint64_t cells = std::uint64_t(scratch.boundaries.size() - 1) * table.rows[r].cells.size();
                if (cells > cells_left) {
                    split = false;
                    if (!warned) {
                        warn_table_limit(sink, core::format("table detection: row splitting reached {} cells, "
                                                            "leaving the remaining rows whole",
                                                            max_split_cells));
                        warned = true;
                    }
                } else {
                    cells_left -= cells;
                }
            }
            if (split && !rebuilt) {
                rebuilt.emplace();
                for (std::size_t earlier = 0; earlier < r; ++earlier)
                    rebuilt->push_back(std::move(table.rows[earlier]));
            }
            if (!rebuilt)
                continue;
            if (split)
                append_split_rows(table.rows[r], scratch.boundaries, *rebuilt);
            else
                rebuilt->push_back(std::move(table.rows[r]));
        }
        if (rebuilt)
            table.rows = std::move(*rebuilt);
    }
}

}  // namespace zarn::pdf
