#include "pdf/src/table/column_starts.h"

#include "pdf/src/table/right_reach.h"
#include "pdf/src/text/numeric.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace zarn::pdf {

namespace {

// Word gaps narrower than six units are letter or word spacing; wide words
// (a table of long entries) widen that floor.
constexpr double min_gap_tolerance = 6.0;
constexpr double gap_tolerance_share = 0.15;

// Left edges less than this apart start the same column.
constexpr double left_edge_radius = 5.0;
// A column's text must end at least this far before the next column starts.
constexpr double min_column_gap = 6.0;
// Enough for any real table; keeps the clustering bounded on huge pages.
constexpr std::size_t max_left_edge_items = 2000;

struct LeftRight {
    double left = 0;
    double right = 0;
};

struct Cluster {
    double sum = 0;
    std::size_t count = 0;
    double mean() const { return sum / double(count); }
};

double gap_tolerance(std::span<const ColumnItem> items) {
    double sum = 0;
    for (const ColumnItem& item : items)
        sum += item.right - item.left;
    const double scaled = gap_tolerance_share * (sum / double(items.size()));
    // A NaN width leaves the floor.
    return scaled > min_gap_tolerance ? scaled : min_gap_tolerance;
}

// The midpoints of the wide gaps between neighbouring words of every line
// holding two words or more, and the number of such lines. `items` are
// sorted top line first, then left to right.
std::size_t gap_midpoints(std::span<const ColumnItem> items, double tolerance, std::vector<double>& midpoints) {
    std::vector<LeftRight> line;
    std::size_t lines = 0;
    auto close_line = [&] {
        if (line.size() < 2)
            return;
        ++lines;
        stable_sort_ascending(line, [](const LeftRight& pair) { return pair.left; });
        for (std::size_t i = 1; i < line.size(); ++i) {
            const LeftRight& p = line[i - 1];
            const LeftRight& q = line[i];
            if (q.left - p.right >= tolerance)
                midpoints.push_back((p.right + q.left) / 2);
        }
    };
    double reference = items.front().baseline;
    for (const ColumnItem& item : items) {
        // A NaN difference opens a line too.
        if (!(std::fabs(reference - item.baseline) <= tolerance)) {
            close_line();
            line.clear();
            reference = item.baseline;
        }
        line.push_back(LeftRight{item.left, item.right});
    }
    close_line();
    return lines;
}

// The means of the clusters of the ascending `values` that hold at least
// `support` members; a value joins the last cluster when it lies less than
// `tolerance` from its mean.
std::vector<double> supported_means(std::span<const double> values, double tolerance, std::size_t support) {
    std::vector<double> means;
    Cluster cluster;
    auto close_cluster = [&] {
        if (cluster.count >= support)
            means.push_back(cluster.mean());
    };
    for (double value : values) {
        if (cluster.count > 0 && std::fabs(value - cluster.mean()) < tolerance) {
            cluster.sum += value;
            ++cluster.count;
            continue;
        }
        if (cluster.count > 0)
            close_cluster();
        cluster = Cluster{value, 1};
    }
    if (cluster.count > 0)
        close_cluster();
    return means;
}

}  // namespace

std::vector<double> columns_from_word_gaps(std::span<const ColumnItem> items, std::size_t line_count) {
    if (items.size() < 4 || line_count < 2)
        return {};
    std::vector<ColumnItem> sorted(items.begin(), items.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const ColumnItem& a, const ColumnItem& b) {
        const auto ka = total_order_key(a.baseline);
        const auto kb = total_order_key(b.baseline);
        if (ka != kb)
            return ka > kb;
        return total_less(a.left, b.left);
    });
    const double tolerance = gap_tolerance(sorted);

    std::vector<double> midpoints;
    const std::size_t lines = gap_midpoints(sorted, tolerance, midpoints);
    if (lines < 2 || midpoints.empty())
        return {};
    sort_values(midpoints);
    const std::vector<double> means = supported_means(midpoints, tolerance, std::max<std::size_t>(lines / 2, 2));
    if (means.empty())
        return {};

    // The lefts that can be compared, ascending: the first left beyond a
    // threshold is then one binary search away. Ascending means give
    // ascending candidates, so the start nearest to a candidate is always
    // the last one taken.
    std::vector<double> lefts;
    lefts.reserve(sorted.size());
    for (const ColumnItem& item : sorted)
        if (!std::isnan(item.left))
            lefts.push_back(item.left);
    sort_values(lefts);
    std::vector<double> starts;
    if (lefts.empty())
        return starts;
    starts.push_back(lefts.front());
    for (double mean : means) {
        auto found = std::upper_bound(lefts.begin(), lefts.end(), mean - tolerance, std::less<double>());
        if (found == lefts.end())
            continue;
        if (std::fabs(starts.back() - *found) < tolerance)
            continue;
        starts.push_back(*found);
    }
    sort_values(starts);
    return starts;
}

std::vector<double> columns_from_left_edges(std::span<const ColumnItem> items) {
    const auto taken = items.first(std::min(items.size(), max_left_edge_items));
    std::vector<double> lefts;
    lefts.reserve(taken.size());
    for (const ColumnItem& item : taken)
        lefts.push_back(item.left);
    sort_values(lefts);

    const RightReach reach(taken);
    std::vector<double> starts;
    std::vector<double> extents;
    for (double left : lefts) {
        // Starts ascend at least the radius apart and every left edge lies
        // at or beyond the last start, so only the last can be near.
        if (!starts.empty() && std::fabs(left - starts.back()) < left_edge_radius) {
            const double reached =
                reach.max_right(left, left_edge_radius, -std::numeric_limits<double>::infinity());
            if (reached > extents.back())
                extents.back() = reached;
            continue;
        }
        starts.push_back(left);
        extents.push_back(reach.max_right(left, left_edge_radius, left));
    }
    for (std::size_t i = 0; i + 1 < starts.size(); ++i)
        if (starts[i + 1] - extents[i] >= min_column_gap)
            return starts;
    return {};
}

}  // namespace zarn::pdf
