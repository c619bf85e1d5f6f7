/*
 * Checks two ways of finding where table columns begin: columns_from_word_gaps, which looks for
 * white space recurring over several lines, and columns_from_left_edges, which clusters the left
 * edges of the items. Both take ColumnItem values and return the starts in ascending order, or an
 * empty list when they find no columns. Hand-made layouts with values at and just beside the
 * thresholds come first. After them plain_word_gaps and plain_left_edges spell out the same rules
 * as linear scans, and the last test runs both versions on random_items and demands equal results.
 */
#include "pdf/src/table/column_starts.h"

#include "pdf/src/text/numeric.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace zarn::pdf {
namespace column_starts_test {

constexpr double inf = std::numeric_limits<double>::infinity();
// Inside the namespace this hides the C library function of the same name that <cmath> may declare
// globally.
const double nan = std::numeric_limits<double>::quiet_NaN();

ColumnItem item(double left, double right, double baseline) { return ColumnItem{left, right, baseline}; }

// Equal values, a NaN matching a NaN.
bool same_values(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size())
        return false;
    // The == of std::vector would reject two NaNs, since NaN is unequal to itself. Zeros of either
    // sign still count as equal here.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i]))))
            return false;
    return true;
}

std::string describe(const std::vector<double>& values) {
    std::string out;
    // std::to_string prints six decimals, so values that differ by less look alike in a failure
    // message.
    for (double v : values)
        out += std::to_string(v) + " ";
    return out;
}

// Two words a line: one at 72 reaching 140, one at `right_left` reaching
// `right_left` + 60, on the given baselines.
std::vector<ColumnItem> two_word_lines(std::initializer_list<double> baselines, double right_left = 300) {
    std::vector<ColumnItem> items;
    for (double y : baselines) {
        items.push_back(item(72, 140, y));
        items.push_back(item(right_left, right_left + 60, y));
    }
    return items;
}

TEST(ColumnsFromWordGaps, FindsNothingWithoutTwoLinesOfWords) {
    struct Case {
        std::string name;
        std::vector<ColumnItem> items;
        std::size_t line_count;
    };
    // Each case fails a different condition. In the last one the widths 68 and 57 average 62.5, so
    // a gap must reach 0.15 * 62.5 = 9.375, and the 3 units between 140 and 143 do not.
    const Case cases[] = {
        {"three items", {item(72, 140, 700), item(300, 360, 700), item(72, 140, 680)}, 2},
        {"one line", {item(72, 140, 700), item(300, 360, 700), item(420, 460, 700), item(500, 540, 700)}, 2},
        {"one line counted", two_word_lines({700, 680, 660}), 1},
        {"single words on each line", {item(72, 140, 700), item(300, 360, 680), item(72, 140, 660), item(300, 360, 640)}, 4},
        {"no wide gap", {item(72, 140, 700), item(143, 200, 700), item(72, 140, 680), item(143, 200, 680)}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(columns_from_word_gaps(c.items, c.line_count).empty());
    }
}

TEST(ColumnsFromWordGaps, StartsAtTheSmallestLeftAndPastEachRecurringGap) {
    struct Case {
        std::string name;
        std::vector<ColumnItem> items;
        std::vector<double> starts;
    };
    // Words 28 and 30 wide give a mean width of 29 and the floor tolerance
    // of 6; words 80 wide give 12.
    auto narrow_pair = [](double gap) {
        return std::vector<ColumnItem>{item(72, 100, 700), item(100 + gap, 130 + gap, 700), item(72, 100, 680),
                                       item(100 + gap, 130 + gap, 680)};
    };
    auto wide_pair = [](double gap) {
        return std::vector<ColumnItem>{item(0, 80, 700), item(80 + gap, 160 + gap, 700), item(0, 80, 680),
                                       item(80 + gap, 160 + gap, 680)};
    };
    // Reversing the list puts the right word of each line before the left one, while the baselines
    // are out of order too, so both sort keys are needed.
    std::vector<ColumnItem> unordered = two_word_lines({660, 700, 680});
    std::reverse(unordered.begin(), unordered.end());
    const Case cases[] = {
        {"two columns on three lines", two_word_lines({700, 680, 660}), {72, 300}},
        {"input order does not matter", unordered, {72, 300}},
        {"gap of exactly the floor tolerance", narrow_pair(6.0), {72, 106}},
        {"gap just under the floor tolerance", narrow_pair(5.9), {}},
        {"wide words: gap of 12", wide_pair(12.0), {0, 92}},
        {"wide words: gap of 11", wide_pair(11.0), {}},
        // Baselines 5.9 apart are one line at a tolerance of 6, so the two
        // words of the top line meet on it; 6.1 apart each stands alone.
        {"baselines 5.9 apart share a line",
         {item(72, 100, 700), item(200, 230, 694.1), item(72, 100, 680), item(200, 230, 680)},
         {72, 200}},
        {"baselines 6.1 apart do not",
         {item(72, 100, 700), item(200, 230, 693.9), item(72, 100, 680), item(200, 230, 680)},
         {}},
        // Two gap clusters whose first left beyond them is the same word
        // give one start, not two.
        {"starts are not repeated",
         {item(72, 100, 700), item(160, 200, 700), item(72, 100, 680), item(160, 200, 680), item(72, 130, 660),
          item(160, 200, 660), item(72, 130, 640), item(160, 200, 640)},
         {72, 160}},
        // A NaN width leaves the tolerance at its floor.
        {"NaN width", {item(72, 100, 700), item(106, 130, 700), item(72, 100, 680), item(106, 130, 680), item(nan, nan, 660)}, {72, 106}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixed 3 only has to pass the minimum of two lines. The support a gap needs is taken
        // from the lines rebuilt out of the baselines, as plain_word_gaps shows.
        const std::vector<double> starts = columns_from_word_gaps(c.items, 3);
        EXPECT_TRUE(same_values(starts, c.starts)) << describe(starts);
    }
}

TEST(ColumnsFromWordGaps, AGapNeedsSupportFromHalfTheLines) {
    // `gapped` of `lines` lines have a word at 300 after the word at 72;
    // the others have words closing the gap.
    auto layout = [](int lines, int gapped) {
        std::vector<ColumnItem> items;
        for (int i = 0; i < lines; ++i) {
            const double y = 700 - 20.0 * i;
            items.push_back(item(72, 140, y));
            items.push_back(i < gapped ? item(300, 360, y) : item(142, 200, y));
        }
        return items;
    };
    struct Case {
        int lines;
        int gapped;
        bool found;
    };
    const Case cases[] = {
        {5, 1, false},  // support 2
        {5, 2, true},
        {9, 3, false},  // support 9 / 2 = 4
        {9, 4, true},
        {2, 2, true},   // support at least 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lines) + " lines, " + std::to_string(c.gapped) + " gapped");
        const std::vector<double> starts = columns_from_word_gaps(layout(c.lines, c.gapped), std::size_t(c.lines));
        EXPECT_EQ(starts, c.found ? std::vector<double>({72, 300}) : std::vector<double>()) << describe(starts);
    }
}

TEST(ColumnsFromLeftEdges, ReturnsStartsOnlyWhenAColumnEndsWellBeforeTheNext) {
    struct Case {
        std::string name;
        std::vector<ColumnItem> items;
        std::vector<double> starts;
    };
    // The three left edges 72 to 74 form one column whose reach is the largest right edge among
    // them. With `first_reach` 194 the next start at 200 is exactly 6 away, with 196 only 4.
    auto two_columns = [](double first_reach) {
        return std::vector<ColumnItem>{item(72, 120, 700), item(73, first_reach, 690), item(74, 130, 680),
                                       item(200, 240, 700), item(201, 260, 690)};
    };
    // A single gap of 6 or more makes the finder return all starts, narrow neighbours included:
    // with edges 72, 77 and 90 the first gap is 77 - 72 = 5, but 90 - 80 = 10 suffices.
    const Case cases[] = {
        {"gap of 50", two_columns(150), {72, 200}},
        {"gap of exactly 6", two_columns(194), {72, 200}},
        {"gap under 6", two_columns(196), {}},
        {"one column", {item(72, 120, 700), item(73, 150, 690), item(76.9, 130, 680)}, {}},
        // 5.0 apart is a new start, 4.9 apart the same one.
        {"left edges exactly 5 apart", {item(72, 72, 700), item(77, 80, 690), item(90, 100, 680)}, {72, 77, 90}},
        {"left edges 4.9 apart", {item(72, 72, 700), item(76.9, 80, 690), item(90, 100, 680)}, {72, 90}},
        // The edge at 76 joins the column at 72 and brings the reach of the
        // text at 80.9 into it, closing the gap before that start.
        {"a joined edge widens its column", {item(72, 73, 700), item(76, 74.9, 690), item(80.9, 90, 680)}, {}},
        {"without that edge the gap stays", {item(72, 73, 700), item(80.9, 90, 680)}, {72, 80.9}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> starts = columns_from_left_edges(c.items);
        EXPECT_EQ(starts, c.starts) << describe(starts);
    }
}

TEST(ColumnsFromLeftEdges, ClustersOnlyTheFirst2000Items) {
    std::vector<ColumnItem> items(2000, item(72, 140, 700));
    // Beyond the first 2,000 items: a second column that would count.
    items.push_back(item(300, 360, 700));
    EXPECT_TRUE(columns_from_left_edges(items).empty());
    // Index 1999 is the last one looked at. Now 300 - 140 = 160 separates the columns, so both
    // starts come back.
    items[1999] = item(300, 360, 700);
    EXPECT_EQ(columns_from_left_edges(items), std::vector<double>({72, 300}));
}

// The finders as plain scans, to check the searches against.
std::vector<double> plain_word_gaps(std::span<const ColumnItem> items, std::size_t line_count) {
    // Two lines of two words each take at least four items.
    if (items.size() < 4 || line_count < 2)
        return {};
    std::vector<ColumnItem> sorted(items.begin(), items.end());
    // Lines run from the largest baseline down, words from left to right. A plain < is no valid
    // ordering once NaNs are present, and std::stable_sort requires one, hence the total-order
    // helpers.
    std::stable_sort(sorted.begin(), sorted.end(), [](const ColumnItem& a, const ColumnItem& b) {
        if (total_order_key(a.baseline) != total_order_key(b.baseline))
            return total_greater(a.baseline, b.baseline);
        return total_less(a.left, b.left);
    });
    double sum = 0;
    for (const ColumnItem& i : sorted)
        sum += i.right - i.left;
    const double w = sum / double(sorted.size());
    // The NaN check must come first: std::max(NaN, 6.0) returns its first argument, so the floor
    // alone would not catch it.
    const double tol = std::isnan(w) ? 6.0 : std::max(0.15 * w, 6.0);
    std::vector<std::vector<ColumnItem>> lines;
    std::vector<ColumnItem> line;
    double reference = 0;
    for (const ColumnItem& i : sorted) {
        // The reference is the first baseline of the line, not the previous word's, so a line
        // cannot drift: at a tolerance of 6, baselines 700, 695 and 690 split before 690. The
        // negated test also makes a NaN distance start a new line.
        if (line.empty() || !(std::fabs(reference - i.baseline) <= tol)) {
            // Lines of one word are left out, so they neither offer gaps nor raise the support a
            // gap needs.
            if (line.size() >= 2)
                lines.push_back(line);
            line.clear();
            reference = i.baseline;
        }
        line.push_back(i);
    }
    // The loop stores a line only when the next one begins, so the last line is stored here.
    if (line.size() >= 2)
        lines.push_back(line);
    if (lines.size() < 2)
        return {};
    std::vector<double> candidates;
    for (auto& l : lines) {
        // Words of one line may differ slightly in baseline, and the first sort ordered those by
        // baseline before left edge. Measuring gaps between neighbours needs them from left to
        // right.
        stable_sort_ascending(l, [](const ColumnItem& i) { return i.left; });
        // A gap is represented by its midpoint: a word ending at 140 and the next starting at 300
        // give 220. Comparisons with NaN are false, so such an edge gives no candidate.
        for (std::size_t k = 1; k < l.size(); ++k)
            if (l[k].left - l[k - 1].right >= tol)
                candidates.push_back((l[k - 1].right + l[k].left) / 2);
    }
    if (candidates.empty())
        return {};
    sort_values(candidates);
    std::vector<std::pair<double, std::size_t>> clusters;
    // Each cluster holds a sum and a count, and a candidate is compared with the mean of the
    // latest cluster only, which relies on the sorted order. At a tolerance of 6, 130 and 134 join
    // with mean 132, and 137 joins as well, being 5 away.
    for (double c : candidates) {
        if (!clusters.empty() && std::fabs(c - clusters.back().first / double(clusters.back().second)) < tol) {
            clusters.back().first += c;
            ++clusters.back().second;
        } else {
            clusters.push_back({c, 1});
        }
    }
    // Integer division rounds down, so nine lines ask for 4 and five for 2. The lower bound of 2
    // keeps a gap seen on one line from making a column.
    const std::size_t support = std::max<std::size_t>(lines.size() / 2, 2);
    std::vector<double> means;
    for (const auto& [s, count] : clusters)
        if (count >= support)
            means.push_back(s / double(count));
    if (means.empty())
        return {};
    auto smallest_left = [&](double above) {
        std::optional<double> m;
        for (const ColumnItem& i : sorted)
            if (i.left > above && (!m || total_less(i.left, *m)))
                m = i.left;
        return m;
    };
    std::optional<double> smallest;
    for (const ColumnItem& i : sorted)
        if (!std::isnan(i.left) && (!smallest || total_less(i.left, *smallest)))
            smallest = i.left;
    // Dereferencing is valid because a candidate exists by now, and a gap could only pass its test
    // with a left edge that is not NaN.
    std::vector<double> starts{*smallest};
    for (double g : means) {
        std::optional<double> m = smallest_left(g - tol);
        if (!m)
            continue;
        // Different gaps can lead to the same word. Midpoints 130 and 145 with a word at 160 after
        // both would otherwise add 160 twice.
        bool near = false;
        for (double s : starts)
            near = near || std::fabs(s - *m) < tol;
        if (!near)
            starts.push_back(*m);
    }
    sort_values(starts);
    return starts;
}

std::vector<double> plain_left_edges(std::span<const ColumnItem> items) {
    // Both the clustering and the reaches below use this slice, so items past the limit can
    // neither add a start nor widen a column.
    const auto taken = items.first(std::min<std::size_t>(items.size(), 2000));
    std::vector<double> lefts;
    for (const ColumnItem& i : taken)
        lefts.push_back(i.left);
    sort_values(lefts);
    std::vector<double> starts;
    std::vector<double> extents;
    for (double v : lefts) {
        // Distance is measured to the edge that opened the column, not to a mean: after 72 and 76,
        // an edge at 80 is 8 away from 72 and opens a new column.
        std::optional<std::size_t> column;
        for (std::size_t c = 0; c < starts.size() && !column; ++c)
            if (std::fabs(v - starts[c]) < 5.0)
                column = c;
        // A new column reaches at least its own start, even if its items run backwards. For a
        // joining edge -inf lets only real right edges count.
        double reach = column ? -inf : v;
        // The window is centred on this edge, not on the column's start, so a joining edge can
        // bring in items that later open a column themselves. An infinite or NaN edge matches
        // nothing, itself included, as the difference is NaN.
        for (const ColumnItem& i : taken)
            if (std::fabs(i.left - v) < 5.0)
                reach = fold_max(reach, i.right);
        if (column) {
            if (reach > extents[*column])
                extents[*column] = reach;
        } else {
            starts.push_back(v);
            extents.push_back(reach);
        }
    }
    // Writing i + 1 < size() avoids the unsigned wrap of size() - 1 when there are no starts. The
    // last column has no successor, so its reach is not tested.
    for (std::size_t i = 0; i + 1 < starts.size(); ++i)
        if (starts[i + 1] - extents[i] >= 6.0)
            return starts;
    return {};
}

// Items from small pools, so that equal values, values exactly 3, 5 and 6
// apart, infinities, NaNs and signed zeros meet often.
std::vector<ColumnItem> random_items(std::mt19937_64& random, std::size_t count) {
    const double lefts[] = {0.0, -0.0, 3.0, 5.0, 6.0, 11.0, 72.0, 75.0, 77.0, 78.0, 140.0, 200.0, 206.0, inf, -inf, nan, -nan, 1e308};
    const double widths[] = {0.0, 1.0, 3.0, 5.0, 6.0, 40.0, 60.0, 80.0, 130.0, nan, inf, -2.0};
    const double baselines[] = {700.0, 700.0, 697.0, 694.0, 693.9, 688.0, 680.0, 674.0, nan, -inf};
    // Taking the pool by reference keeps its array type. By value it would decay to a pointer and
    // std::size would not compile.
    auto pick = [&](const auto& pool) { return pool[random() % std::size(pool)]; };
    std::vector<ColumnItem> items;
    for (std::size_t i = 0; i < count; ++i) {
        const double left = pick(lefts);
        items.push_back(item(left, left + pick(widths), pick(baselines)));
    }
    return items;
}

TEST(ColumnStarts, SearchesGiveThePlainScansResults) {
    for (std::uint64_t seed = 1; seed <= 3000; ++seed) {
        // A fresh generator per seed makes each round independent, so the seed shown by the trace
        // is enough to repeat a failing one by itself.
        std::mt19937_64 random(seed);
        const std::vector<ColumnItem> items = random_items(random, 1 + random() % 24);
        // Counts run from 0 to 5, so the early return for fewer than two lines is met as well.
        const std::size_t line_count = random() % 6;
        SCOPED_TRACE(seed);
        const auto gaps = columns_from_word_gaps(items, line_count);
        const auto expected_gaps = plain_word_gaps(items, line_count);
        // Starts can be infinite and inputs hold NaNs, so the comparison goes through same_values.
        // The assertion stops at the first differing seed instead of reporting thousands.
        ASSERT_TRUE(same_values(gaps, expected_gaps)) << describe(gaps) << "| " << describe(expected_gaps);
        const auto edges = columns_from_left_edges(items);
        const auto expected_edges = plain_left_edges(items);
        ASSERT_TRUE(same_values(edges, expected_edges)) << describe(edges) << "| " << describe(expected_edges);
    }
}

}  // namespace column_starts_test
}  // namespace zarn::pdf
