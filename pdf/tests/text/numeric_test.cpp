#include "pdf/src/text/numeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace zarn::pdf {
namespace numeric_test {

constexpr double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

std::uint64_t bits(double value) { return std::bit_cast<std::uint64_t>(value); }

TEST(TotalOrder, RanksEveryKindOfDouble) {
    // Ascending: negative NaN, -inf, finite, -0.0 before +0.0, +inf, positive NaN.
    const std::vector<double> ascending = {-nan, -inf, -1e308, -1.0, -5e-324, -0.0, 0.0, 5e-324, 1.0, 1e308, inf, nan};
    for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(total_less(ascending[i], ascending[i + 1]));
        EXPECT_FALSE(total_less(ascending[i + 1], ascending[i]));
        EXPECT_TRUE(total_greater(ascending[i + 1], ascending[i]));
        EXPECT_FALSE(total_less(ascending[i], ascending[i]));
    }
}

TEST(TotalOrder, SortPlacesNaNsAtTheEndsAndKeepsEqualKeysInOrder) {
    struct Item {
        double key;
        int id;
    };
    std::vector<Item> items = {{2.0, 0}, {nan, 1}, {-0.0, 2}, {1.0, 3}, {0.0, 4}, {-nan, 5}, {1.0, 6}, {-inf, 7}};
    stable_sort_ascending(items, [](const Item& item) { return item.key; });
    std::vector<int> ids;
    for (const auto& item : items)
        ids.push_back(item.id);
    EXPECT_EQ(ids, (std::vector<int>{5, 7, 2, 4, 3, 6, 0, 1}));

    stable_sort_descending(items, [](const Item& item) { return item.key; });
    ids.clear();
    for (const auto& item : items)
        ids.push_back(item.id);
    // Equal keys (3 and 6) keep the order they had before this sort.
    EXPECT_EQ(ids, (std::vector<int>{1, 0, 3, 6, 4, 2, 7, 5}));
}

TEST(Median, TakesTheUpperMiddleElementOfTheSortedValues) {
    struct Case {
        std::vector<double> values;
        double median;
    };
    const Case cases[] = {
        {{7.0}, 7.0},
        {{10.0, 14.0, 12.0, 10.0}, 12.0},  // index 2 of 10, 10, 12, 14: no average
        {{3.0, 1.0, 2.0}, 2.0},
        {{1.0, 2.0}, 2.0},
        {{nan, 1.0, 2.0}, 2.0},  // NaN sorts last
        {{-nan, 1.0, 2.0}, 1.0},  // a negative NaN first
    };
    for (const auto& c : cases) {
        auto median = median_of(c.values);
        ASSERT_TRUE(median.has_value());
        EXPECT_EQ(*median, c.median);
    }
    EXPECT_EQ(median_of({}), std::nullopt);
    auto zero = median_of({0.0, -0.0});
    ASSERT_TRUE(zero.has_value());
    EXPECT_EQ(bits(*zero), bits(0.0));  // -0.0 sorts below +0.0
}

TEST(Folds, TakeTheOtherOperandOfANaN) {
    EXPECT_EQ(fold_min(nan, 3.0), 3.0);
    EXPECT_EQ(fold_min(3.0, nan), 3.0);
    EXPECT_EQ(fold_max(nan, 3.0), 3.0);
    EXPECT_EQ(fold_max(3.0, nan), 3.0);
    EXPECT_EQ(fold_min(2.0, 3.0), 2.0);
    EXPECT_EQ(fold_max(2.0, 3.0), 3.0);
    EXPECT_EQ(fold_min(-inf, 3.0), -inf);
    EXPECT_TRUE(std::isnan(fold_max(nan, nan)));
}

TEST(SaturatingCast, ClampsTruncatesAndMapsNaNToZero) {
    EXPECT_EQ(saturating_cast<std::int32_t>(2.9), 2);
    EXPECT_EQ(saturating_cast<std::int32_t>(-2.9), -2);
    EXPECT_EQ(saturating_cast<std::int32_t>(nan), 0);
    EXPECT_EQ(saturating_cast<std::int32_t>(inf), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(saturating_cast<std::int32_t>(-inf), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(saturating_cast<std::int32_t>(3e9), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(saturating_cast<std::uint64_t>(-1.0), 0u);
    EXPECT_EQ(saturating_cast<std::uint64_t>(1e30), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(saturating_cast<std::int64_t>(9.3e18), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(saturating_cast<std::uint64_t>(4096.5), 4096u);
}

TEST(FirstWithinSorted, FindsTheLowestValueInReach) {
    const std::vector<double> sorted = {-nan, -inf, 10.0, 12.0, 20.0, inf, nan};
    EXPECT_EQ(first_within_sorted(sorted, 11.0, 2.0), 2u);
    EXPECT_EQ(first_within_sorted(sorted, 14.0, 2.0), 3u);
    EXPECT_EQ(first_within_sorted(sorted, 14.1, 2.0), std::nullopt);
    EXPECT_EQ(first_within_sorted(sorted, 22.0, 2.0), 4u);
    EXPECT_EQ(first_within_sorted(sorted, nan, 2.0), std::nullopt);
    EXPECT_EQ(first_within_sorted(sorted, inf, 2.0), std::nullopt);
    EXPECT_EQ(first_within_sorted({}, 1.0, 2.0), std::nullopt);
}

TEST(BaselineGroups, JoinsTheFirstGroupWithinReachAndOpensUpToTheCap) {
    BaselineGroups groups(2.0, 4);
    EXPECT_EQ(groups.find_or_open(100.0), 0u);
    EXPECT_EQ(groups.find_or_open(101.9), 0u);  // within 2.0 of the reference 100.0
    EXPECT_EQ(groups.find_or_open(102.1), 1u);  // the reference does not move
    EXPECT_EQ(groups.find_or_open(97.5), 2u);
    // 98.4 lies 0.9 from 97.5 and 1.6 from 100.0: the group created first wins.
    EXPECT_EQ(groups.find_or_open(98.4), 0u);
    EXPECT_EQ(groups.reference(1), 102.1);
    EXPECT_EQ(groups.find_or_open(nan), 3u);  // NaN opens a group that nothing joins
    EXPECT_TRUE(groups.full());
    EXPECT_EQ(groups.find_or_open(nan), std::nullopt);
    EXPECT_EQ(groups.find_or_open(500.0), std::nullopt);
    EXPECT_EQ(groups.find(101.0), 0u);
    std::vector<std::size_t> within;
    groups.for_each_within(99.0, [&](std::size_t group) { within.push_back(group); });
    EXPECT_EQ(within, (std::vector<std::size_t>{2, 0}));  // ascending reference
}

TEST(BaselineGroups, NearestPrefersTheSmallestDistanceThenTheFirstGroup) {
    BaselineGroups groups(2.0, 10);
    for (double reference : {nan, 110.0, 90.0, 100.0, inf})
        groups.find_or_open(reference);
    EXPECT_EQ(groups.nearest(104.0), 3u);
    EXPECT_EQ(groups.nearest(95.0), 2u);   // 5 from 90 and from 100: 90 was created first
    EXPECT_EQ(groups.nearest(nan), 0u);    // every distance NaN
    EXPECT_EQ(groups.nearest(inf), 1u);    // inf - inf is NaN; finite references tie at infinity
    EXPECT_EQ(groups.nearest(-inf), 1u);
    EXPECT_EQ(BaselineGroups(2.0, 1).nearest(1.0), std::nullopt);
}

// The lookups answer exactly what a scan over the groups in creation order
// answers, for values that mix NaN, infinities, signed zeros and values that
// differ from others by less than the rounding of their differences.
TEST(BaselineGroups, MatchesAScanInCreationOrder) {
    auto scan_find = [](const std::vector<double>& refs, double value) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < refs.size(); ++i)
            if (std::fabs(refs[i] - value) <= 2.0)
                return i;
        return std::nullopt;
    };
    auto scan_nearest = [](const std::vector<double>& refs, double value) {
        std::size_t best = 0;
        for (std::size_t i = 1; i < refs.size(); ++i) {
            double d = std::fabs(refs[i] - value);
            double b = std::fabs(refs[best] - value);
            if (!std::isnan(d) && (std::isnan(b) || d < b))
                best = i;
        }
        return best;
    };
    std::mt19937_64 random(7);
    const double specials[] = {nan, -nan, inf, -inf, 0.0, -0.0, 1e20, -1e20, 1e300, -1e300, 2.0, -2.0};
    auto draw = [&]() -> double {
        switch (random() % 4) {
        case 0:
            return specials[random() % std::size(specials)];
        case 1:
            return double(random() % 40000) * 0.25;  // dense: many in reach of each other
        case 2:
            return 1e20 + double(random() % 8) * 16384.0;  // differences beyond the rounding of 1e20
        default:
            return double(std::int64_t(random() % 100000) - 50000) * 0.1;
        }
    };
    for (int round = 0; round < 210; ++round) {
        // The last rounds open thousands of groups, so the index's lists
        // are merged many times over.
        bool large = round >= 200;
        std::size_t cap = large ? 5'000 : 1 + random() % 40;
        int values = large ? 3'000 : 80;
        BaselineGroups groups(2.0, cap);
        std::vector<double> refs;
        for (int i = 0; i < values; ++i) {
            double value = draw();
            auto expected = scan_find(refs, value);
            if (!expected && refs.size() < cap) {
                expected = refs.size();
                refs.push_back(value);
            }
            ASSERT_EQ(groups.find_or_open(value), expected) << "value " << value << " round " << round;
        }
        for (int i = 0; i < 40; ++i) {
            double value = draw();
            ASSERT_EQ(groups.nearest(value), scan_nearest(refs, value)) << "value " << value << " round " << round;
        }
    }
}

// The same at other tolerances, where the buckets hold references of another
// scale, are not used at all (a tolerance of 0, negative, NaN, or whose
// double overflows), or cannot number them (a subnormal tolerance): values on
// and beside bucket boundaries and around the magnitude from which
// references go to the ordered index instead, and every match of
// for_each_within in ascending reference order.
TEST(BaselineGroups, MatchesAScanAtEveryTolerance) {
    const double largest = std::numeric_limits<double>::max();
    const double tolerances[] = {2.0,    5.0,     std::nextafter(5.0, 0.0), 0.75, 1e-300, 5e-324,
                                 1e300,  largest, 0.0,                      -1.0, nan};
    std::mt19937_64 random(11);
    for (double tolerance : tolerances) {
        SCOPED_TRACE(tolerance);
        auto scan = [&](const std::vector<double>& refs, double value) {
            std::vector<std::size_t> within;
            for (std::size_t i = 0; i < refs.size(); ++i)
                if (std::fabs(refs[i] - value) <= tolerance)
                    within.push_back(i);
            return within;
        };
        const double width = 2 * tolerance;
        const double edge = BaselineGroups::bucket_number_limit * width;
        auto signed_value = [&](double magnitude) { return random() % 2 ? magnitude : -magnitude; };
        auto draw = [&]() -> double {
            switch (random() % 5) {
            case 0: {
                const double specials[] = {nan, inf, -inf, 0.0, -0.0, largest, -largest, tolerance, -tolerance};
                return specials[random() % std::size(specials)];
            }
            case 1:
                return signed_value(double(random() % 400) * tolerance / 4);
            case 2:  // around the magnitude where the buckets end
                return signed_value(edge + double(std::int64_t(random() % 64) - 32) * tolerance / 4);
            case 3: {  // on a bucket boundary or one step beside it
                double boundary = double(std::int64_t(random() % 200) - 100) * width;
                switch (random() % 3) {
                case 0:
                    return boundary;
                case 1:
                    return std::nextafter(boundary, inf);
                default:
                    return std::nextafter(boundary, -inf);
                }
            }
            default:  // a boundary's reach
                return double(std::int64_t(random() % 200) - 100) * width + signed_value(tolerance);
            }
        };
        for (int round = 0; round < 150; ++round) {
            std::size_t cap = 1 + random() % 60;
            BaselineGroups groups(tolerance, cap);
            std::vector<double> refs;
            for (int i = 0; i < 120; ++i) {
                double value = draw();
                auto within = scan(refs, value);
                std::vector<std::size_t> listed;
                groups.for_each_within(value, [&](std::size_t group) { listed.push_back(group); });
                std::vector<std::size_t> ascending = within;
                std::stable_sort(ascending.begin(), ascending.end(),
                                 [&](std::size_t a, std::size_t b) { return total_less(refs[a], refs[b]); });
                ASSERT_EQ(listed, ascending) << "value " << value << " round " << round;
                std::optional<std::size_t> expected;
                if (!within.empty())
                    expected = within.front();
                else if (refs.size() < cap)
                    expected = refs.size();
                if (expected == refs.size())
                    refs.push_back(value);
                ASSERT_EQ(groups.find_or_open(value), expected) << "value " << value << " round " << round;
            }
        }
    }
}

}  // namespace numeric_test
}  // namespace zarn::pdf
