#include "pdf/src/table/edge_thinning.h"

#include "pdf/src/text/numeric.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace zarn::pdf {

namespace {

// Ascending total order. Baselines come from spans read top to bottom, so
// often descending already: reversing them sorts them, as equal keys are
// equal bit patterns.
void sort_ascending(std::vector<double>& values) {
    if (std::is_sorted(values.begin(), values.end(), total_greater))
        std::reverse(values.begin(), values.end());
    else
        sort_values(values);
}

template <class Keep>
void thin_sorted(std::vector<double>& values, Keep keep) {
    sort_ascending(values);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (kept == 0 || keep(std::fabs(values[i] - values[kept - 1])))
            values[kept++] = values[i];
    values.resize(kept);
}

}  // namespace

void thin_row_edges(std::vector<double>& values) {
    thin_sorted(values, [](double distance) { return distance > edge_step; });
}

void thin_positions(std::vector<double>& values) {
    thin_sorted(values, [](double distance) { return !(distance < edge_step); });
}

}  // namespace zarn::pdf
