/*
 * Divides a page's spans into blocks in reading order by cutting at blank bands again and again.
 * cut_group looks for a cut, the split functions divide the group and hand each side back to it
 * one level deeper, and groups that are not cut further are appended to one shared list of leaves.
 * Left goes before right and upper before lower, so the list is already in reading order. The
 * entry points that return blocks build the geometry first and touch the spans only when the
 * leaves are known.
 */
#include "pdf/src/text/xy_cut.h"

#include "pdf/src/limits.h"
#include "pdf/src/text/column_gaps.h"
#include "pdf/src/text/numeric.h"
#include "pdf/src/text/span_geometry.h"

#include <cmath>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace zarn::pdf {

namespace {

constexpr double row_tolerance = 2.0;
// A blank band between rows must reach this multiple of the median font
// size (or the fixed height when no span has a usable size).
constexpr double row_gap_font_sizes = 1.5;
constexpr double row_gap_without_sizes = 18.0;
// Both rows of a horizontal cut span at least this share of the group.
constexpr double min_row_width_share = 0.5;
// Fewer words per row than this make a side of a vertical cut sparse.
constexpr double min_words_per_row = 4.0;

// The recursion works on the spans' geometry: groups of small records are
// split and searched, and each span moves once, into its partition, when
// the leaves are known.
using Group = std::vector<SpanGeometry>;

double right_edge(const SpanGeometry& span) { return span.x + fold_max(span.width, 0.0); }

double score(const std::optional<ColumnGap>& gap) { return gap ? gap->width * gap->row_fraction : 0.0; }

struct HorizontalCut {
    double position;
    double score;
};

// The best blank band between two neighbouring rows that both span half the
// group's width, scored by its height times the narrower row's share.
std::optional<HorizontalCut> find_horizontal_cut(std::span<const SpanGeometry> spans) {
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
    // Written as a negated test so that NaN fails too: an empty group, whose bounds are still NAN,
    // ends here, as does one whose origins all lie at one height.
    if (!(width > 0 && std::isfinite(width) && height > 0 && std::isfinite(height)))
        return std::nullopt;

    struct Row {
        double y;
        double left = NAN;
        double right = NAN;
    };
    std::vector<Row> rows;
    BaselineGroups grouping(row_tolerance, limits::max_xy_cut_rows);
    for (const auto& span : spans) {
        auto row = grouping.find_or_open(span.y);
        if (!row)
            continue;
        // An index equal to rows.size() means the row was just opened. Adding it here keeps rows
        // in step with the indices from grouping; its y stays that of its first span.
        if (*row == rows.size())
            rows.push_back(Row{span.y});
        rows[*row].left = fold_min(rows[*row].left, span.x);
        rows[*row].right = fold_max(rows[*row].right, right_edge(span));
    }
    if (rows.size() < 2)
        return std::nullopt;
    // Rows were opened in span order; the loop below compares neighbours, so they must be sorted
    // by height first.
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
        // With a median size of 10 the threshold is 15. Rows at y 660 and 700, 200 and 300 wide in
        // a group 400 wide, leave a gap of 40 and a ratio of 0.5, so the cut lies at 680 and
        // scores 20.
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

bool is_sparse(std::span<const SpanGeometry> spans) {
    // An empty side is not sparse, and returning here also avoids dividing by zero rows.
    if (spans.empty())
        return false;
    BaselineGroups rows(row_tolerance, limits::max_xy_cut_rows);
    std::size_t words = 0;
    // Words count only when their span got a row, so both figures of the average cover the same
    // spans: 12 words on 4 rows give 3, which is sparse.
    for (const auto& span : spans)
        if (rows.find_or_open(span.y))
            words += span.words;
    return double(words) / double(rows.size()) < min_words_per_row;
}

void cut_group(Group group, std::uint32_t depth, const PageDiagnostics* diagnostics, std::vector<Group>& leaves);

void cut_sides(Group first, Group second, std::uint32_t depth, const PageDiagnostics* diagnostics,
               std::vector<Group>& leaves) {
    // Empty input still gives one leaf, an empty one; when just one side is empty, that side adds
    // none.
    if (first.empty() && second.empty()) {
        leaves.emplace_back();
        return;
    }
    if (!first.empty())
        cut_group(std::move(first), depth + 1, diagnostics, leaves);
    if (!second.empty())
        cut_group(std::move(second), depth + 1, diagnostics, leaves);
}

// Both sides keep the group's order.
template <class GoesFirst>
std::pair<Group, Group> divide(const Group& group, GoesFirst goes_first) {
    std::size_t first_count = 0;
    for (const auto& span : group)
        first_count += goes_first(span);
    Group first;
    Group second;
    first.reserve(first_count);
    second.reserve(group.size() - first_count);
    for (const auto& span : group)
        (goes_first(span) ? first : second).push_back(span);
    return {std::move(first), std::move(second)};
}

// Goes by the span's centre: x 100 and width 40 give 120, so a cut at 121 puts it left and a cut
// at 120 puts it right.
bool left_of(const SpanGeometry& span, double cut) { return cut > span.x + fold_max(span.width, 0.0) * 0.5; }

void split_group_at_x(Group group, double cut, std::uint32_t depth, const PageDiagnostics* diagnostics,
                      std::vector<Group>& leaves) {
    auto [left, right] = divide(group, [cut](const SpanGeometry& span) { return left_of(span, cut); });
    // A side of page numbers or bullets stays with its text.
    if (is_sparse(left) || is_sparse(right)) {
        // The whole group becomes one leaf that is not cut further, the left side's spans before
        // the right side's.
        group.clear();
        group.insert(group.end(), left.begin(), left.end());
        group.insert(group.end(), right.begin(), right.end());
        leaves.push_back(std::move(group));
        return;
    }
    cut_sides(std::move(left), std::move(right), depth, diagnostics, leaves);
}

void split_group_at_y(const Group& group, double cut, std::uint32_t depth, const PageDiagnostics* diagnostics,
                      std::vector<Group>& leaves) {
    // Page y grows upwards, so the larger values are read first; a span exactly on the cut counts
    // as upper.
    auto [upper, lower] = divide(group, [cut](const SpanGeometry& span) { return span.y >= cut; });
    cut_sides(std::move(upper), std::move(lower), depth, diagnostics, leaves);
}

void cut_group(Group group, std::uint32_t depth, const PageDiagnostics* diagnostics, std::vector<Group>& leaves) {
    // The depth limit is needed because a cut may leave one side empty and the other as large as
    // before, so the group's size alone would not end the recursion.
    if (depth > max_xy_cut_depth || group.size() < 2) {
        leaves.push_back(std::move(group));
        return;
    }

    // The page level looks only for columns: a blank band across a single
    // column is a paragraph break, not a reason to split the page.
    if (depth == 0) {
        auto gap = find_column_gap(group);
        if (!gap)
            gap = find_column_gap_statistical(group, diagnostics);
        if (gap)
            split_group_at_x(std::move(group), gap->center, depth, diagnostics, leaves);
        else
            leaves.push_back(std::move(group));
        return;
    }

    auto gap = find_column_gap(group);
    std::optional<ColumnGap> grid;
    // The statistical search runs only when the first one finds nothing, so at most one of gap and
    // grid is set.
    if (!gap)
        grid = find_column_gap_statistical(group, diagnostics);
    double gap_score = score(gap);
    double grid_score = score(grid);
    double vertical = std::max(gap_score, grid_score);
    auto horizontal_cut = find_horizontal_cut(group);
    double horizontal = horizontal_cut ? horizontal_cut->score : 0.0;

    if (!(horizontal > 0) && !(vertical > 0)) {
        leaves.push_back(std::move(group));
        return;
    }
    // A tie between the directions goes to the column cut. vertical is above zero in this branch,
    // so the gap with the larger score exists.
    if (vertical >= horizontal) {
        const auto& chosen = gap_score >= grid_score ? gap : grid;
        if (!chosen)
            leaves.push_back(std::move(group));
        else
            split_group_at_x(std::move(group), chosen->center, depth, diagnostics, leaves);
        return;
    }
    // Reached only with a horizontal score above zero, so horizontal_cut holds a value.
    split_group_at_y(group, horizontal_cut->position, depth, diagnostics, leaves);
}

// Moves every span into the partition of its leaf, leaves in order.
std::vector<SpanPartition> partitions_of(std::vector<PdfTextSpan>& spans, const std::vector<Group>& leaves) {
    std::vector<SpanPartition> partitions;
    partitions.reserve(leaves.size());
    // divide puts each record on one side only, so an index occurs in one leaf and no span is
    // moved twice.
    for (const auto& leaf : leaves) {
        SpanPartition partition;
        partition.reserve(leaf.size());
        for (const auto& span : leaf)
            partition.push_back(std::move(spans[span.index]));
        partitions.push_back(std::move(partition));
    }
    return partitions;
}

}  // namespace

std::vector<SpanPartition> xy_cut(std::vector<PdfTextSpan> spans, std::uint32_t depth,
                                  const PageDiagnostics* diagnostics) {
    std::vector<Group> leaves;
    // The texts are measured here, before partitions_of moves them away.
    cut_group(span_geometries(spans), depth, diagnostics, leaves);
    return partitions_of(spans, leaves);
}

std::vector<std::vector<std::size_t>> xy_cut_positions(std::span<const PdfTextSpan> spans, std::uint32_t depth,
                                                       const PageDiagnostics* diagnostics) {
    std::vector<Group> leaves;
    cut_group(span_geometries(spans), depth, diagnostics, leaves);
    std::vector<std::vector<std::size_t>> blocks(leaves.size());
    for (std::size_t i = 0; i < leaves.size(); ++i) {
        blocks[i].reserve(leaves[i].size());
        for (const auto& span : leaves[i])
            blocks[i].push_back(span.index);
    }
    return blocks;
}

// Makes the given cut without searching for one, unless a side is sparse. The sides are then
// searched from depth + 1, so even with depth 0 they may also be cut between rows.
std::vector<SpanPartition> split_blocks_at_x(std::vector<PdfTextSpan> spans, double cut, std::uint32_t depth,
                                             const PageDiagnostics* diagnostics) {
    std::vector<Group> leaves;
    split_group_at_x(span_geometries(spans), cut, depth, diagnostics, leaves);
    return partitions_of(spans, leaves);
}

// Unlike the cut at x, this one is made even when a side holds few words.
std::vector<SpanPartition> split_blocks_at_y(std::vector<PdfTextSpan> spans, double cut, std::uint32_t depth,
                                             const PageDiagnostics* diagnostics) {
    std::vector<Group> leaves;
    split_group_at_y(span_geometries(spans), cut, depth, diagnostics, leaves);
    return partitions_of(spans, leaves);
}

bool is_sparse_partition(std::span<const PdfTextSpan> spans) { return is_sparse(span_geometries(spans)); }

}  // namespace zarn::pdf
