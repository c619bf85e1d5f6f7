#include "pdf/src/text/column_gaps.h"

#include "pdf/src/limits.h"
#include "pdf/src/text/numeric.h"

#include "core/src/format.h"
#include "core/src/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace zarn::pdf {

namespace {

// Spans of one row lie within this distance of the row's opening baseline.
constexpr double row_tolerance = 2.0;

// Edge statistics.
constexpr double min_gap_width = 15.0;
constexpr double merge_reach = 20.0;
constexpr double min_straddling_rows = 0.3;

// Whitespace grid.
constexpr double grid_cell_width = 2.0;
constexpr double default_font_size = 12.0;
constexpr double covered_ems_per_char = 0.8;
constexpr double estimated_ems_per_char = 0.5;
constexpr double min_rectangle_width = 10.0;
constexpr double min_rectangle_rows = 0.4;
// A grid gap needs text starting more than this left of it.
constexpr double left_text_margin = 2.0;

struct Box {
    double left = NAN;
    double bottom = NAN;
    double right = NAN;
    double top = NAN;
    double width() const { return right - left; }
    double height() const { return top - bottom; }
};

// Smallest x and y, largest right edge and y; NaN coordinates give way to
// the others. Nothing unless width and height are positive and finite.
std::optional<Box> usable_box(std::span<const SpanGeometry> spans) {
    Box box;
    for (const auto& span : spans) {
        box.left = fold_min(box.left, span.x);
        box.bottom = fold_min(box.bottom, span.y);
        box.right = fold_max(box.right, span.x + fold_max(span.width, 0.0));
        box.top = fold_max(box.top, span.y);
    }
    double width = box.width();
    double height = box.height();
    if (!(width > 0 && std::isfinite(width) && height > 0 && std::isfinite(height)))
        return std::nullopt;
    return box;
}

// For every row (given by its opening baseline), the smallest and largest x
// of all points within the row tolerance of it, answering "how many rows
// have text starting on both sides of c" in O(log rows).
//
// Rows open more than the tolerance apart, so each point lies within reach
// of at most three rows, and the row grouping finds them in constant time.
// The count uses the sorted extremes:
// rows with min < c < max = rows - #(min >= c) - #(max <= c)
// + #(min = max = c), since min >= c and max <= c both hold only then.
class RowStraddles {
public:
    RowStraddles(std::span<const core::Point> points, const BaselineGroups& rows) : m_rows(rows.size()) {
        std::vector<double> min_x(rows.size(), NAN);
        std::vector<double> max_x(rows.size(), NAN);
        for (const auto& point : points) {
            rows.visit_within(point.y, [&](std::size_t row) {
                min_x[row] = fold_min(min_x[row], point.x);
                max_x[row] = fold_max(max_x[row], point.x);
            });
        }
        for (std::size_t row = 0; row < rows.size(); ++row) {
            // A row without any x is straddled by nothing.
            if (std::isnan(min_x[row]))
                continue;
            m_mins.push_back(min_x[row]);
            m_maxs.push_back(max_x[row]);
            if (min_x[row] == max_x[row])
                m_points.push_back(min_x[row]);
        }
        std::sort(m_mins.begin(), m_mins.end());
        std::sort(m_maxs.begin(), m_maxs.end());
        std::sort(m_points.begin(), m_points.end());
    }

    // Share of the rows with some x < c and some x > c.
    double support(double c) const {
        auto at_least = [&](const std::vector<double>& v) {
            return std::size_t(v.end() - std::lower_bound(v.begin(), v.end(), c));
        };
        auto at_most = [&](const std::vector<double>& v) {
            return std::size_t(std::upper_bound(v.begin(), v.end(), c) - v.begin());
        };
        auto equal = std::size_t(std::upper_bound(m_points.begin(), m_points.end(), c) -
                                 std::lower_bound(m_points.begin(), m_points.end(), c));
        auto straddling = m_mins.size() - at_least(m_mins) - at_most(m_maxs) + equal;
        return double(straddling) / double(m_rows);
    }

private:
    std::size_t m_rows;
    std::vector<double> m_mins;    // finite, ascending
    std::vector<double> m_maxs;    // finite, ascending
    std::vector<double> m_points;  // rows whose min equals their max, ascending
};

struct Candidate {
    double left;
    double right;
};

}  // namespace

std::optional<ColumnGap> find_column_gap(std::span<const SpanGeometry> spans) {
    if (!usable_box(spans))
        return std::nullopt;

    std::vector<core::Point> points;
    points.reserve(spans.size());
    for (const auto& span : spans)
        points.push_back({span.x, span.y});
    stable_sort_ascending(points, [](const core::Point& p) { return p.x; });

    // Neighbouring starts 15 or more apart. They come out disjoint and in
    // ascending order: each candidate ends where the next can begin at the
    // earliest.
    std::vector<Candidate> candidates;
    for (std::size_t i = 1; i < points.size(); ++i)
        if (points[i].x - points[i - 1].x >= min_gap_width)
            candidates.push_back({points[i - 1].x, points[i].x});
    if (candidates.empty())
        return std::nullopt;

    BaselineGroups rows(row_tolerance, limits::max_column_gap_rows);
    for (const auto& point : points) {
        rows.find_or_open(point.y);
        if (rows.full())
            break;
    }
    RowStraddles straddles(points, rows);

    std::optional<ColumnGap> best;
    double best_score = 0;
    auto consider = [&](double left, double right) {
        double center = (left + right) / 2;
        double width = right - left;
        double fraction = straddles.support(center);
        if (fraction >= min_straddling_rows && width * fraction > best_score) {
            best_score = width * fraction;
            best = ColumnGap{center, width, fraction};
        }
    };
    for (const auto& candidate : candidates)
        consider(candidate.left, candidate.right);
    if (best)
        return best;

    // Merging candidates within reach of each other. Starting from m and
    // walking all candidates in order, the ones before m merge from the
    // first whose right end lies within reach of m's left end (the interval
    // then grows left and everything up to m lies inside the reach), and the
    // ones after m merge while each starts within reach of the previous
    // one's end. Both ends are found without walking: a binary search on the
    // ascending right ends, and the end of each chain computed once from the
    // right.
    std::vector<std::size_t> chain_end(candidates.size());
    for (std::size_t i = candidates.size(); i-- > 0;) {
        bool joins_next = i + 1 < candidates.size() && !(candidates[i + 1].left > candidates[i].right + merge_reach);
        chain_end[i] = joins_next ? chain_end[i + 1] : i;
    }
    for (std::size_t m = 0; m < candidates.size(); ++m) {
        double a = candidates[m].left;
        auto out_of_reach = [&](const Candidate& c) { return !(c.right >= a - merge_reach); };
        auto first = std::size_t(
            std::partition_point(candidates.begin(), candidates.begin() + std::ptrdiff_t(m), out_of_reach) -
            candidates.begin());
        if (first < m)
            a = candidates[first].left;
        double b = candidates[chain_end[m]].right;
        if (b - a < min_gap_width)
            continue;
        consider(a, b);
    }
    return best;
}

namespace {

// A span's occupied cells [first, end) in one grid row.
struct CellRun {
    std::uint32_t row;
    std::uint32_t first;
    std::uint32_t end;
};

CellRun cell_run(const SpanGeometry& span, std::uint32_t row, double box_left, std::size_t columns) {
    double size = span.font_size > 0 && std::isfinite(span.font_size) ? span.font_size : default_font_size;
    double chars = double(std::max<std::uint32_t>(span.characters, 1));
    double covered = span.width / chars >= covered_ems_per_char * size
                         ? span.width
                         : fold_min(chars * size * estimated_ems_per_char, fold_max(span.width, 0.0));
    auto first = std::min(saturating_cast<std::size_t>(std::floor((span.x - box_left) / grid_cell_width)),
                          columns - 1);
    auto end = std::min(saturating_cast<std::size_t>(std::ceil(
                            (fold_max(covered, estimated_ems_per_char * size) + span.x - box_left) / grid_cell_width)),
                        columns);
    return CellRun{row, std::uint32_t(first), std::uint32_t(end)};
}

struct Rectangle {
    std::size_t first_column;
    std::size_t end_column;
    std::size_t height;
};

}  // namespace

std::optional<ColumnGap> find_column_gap_statistical(std::span<const SpanGeometry> spans,
                                                     const PageDiagnostics* diagnostics) {
    auto box = usable_box(spans);
    if (!box)
        return std::nullopt;

    auto wanted_columns = saturating_cast<std::size_t>(std::ceil(box->width() / grid_cell_width));
    if (wanted_columns > limits::max_whitespace_grid_columns)
        // A smaller grid only coarsens the column search: no text is left out.
        page_warning(diagnostics, PdfWarningKind::ReadingOrder,
                     core::format("whitespace grid capped at {} columns", limits::max_whitespace_grid_columns));
    std::size_t columns = std::max<std::size_t>(std::min(wanted_columns, limits::max_whitespace_grid_columns), 1);
    if (columns < 3)
        return std::nullopt;

    BaselineGroups grouping(row_tolerance, limits::max_column_gap_rows);
    for (const auto& span : spans) {
        if (span.is_vertical)
            continue;
        if (grouping.full()) {
            page_warning(diagnostics, PdfWarningKind::ReadingOrder,
                         core::format("whitespace grid capped at {} rows", limits::max_column_gap_rows));
            break;
        }
        grouping.find_or_open(span.y);
    }
    std::vector<double> rows(grouping.references().begin(), grouping.references().end());
    sort_values(rows);
    if (rows.size() < 2)
        return std::nullopt;
    double row_count = double(rows.size());

    // Each span marks the first row, bottom up, within reach of its
    // baseline. Runs are bucketed by row so that the grid is swept one row
    // at a time without ever holding all of it.
    std::vector<CellRun> runs;
    runs.reserve(spans.size());
    for (const auto& span : spans) {
        if (span.is_vertical)
            continue;
        auto row = first_within_sorted(rows, span.y, row_tolerance);
        if (row)
            runs.push_back(cell_run(span, std::uint32_t(*row), box->left, columns));
    }
    std::vector<std::uint32_t> row_start(rows.size() + 1, 0);
    for (const auto& run : runs)
        ++row_start[run.row + 1];
    for (std::size_t r = 0; r < rows.size(); ++r)
        row_start[r + 1] += row_start[r];
    std::vector<CellRun> by_row(runs.size());
    {
        std::vector<std::uint32_t> next(row_start.begin(), row_start.end() - 1);
        for (const auto& run : runs)
            by_row[next[run.row]++] = run;
    }

    // Occupancy of one row as a difference array over the columns; free
    // cells raise each column's count of consecutive free cells below.
    std::vector<std::int32_t> coverage(columns + 1);
    std::vector<std::uint32_t> free_height(columns, 0);
    struct Entry {
        std::size_t first_column;
        std::uint32_t height;
    };
    std::vector<Entry> stack;
    stack.reserve(columns + 1);
    std::optional<Rectangle> best;
    double best_score = 0;

    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::fill(coverage.begin(), coverage.end(), 0);
        for (auto i = row_start[r]; i < row_start[r + 1]; ++i) {
            if (by_row[i].first >= by_row[i].end)
                continue;
            ++coverage[by_row[i].first];
            --coverage[by_row[i].end];
        }
        std::int32_t covering = 0;
        std::uint32_t tallest = 0;
        for (std::size_t j = 0; j < columns; ++j) {
            covering += coverage[j];
            free_height[j] = covering > 0 ? 0 : free_height[j] + 1;
            tallest = std::max(tallest, free_height[j]);
        }
        // Every rectangle ending at this row is at most as tall as the
        // tallest free run; when that is too short none can count.
        if (!(double(tallest) / row_count >= min_rectangle_rows))
            continue;

        // Largest free rectangles ending at this row: a stack of runs of
        // columns whose free counts are at least the entry's height.
        stack.clear();
        for (std::size_t j = 0; j <= columns; ++j) {
            std::uint32_t height = j < columns ? free_height[j] : 0;
            std::size_t start = j;
            while (!stack.empty() && stack.back().height > height) {
                auto entry = stack.back();
                stack.pop_back();
                start = entry.first_column;
                double width = double(j - entry.first_column) * grid_cell_width;
                double fraction = double(entry.height) / row_count;
                if (width >= min_rectangle_width && fraction >= min_rectangle_rows) {
                    double score = fraction * std::log(width + 1);
                    if (score > best_score) {
                        best_score = score;
                        best = Rectangle{entry.first_column, j, entry.height};
                    }
                }
            }
            stack.push_back({start, height});
        }
    }
    if (!best)
        return std::nullopt;

    double x0 = box->left + double(best->first_column) * grid_cell_width;
    double w = double(best->end_column - best->first_column) * grid_cell_width;
    bool text_left = false;
    bool text_right = false;
    for (const auto& span : spans) {
        text_left = text_left || span.x < x0 - left_text_margin;
        text_right = text_right || span.x >= x0 + w;
    }
    if (!text_left || !text_right)
        return std::nullopt;
    return ColumnGap{x0 + w / 2, w, double(best->height) / row_count};
}

std::optional<ColumnGap> find_column_gap(std::span<const PdfTextSpan> spans) {
    return find_column_gap(span_geometries(spans));
}

std::optional<ColumnGap> find_column_gap_statistical(std::span<const PdfTextSpan> spans,
                                                     const PageDiagnostics* diagnostics) {
    return find_column_gap_statistical(span_geometries(spans), diagnostics);
}

}  // namespace zarn::pdf
