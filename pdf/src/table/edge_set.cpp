#include "pdf/src/table/edge_set.h"

#include "pdf/src/text/numeric.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zarn::pdf {

namespace {

// The distance from `value` to its nearest entry of the ascending finite
// `sorted`, NaN when there is none. Rounded subtraction is monotonic, so
// |v - value| only grows away from value's place in the list: the nearest
// entry is one of the two beside that place.
double nearest_distance(const std::vector<double>& sorted, double value) {
    auto place = std::lower_bound(sorted.begin(), sorted.end(), value);
    double best = std::nan("");
    if (place != sorted.end())
        best = std::fabs(*place - value);
    if (place != sorted.begin())
        best = fold_min(best, std::fabs(*(place - 1) - value));
    return best;
}

}  // namespace

bool EdgeSet::insert(double value) {
    // Only finite values can lie within a finite tolerance of each other:
    // a NaN or infinite difference is never <= tolerance.
    if (std::isfinite(value) && nearest_distance(m_sorted, value) <= m_tolerance)
        return false;
    add(value);
    return true;
}

void EdgeSet::add(double value) {
    if (std::isfinite(value))
        m_sorted.insert(std::upper_bound(m_sorted.begin(), m_sorted.end(), value), value);
    m_values.push_back(value);
}

std::size_t count_with_partner(std::span<const double> values, std::span<const double> partners,
                               double tolerance) {
    std::vector<double> sorted;
    sorted.reserve(partners.size());
    for (double q : partners)
        if (std::isfinite(q))
            sorted.push_back(q);
    std::sort(sorted.begin(), sorted.end());
    std::size_t count = 0;
    for (double p : values)
        if (std::isfinite(p) && nearest_distance(sorted, p) < tolerance)
            ++count;
    return count;
}

}  // namespace zarn::pdf
