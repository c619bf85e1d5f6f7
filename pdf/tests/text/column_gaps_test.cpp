#include "pdf/src/text/column_gaps.h"

#include "pdf/src/text/numeric.h"
#include "pdf/src/text/text_measure.h"

#include "pdf/tests/support/recording_sink.h"
#include "pdf/tests/text/span_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace zarn::pdf {

void PrintTo(const ColumnGap& gap, std::ostream* out) {
    *out << "{center " << gap.center << ", width " << gap.width << ", rows " << gap.row_fraction << "}";
}

namespace column_gaps_test {

using testing::box_span;
using testing::RecordingSink;
using testing::span;

const double nan = std::numeric_limits<double>::quiet_NaN();

struct Diagnostics {
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    PageDiagnostics page{sink, 7};
};

// One row per baseline, 12 units apart from y = 700 down; each row holds a
// span starting at each of `starts`.
std::vector<PdfTextSpan> rows_of_starts(const std::vector<std::vector<double>>& rows, double width = 10.0) {
    std::vector<PdfTextSpan> spans;
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (double x : rows[r])
            spans.push_back(box_span(x, 700.0 - 12.0 * double(r), width));
    return spans;
}

TEST(FindColumnGap, EdgeGapsStraddledByEnoughRows) {
    struct Case {
        const char* name;
        std::vector<std::vector<double>> rows;
        std::optional<ColumnGap> gap;
    };
    const Case cases[] = {
        // Lines starting at 72 and 320 in every row: one candidate, straddled
        // by all rows.
        {"two columns", {{72, 320}, {72, 320}, {72, 320}}, ColumnGap{196, 248, 1.0}},
        // 1 row of 3 straddles it: 0.33 >= 0.3.
        {"a third of the rows straddle", {{72, 320}, {72}, {320}}, ColumnGap{196, 248, 1.0 / 3}},
        // 1 of 4 does not.
        {"a quarter of the rows straddle", {{72, 320}, {72}, {320}, {72}}, std::nullopt},
        // Single-span lines at 72, 80 and 100: the 80..100 gap is no column
        // gap, since no row has starts on both sides of 90.
        {"single-span lines", {{72}, {80}, {100}}, std::nullopt},
        {"starts exactly 15 apart", {{0, 15}, {0, 15}}, ColumnGap{7.5, 15, 1.0}},
        {"starts 14.9 apart", {{0, 14.9}, {0, 14.9}}, std::nullopt},
        // Of equal scores the leftmost wins: (0, 40) and (60, 100) are both
        // straddled by every row.
        {"equal scores", {{0, 60}, {40, 100}}, ColumnGap{20, 40, 0.5}},
        // No candidate is straddled (centres 10 and 40), but merged within
        // 20 units they become 0..50, whose centre two of four rows straddle.
        {"merged candidates", {{20, 30}, {20, 30}, {0}, {50}}, ColumnGap{25, 50, 0.5}},
        // Candidates (0, 20) and (40, 60), the second starting exactly 20
        // after the first ends, merge into 0..60.
        {"candidates 20 apart", {{20, 40}, {20, 40}, {0}, {30}, {60}}, ColumnGap{30, 60, 0.4}},
        // (0, 20) and (45, 65) are 25 apart and stay single.
        {"candidates beyond reach", {{20, 45}, {20, 45}, {0}, {30}, {40}, {65}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(find_column_gap(rows_of_starts(c.rows)), c.gap);
    }
}

TEST(FindColumnGap, DegenerateGroupsHaveNoGap) {
    // Zero height (one baseline), zero width (every span of width 0 at one
    // x), an infinite coordinate, and too few spans.
    std::vector<PdfTextSpan> one_row = {box_span(72, 700), box_span(320, 700)};
    std::vector<PdfTextSpan> no_width = {box_span(72, 700, 0), box_span(72, 600, 0)};
    std::vector<PdfTextSpan> infinite = rows_of_starts({{72, 320}, {72, 320}});
    infinite.push_back(box_span(std::numeric_limits<double>::infinity(), 650));
    std::vector<PdfTextSpan> single = {box_span(72, 700)};
    for (const auto* spans : {&one_row, &no_width, &infinite, &single}) {
        EXPECT_EQ(find_column_gap(*spans), std::nullopt);
        EXPECT_EQ(find_column_gap_statistical(*spans, nullptr), std::nullopt);
    }
}

TEST(FindColumnGap, SpansWithNaNCoordinatesAreTolerated) {
    auto spans = rows_of_starts({{72, 320}, {72, 320}, {72, 320}});
    spans.push_back(box_span(nan, 650));
    spans.push_back(box_span(72, nan));
    // Five rows now (each of the two odd spans opens one that no x
    // reaches), three of them straddled.
    EXPECT_EQ(find_column_gap(spans), (ColumnGap{196, 248, 0.6}));
}

// Spans of `chars` characters: a span's covered width follows from its
// width per character, so the grid tests state both.
PdfTextSpan text_span(double x, double y, double width, std::size_t chars, double font_size = 10.0) {
    return span(std::string(chars, 'a')).at(x, y).width(width).size(font_size);
}

TEST(FindColumnGapStatistical, CoveredWidthOfASpan) {
    // A left span of 10 characters at x = 0 and a right span at x = 150 in
    // two rows; the free band starts where the left span's covered width
    // ends (cells of 2 units).
    struct Case {
        const char* name;
        double left_width;
        double left_size;
        ColumnGap gap;
    };
    const Case cases[] = {
        // 10 per character >= 0.8 em: its own width.
        {"wide text covers its width", 100, 10, {125, 50, 1.0}},
        // 3 per character: half an em per character (50), at most its width.
        {"narrow text covers at most its width", 30, 10, {90, 120, 1.0}},
        // 7 per character: half an em per character, less than its width.
        {"estimated width", 70, 10, {100, 100, 1.0}},
        // Font size 0 counts as 12: covered min(60, 0) = 0, at least half an
        // em (6), so cells 0..2 are occupied.
        {"font size 0 counts as 12", 0, 0, {78, 144, 1.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PdfTextSpan> spans;
        for (double y : {700.0, 688.0}) {
            spans.push_back(text_span(0, y, c.left_width, 10, c.left_size));
            spans.push_back(text_span(150, y, 20, 2));
        }
        EXPECT_EQ(find_column_gap_statistical(spans, nullptr), c.gap);
    }
}

TEST(FindColumnGapStatistical, RectangleWidthAndHeight) {
    // Five rows over 50 units (25 cells): a full-width line in three rows,
    // and in two neighbouring rows text at 0..20 and from `right_start` on.
    struct Case {
        const char* name;
        double right_start;
        std::size_t gap_rows;
        std::optional<ColumnGap> gap;
    };
    const Case cases[] = {
        // Cells 10..13 free: 8 units never count, however tall.
        {"8 units wide", 28, 2, std::nullopt},
        // Cells 10..14 free over 2 of 5 rows (40 %).
        {"10 units wide", 30, 2, ColumnGap{25, 10, 0.4}},
        // 1 of 5 rows is too short.
        {"one row", 30, 1, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PdfTextSpan> spans;
        for (std::size_t r = 0; r < 5; ++r) {
            double y = 700.0 - 12.0 * double(r);
            if (r >= 1 && r <= c.gap_rows) {
                spans.push_back(text_span(0, y, 20, 2));
                spans.push_back(text_span(c.right_start, y, 50 - c.right_start, 2));
            } else {
                spans.push_back(text_span(0, y, 50, 5));
            }
        }
        EXPECT_EQ(find_column_gap_statistical(spans, nullptr), c.gap);
    }
}

TEST(FindColumnGapStatistical, FreeBandNeedsTextOnBothSides) {
    // Lines of 100 units with one 200 units wide: the tall free band over
    // 100..200 has no text starting right of it.
    std::vector<PdfTextSpan> spans;
    for (std::size_t r = 0; r < 6; ++r)
        spans.push_back(text_span(0, 700.0 - 12.0 * double(r), r == 0 ? 200 : 100, 10));
    EXPECT_EQ(find_column_gap_statistical(spans, nullptr), std::nullopt);

    // With a second column starting at 200 below the wide line it is a gap.
    for (std::size_t r = 1; r < 6; ++r)
        spans.push_back(text_span(200, 700.0 - 12.0 * double(r), 20, 2));
    auto gap = find_column_gap_statistical(spans, nullptr);
    ASSERT_TRUE(gap);
    EXPECT_EQ(*gap, (ColumnGap{150, 100, 5.0 / 6}));
}

TEST(FindColumnGapStatistical, VerticalSpansTakeNoRowsButCountAsText) {
    // Two rows of text at 0..20; a vertical span at the right end of the
    // group satisfies the two-sided check, but its baseline opens no row and
    // it marks no cell (it would take the last column).
    std::vector<PdfTextSpan> spans = {text_span(0, 700, 20, 2), text_span(0, 688, 20, 2)};
    PdfTextSpan vertical = text_span(100, 500, 0, 2);
    vertical.is_vertical = true;
    spans.push_back(vertical);
    auto gap = find_column_gap_statistical(spans, nullptr);
    ASSERT_TRUE(gap);
    EXPECT_EQ(*gap, (ColumnGap{60, 80, 1.0}));
}

TEST(FindColumnGapStatistical, GridColumnsCap) {
    // 30000 units wide: 15000 columns wanted, 10000 kept, covering the first
    // 20000 units; the span at 29900 marks the last column.
    Diagnostics diagnostics;
    std::vector<PdfTextSpan> spans;
    for (double y : {700.0, 688.0}) {
        spans.push_back(text_span(0, y, 100, 10));
        spans.push_back(text_span(29900, y, 100, 10));
    }
    auto gap = find_column_gap_statistical(spans, &diagnostics.page);
    EXPECT_EQ(gap, (ColumnGap{10049, 19898, 1.0}));
    ASSERT_EQ(diagnostics.sink->records.size(), 1u);
    EXPECT_EQ(diagnostics.sink->records[0],
              (PdfWarning{std::nullopt, 7, "whitespace grid capped at 10000 columns", PdfWarningKind::ReadingOrder,
                          core::WarningLevel::Warning}));

    // Without diagnostics the search is the same and silent.
    EXPECT_EQ(find_column_gap_statistical(spans, nullptr), gap);
}

TEST(FindColumnGapStatistical, GridRowsCapAndTheNarrowestGrid) {
    // Rows 3 units apart; a group 4 units wide has 2 grid columns and stops
    // before the rows are counted, 5 units give 3 columns and a full walk.
    struct Case {
        std::size_t rows;
        double width;
        std::size_t warnings;
    };
    const Case cases[] = {
        {10'000, 5, 0},
        {10'001, 5, 1},
        {10'001, 4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows, width " + std::to_string(c.width));
        Diagnostics diagnostics;
        std::vector<PdfTextSpan> spans;
        for (std::size_t r = 0; r < c.rows; ++r)
            spans.push_back(text_span(0, 3.0 * double(r), c.width, 1));
        EXPECT_EQ(find_column_gap_statistical(spans, &diagnostics.page), std::nullopt);
        ASSERT_EQ(diagnostics.sink->records.size(), c.warnings);
        if (c.warnings) {
            EXPECT_EQ(diagnostics.sink->records[0].message, "whitespace grid capped at 10000 rows");
            EXPECT_EQ(diagnostics.sink->records[0].kind, PdfWarningKind::ReadingOrder);
            EXPECT_EQ(diagnostics.sink->records[0].page_index, 7u);
        }
    }
}


// The searches as first described, row scans and candidate walks included:
// an oracle for the sorted and swept forms, on small random groups.
namespace direct {

bool within(double row, double y) { return std::fabs(row - y) <= 2.0; }

double fmin_nan(double a, double b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::min(a, b); }
double fmax_nan(double a, double b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b); }

bool usable(const std::vector<PdfTextSpan>& spans, double& left) {
    double l = NAN, b = NAN, r = NAN, t = NAN;
    for (const auto& s : spans) {
        l = fmin_nan(l, s.x);
        b = fmin_nan(b, s.y);
        r = fmax_nan(r, s.x + fmax_nan(s.width, 0.0));
        t = fmax_nan(t, s.y);
    }
    left = l;
    return r - l > 0 && std::isfinite(r - l) && t - b > 0 && std::isfinite(t - b);
}

std::optional<ColumnGap> column_gap(const std::vector<PdfTextSpan>& spans) {
    double left;
    if (!usable(spans, left))
        return std::nullopt;
    std::vector<std::pair<double, double>> points;
    for (const auto& s : spans)
        points.emplace_back(s.x, s.y);
    std::stable_sort(points.begin(), points.end(),
                     [](const auto& a, const auto& b) { return total_less(a.first, b.first); });
    std::vector<std::pair<double, double>> candidates;
    for (std::size_t i = 1; i < points.size(); ++i)
        if (points[i].first - points[i - 1].first >= 15.0)
            candidates.emplace_back(points[i - 1].first, points[i].first);
    if (candidates.empty())
        return std::nullopt;
    std::vector<double> rows;
    for (const auto& p : points) {
        if (std::none_of(rows.begin(), rows.end(), [&](double r) { return within(r, p.second); }))
            rows.push_back(p.second);
        if (rows.size() == 10'000)
            break;
    }
    auto support = [&](double c) {
        std::size_t count = 0;
        for (double r : rows) {
            double lo = NAN, hi = NAN;
            for (const auto& p : points)
                if (within(r, p.second)) {
                    lo = fmin_nan(lo, p.first);
                    hi = fmax_nan(hi, p.first);
                }
            count += lo < c && c < hi;
        }
        return double(count) / double(rows.size());
    };
    std::optional<ColumnGap> best;
    double best_score = 0;
    auto consider = [&](double a, double b) {
        double c = (a + b) / 2, f = support(c);
        if (f >= 0.3 && (b - a) * f > best_score) {
            best_score = (b - a) * f;
            best = ColumnGap{c, b - a, f};
        }
    };
    for (const auto& [a, b] : candidates)
        consider(a, b);
    if (best)
        return best;
    for (std::size_t m = 0; m < candidates.size(); ++m) {
        double a = candidates[m].first, b = candidates[m].second;
        for (std::size_t j = 0; j < candidates.size(); ++j) {
            if (j == m)
                continue;
            if (candidates[j].first > b + 20.0)
                break;
            if (candidates[j].second >= a - 20.0) {
                a = std::min(a, candidates[j].first);
                b = std::max(b, candidates[j].second);
            }
        }
        if (b - a >= 15.0)
            consider(a, b);
    }
    return best;
}

std::optional<ColumnGap> column_gap_statistical(const std::vector<PdfTextSpan>& spans) {
    double left;
    if (!usable(spans, left))
        return std::nullopt;
    double width = 0;
    for (const auto& s : spans)
        width = fmax_nan(width, s.x + fmax_nan(s.width, 0.0) - left);
    std::size_t columns = std::size_t(std::ceil(width / 2));
    if (columns < 3)
        return std::nullopt;
    std::vector<double> rows;
    for (const auto& s : spans)
        if (!s.is_vertical && std::none_of(rows.begin(), rows.end(), [&](double r) { return within(r, s.y); }))
            rows.push_back(s.y);
    std::sort(rows.begin(), rows.end(), total_less);
    if (rows.size() < 2)
        return std::nullopt;
    std::vector<std::vector<bool>> occupied(rows.size(), std::vector<bool>(columns));
    for (const auto& s : spans) {
        if (s.is_vertical)
            continue;
        auto row = std::find_if(rows.begin(), rows.end(), [&](double r) { return within(r, s.y); });
        if (row == rows.end())
            continue;
        double size = s.font_size > 0 && std::isfinite(s.font_size) ? s.font_size : 12.0;
        double k = double(std::max<std::size_t>(count_characters(s.text), 1));
        double covered = s.width / k >= 0.8 * size ? s.width : fmin_nan(k * size * 0.5, fmax_nan(s.width, 0.0));
        double first = std::max(std::floor((s.x - left) / 2), 0.0);
        double end = std::max(std::ceil((fmax_nan(covered, 0.5 * size) + s.x - left) / 2), 0.0);
        if (std::isnan(first))
            first = 0;
        if (std::isnan(end))
            end = 0;
        for (auto j = std::min(std::size_t(first), columns - 1); j < std::min(std::size_t(end), columns); ++j)
            occupied[std::size_t(row - rows.begin())][j] = true;
    }
    std::vector<std::size_t> count(columns, 0);
    double best_score = 0;
    std::size_t best_t = 0, best_j = 0, best_u = 0;
    double r_count = double(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t j = 0; j < columns; ++j)
            count[j] = occupied[r][j] ? 0 : count[j] + 1;
        std::vector<std::pair<std::size_t, std::size_t>> stack;
        for (std::size_t j = 0; j <= columns; ++j) {
            std::size_t c = j < columns ? count[j] : 0;
            std::optional<std::size_t> last;
            while (!stack.empty() && stack.back().second > c) {
                auto [t, u] = stack.back();
                stack.pop_back();
                last = t;
                double w = double(j - t) * 2.0;
                if (w >= 10.0 && double(u) / r_count >= 0.4 && double(u) / r_count * std::log(w + 1) > best_score) {
                    best_score = double(u) / r_count * std::log(w + 1);
                    best_t = t, best_j = j, best_u = u;
                }
            }
            stack.emplace_back(last.value_or(j), c);
        }
    }
    if (best_score == 0)
        return std::nullopt;
    double x0 = left + double(best_t) * 2.0, w = double(best_j - best_t) * 2.0;
    bool l = std::any_of(spans.begin(), spans.end(), [&](const auto& s) { return s.x < x0 - 2.0; });
    bool r = std::any_of(spans.begin(), spans.end(), [&](const auto& s) { return s.x >= x0 + w; });
    if (!l || !r)
        return std::nullopt;
    return ColumnGap{x0 + w / 2, w, double(best_u) / r_count};
}

}  // namespace direct

TEST(ColumnGapSearches, AgreeWithTheDirectReading) {
    // Coarse coordinates make ties, shared starts and baselines on the edge
    // of a row's reach common; a few spans are vertical or have NaN
    // coordinates.
    std::mt19937 random(7);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    std::size_t gaps = 0;
    std::size_t grid_gaps = 0;
    for (int round = 0; round < 2000; ++round) {
        std::vector<PdfTextSpan> spans;
        int count = 2 + pick(40);
        int columns = 1 + pick(4);
        // Two groups of three have starts 17 apart: each step is a
        // candidate, and neighbouring candidates merge.
        double step = round % 3 == 0 ? 5.0 : 17.0;
        for (int i = 0; i < count; ++i) {
            double x = step * pick(12) + 90.0 * pick(columns);
            double y = 1.5 * pick(30);
            auto s = span(std::string(std::size_t(1 + pick(12)), 'a'))
                         .at(x, y)
                         .width(pick(10) == 0 ? 0.0 : 5.0 * pick(16))
                         .size(pick(6) == 0 ? 0.0 : 8.0 + 2.0 * pick(3))
                         .build();
            if (pick(25) == 0)
                s.is_vertical = true;
            if (pick(60) == 0)
                (pick(2) ? s.x : s.y) = nan;
            spans.push_back(s);
            // Every third group pairs starts 10 apart on one baseline: rows
            // too narrow to straddle single candidates, which then merge.
            if (round % 3 == 2) {
                s.x += 10.0;
                spans.push_back(s);
            }
        }
        SCOPED_TRACE(round);
        auto gap = find_column_gap(spans);
        ASSERT_EQ(gap, direct::column_gap(spans));
        auto grid = find_column_gap_statistical(spans, nullptr);
        ASSERT_EQ(grid, direct::column_gap_statistical(spans));
        gaps += gap.has_value();
        grid_gaps += grid.has_value();
    }
    // The groups exercise both outcomes of both searches.
    EXPECT_GT(gaps, 300u);
    EXPECT_GT(grid_gaps, 300u);
    EXPECT_LT(gaps, 2700u);
    EXPECT_LT(grid_gaps, 2700u);
}

}  // namespace column_gaps_test
}  // namespace zarn::pdf
