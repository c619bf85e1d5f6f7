#include "pdf/src/text/xy_cut.h"

#include "pdf/src/text/column_gaps.h"
#include "pdf/src/text/numeric.h"
#include "pdf/src/text/text_measure.h"

#include <cmath>
#include <optional>
#include <utility>

namespace zarn::pdf {

namespace {

constexpr double row_tolerance = 2.0;
constexpr std::size_t max_rows = 10'000;
// A blank band between rows must reach this multiple of the median font
// size (or the fixed height when no span has a usable size).
constexpr double row_gap_font_sizes = 1.5;
constexpr double row_gap_without_sizes = 18.0;
// Both rows of a horizontal cut span at least this share of the group.
constexpr double min_row_width_share = 0.5;
// Fewer words per row than this make a side of a vertical cut sparse.
constexpr double min_words_per_row = 4.0;

std::vector<SpanPartition> one_partition(std::vector<PdfTextSpan> spans) {
    std::vector<SpanPartition> partitions;
    partitions.push_back(std::move(spans));
    return partitions;
}

double right_edge(const PdfTextSpan& span) { return span.x + fold_max(span.width, 0.0); }

double score(const std::optional<ColumnGap>& gap) { return gap ? gap->width * gap->row_fraction : 0.0; }

struct HorizontalCut {
    double position;
    double score;
};

// The best blank band between two neighbouring rows that both span half the
// group's width, scored by its height times the narrower row's share.
std::optional<HorizontalCut> find_horizontal_cut(std::span<const PdfTextSpan> spans) {
    double left = NAN;
    double bottom = NAN;
    double right = NAN;
    double top = NAN;
    for (const auto& span : spans) {
        left = fold_min(left, span.x);
        bottom = fold_min(bottom, span.y);
        right = fold_max(right, right_edge(span));
        top = fold_max(top, span.y);
    }
    double width = right - left;
    double height = top - bottom;
    if (!(width > 0 && std::isfinite(width) && height > 0 && std::isfinite(height)))
        return std::nullopt;

    struct Row {
        double y;
        double left = NAN;
        double right = NAN;
    };
    std::vector<Row> rows;
    BaselineGroups grouping(row_tolerance, max_rows);
    for (const auto& span : spans) {
        auto row = grouping.find_or_open(span.y);
        if (!row)
            continue;
        if (*row == rows.size())
            rows.push_back(Row{span.y});
        rows[*row].left = fold_min(rows[*row].left, span.x);
        rows[*row].right = fold_max(rows[*row].right, right_edge(span));
    }
    if (rows.size() < 2)
        return std::nullopt;
    stable_sort_ascending(rows, [](const Row& row) { return row.y; });

    std::vector<double> sizes;
    sizes.reserve(spans.size());
    for (const auto& span : spans)
        if (span.font_size > 0 && std::isfinite(span.font_size))
            sizes.push_back(span.font_size);
    auto median_size = median_in_place(sizes);
    double threshold = median_size ? row_gap_font_sizes * *median_size : row_gap_without_sizes;

    std::optional<HorizontalCut> best;
    double best_score = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const Row& lower = rows[i - 1];
        const Row& upper = rows[i];
        double gap = upper.y - lower.y;
        if (gap < threshold)
            continue;
        double ratio = fold_min(lower.right - lower.left, upper.right - upper.left) / width;
        if (ratio < min_row_width_share)
            continue;
        double cut_score = gap * ratio;
        if (cut_score > best_score) {
            best_score = cut_score;
            best = HorizontalCut{(lower.y + upper.y) / 2, cut_score};
        }
    }
    return best;
}

std::vector<SpanPartition> cut_sides(std::vector<PdfTextSpan> first, std::vector<PdfTextSpan> second,
                                     std::uint32_t depth, const PageDiagnostics* diagnostics) {
    if (first.empty() && second.empty())
        return one_partition({});
    std::vector<SpanPartition> partitions;
    if (!first.empty())
        partitions = xy_cut(std::move(first), depth + 1, diagnostics);
    if (!second.empty()) {
        auto more = xy_cut(std::move(second), depth + 1, diagnostics);
        partitions.insert(partitions.end(), std::make_move_iterator(more.begin()),
                          std::make_move_iterator(more.end()));
    }
    return partitions;
}

}  // namespace

std::vector<SpanPartition> xy_cut(std::vector<PdfTextSpan> spans, std::uint32_t depth,
                                  const PageDiagnostics* diagnostics) {
    if (depth > max_xy_cut_depth || spans.size() < 2)
        return one_partition(std::move(spans));

    // The page level looks only for columns: a blank band across a single
    // column is a paragraph break, not a reason to split the page.
    if (depth == 0) {
        if (auto gap = find_column_gap(spans))
            return split_blocks_at_x(std::move(spans), gap->center, depth, diagnostics);
        if (auto grid = find_column_gap_statistical(spans, diagnostics))
            return split_blocks_at_x(std::move(spans), grid->center, depth, diagnostics);
        return one_partition(std::move(spans));
    }

    auto gap = find_column_gap(spans);
    std::optional<ColumnGap> grid;
    if (!gap)
        grid = find_column_gap_statistical(spans, diagnostics);
    double gap_score = score(gap);
    double grid_score = score(grid);
    double vertical = std::max(gap_score, grid_score);
    auto horizontal_cut = find_horizontal_cut(spans);
    double horizontal = horizontal_cut ? horizontal_cut->score : 0.0;

    if (!(horizontal > 0) && !(vertical > 0))
        return one_partition(std::move(spans));
    if (vertical >= horizontal) {
        const auto& chosen = gap_score >= grid_score ? gap : grid;
        if (!chosen)
            return one_partition(std::move(spans));
        return split_blocks_at_x(std::move(spans), chosen->center, depth, diagnostics);
    }
    return split_blocks_at_y(std::move(spans), horizontal_cut->position, depth, diagnostics);
}

std::vector<SpanPartition> split_blocks_at_x(std::vector<PdfTextSpan> spans, double cut, std::uint32_t depth,
                                             const PageDiagnostics* diagnostics) {
    std::vector<PdfTextSpan> left;
    std::vector<PdfTextSpan> right;
    for (auto& span : spans) {
        if (cut > span.x + fold_max(span.width, 0.0) * 0.5)
            left.push_back(std::move(span));
        else
            right.push_back(std::move(span));
    }
    // A side of page numbers or bullets stays with its text.
    if (is_sparse_partition(left) || is_sparse_partition(right)) {
        left.insert(left.end(), std::make_move_iterator(right.begin()), std::make_move_iterator(right.end()));
        return one_partition(std::move(left));
    }
    return cut_sides(std::move(left), std::move(right), depth, diagnostics);
}

std::vector<SpanPartition> split_blocks_at_y(std::vector<PdfTextSpan> spans, double cut, std::uint32_t depth,
                                             const PageDiagnostics* diagnostics) {
    std::vector<PdfTextSpan> upper;
    std::vector<PdfTextSpan> lower;
    for (auto& span : spans) {
        if (span.y >= cut)
            upper.push_back(std::move(span));
        else
            lower.push_back(std::move(span));
    }
    return cut_sides(std::move(upper), std::move(lower), depth, diagnostics);
}

bool is_sparse_partition(std::span<const PdfTextSpan> spans) {
    if (spans.empty())
        return false;
    BaselineGroups rows(row_tolerance, max_rows);
    std::size_t words = 0;
    for (const auto& span : spans)
        if (rows.find_or_open(span.y))
            words += count_words(span.text);
    return double(words) / double(rows.size()) < min_words_per_row;
}

}  // namespace zarn::pdf
