#include "pdf/src/text/coherence.h"

#include "pdf/src/text/numeric.h"
#include "pdf/tests/text/span_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace zarn::pdf {
namespace coherence_test {

using testing::span;

// A span whose centre is `centre` (zero width) on baseline `y`.
PdfTextSpan at_centre(double centre, double y, double size = 10.0) {
    return span("w").at(centre, y).width(0).size(size);
}

std::vector<PdfTextSpan> column_of(double centre, const std::vector<double>& baselines) {
    std::vector<PdfTextSpan> spans;
    for (double y : baselines)
        spans.push_back(at_centre(centre, y));
    return spans;
}

TEST(CoherenceScore, SharesOfStepsThatStayLevelOrGoDown) {
    struct Case {
        const char* name;
        std::vector<PdfTextSpan> spans;
        double score;
    };
    std::vector<PdfTextSpan> mixed_columns = column_of(150, {700, 690, 695, 680});  // 2 of 3 steps down
    for (auto& s : column_of(400, {700, 690}))
        mixed_columns.push_back(s);
    // Two columns read line by line across both: each column on its own
    // only moves down.
    std::vector<PdfTextSpan> across;
    for (double y : {700.0, 690.0, 680.0}) {
        across.push_back(at_centre(150, y));
        across.push_back(at_centre(400, y));
    }
    std::vector<PdfTextSpan> by_column = column_of(150, {700, 690, 680});
    for (auto& s : column_of(400, {700, 690, 680}))
        by_column.push_back(s);
    const Case cases[] = {
        {"no span", {}, 1.0},
        {"one span", {at_centre(100, 700)}, 1.0},
        {"top to bottom", column_of(100, {700, 690, 680, 670}), 1.0},
        {"bottom to top", column_of(100, {670, 680, 690, 700}), 0.0},
        {"one step up", column_of(100, {700, 690, 680, 695, 670}), 0.75},
        {"one baseline", {span("ab").at(100, 700).width(10), span("cd").at(112, 700).width(10)}, 1.0},
        {"columns read by column", by_column, 1.0},
        {"columns read across", across, 1.0},
        {"weighted columns", mixed_columns, (4.0 * 2.0 / 3.0 + 2.0) / 6.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(coherence_score(c.spans), c.score);
    }
}

TEST(CoherenceScore, ColumnThresholdIsTwiceTheUpperMedianFontSize) {
    // Sizes 10, 10, 12, 14: the median is 12, the threshold 24. In one
    // column the baselines 100, 200, 90, 190 have one step down of three
    // (score 1/3); split into two columns each steps down (score 1).
    auto page = [](double right) {
        return std::vector<PdfTextSpan>{at_centre(0, 100, 10), at_centre(right, 200, 10), at_centre(0, 90, 12),
                                        at_centre(right, 190, 14)};
    };
    EXPECT_DOUBLE_EQ(coherence_score(page(24.0)), 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(coherence_score(page(24.1)), 1.0);
}

TEST(CoherenceScore, NegativeWidthPutsTheCentreAtX) {
    // Centred at x (0), the first span shares the column of the others:
    // steps 100 -> 200 (up), 200 -> 90 (down), score 0.5. Centred at -50 it
    // would be a column of its own and the score 1.0.
    std::vector<PdfTextSpan> spans = {span("w").at(0, 100).width(-100), at_centre(0, 200), at_centre(0, 90)};
    EXPECT_DOUBLE_EQ(coherence_score(spans), 0.5);
}

TEST(CoherenceScore, SpansCountInTheColumnWithTheNearestMean) {
    // Centres 0, 15, 30, 45, 60 chain into one column (mean 30); 85 starts a
    // second (mean 85). The span at 60 lies nearer to 85 and counts there,
    // where its baseline is below the next: (4 + 0) / 6.
    std::vector<PdfTextSpan> spans = {at_centre(0, 100), at_centre(15, 90), at_centre(30, 80),
                                      at_centre(45, 70), at_centre(60, 50), at_centre(85, 60)};
    EXPECT_DOUBLE_EQ(coherence_score(spans), 4.0 / 6.0);
}

// The score as the rules read, scanning every column for every span.
double literal_score(const std::vector<PdfTextSpan>& spans) {
    std::size_t n = spans.size();
    if (n < 2)
        return 1.0;
    std::vector<double> sizes;
    for (const auto& s : spans)
        sizes.push_back(s.font_size);
    sort_values(sizes);
    double t = 2 * sizes[n / 2];
    std::vector<double> centres;
    for (const auto& s : spans)
        centres.push_back(s.x + fold_max(s.width, 0.0) * 0.5);
    std::vector<double> sorted = centres;
    sort_values(sorted);
    std::vector<std::vector<double>> columns{{sorted[0]}};
    for (std::size_t i = 1; i < n; ++i) {
        if (sorted[i] - sorted[i - 1] > t)
            columns.emplace_back();
        columns.back().push_back(sorted[i]);
    }
    std::vector<double> means;
    for (const auto& column : columns) {
        double sum = 0;
        for (double c : column)
            sum += c;
        means.push_back(sum / double(column.size()));
    }
    std::vector<std::size_t> assigned;
    for (double c : centres) {
        std::size_t best = 0;
        for (std::size_t k = 1; k < means.size(); ++k)
            if (total_less(std::fabs(c - means[k]), std::fabs(c - means[best])))
                best = k;
        assigned.push_back(best);
    }
    double total = 0;
    for (std::size_t k = 0; k < means.size(); ++k) {
        std::vector<double> ys;
        for (std::size_t i = 0; i < n; ++i)
            if (assigned[i] == k)
                ys.push_back(spans[i].y);
        std::size_t m = ys.size(), c = 0;
        for (std::size_t i = 1; i < m; ++i)
            c += ys[i] <= ys[i - 1] ? 1 : 0;
        total += m >= 2 ? double(m) * double(c) / double(m - 1) : m == 1 ? 1.0 : 0.0;
    }
    return total / double(n);
}

TEST(CoherenceScore, AgreesWithAScanOfEveryColumn) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double specials[] = {nan, -nan, inf, -inf, 0.0, -0.0};
    std::mt19937_64 random(11);
    for (int round = 0; round < 300; ++round) {
        std::vector<PdfTextSpan> spans;
        std::size_t count = random() % 30;
        for (std::size_t i = 0; i < count; ++i) {
            auto pick = [&](double spread) {
                return random() % 20 == 0 ? specials[random() % std::size(specials)]
                                          : double(random() % 1000) / 1000.0 * spread;
            };
            spans.push_back(span("w").at(pick(300), pick(100)).width(pick(40) - 5).size(pick(12)));
        }
        double expected = literal_score(spans);
        double score = coherence_score(spans);
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(score)) << round;
        } else {
            EXPECT_EQ(score, expected) << round;
        }
    }
}

TEST(CoherenceScore, ManyNarrowColumnsStayFast) {
    // 50,000 spans, each a column of its own: a scan of every column per span
    // would take billions of steps.
    std::vector<PdfTextSpan> spans;
    for (int i = 0; i < 50'000; ++i)
        spans.push_back(at_centre(100.0 * i, 700.0 - (i % 7)));
    EXPECT_DOUBLE_EQ(coherence_score(spans), 1.0);
}

}  // namespace coherence_test
}  // namespace zarn::pdf
