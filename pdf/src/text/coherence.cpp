#include "pdf/src/text/coherence.h"

#include "pdf/src/text/numeric.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace zarn::pdf {

namespace {

// Pages of at most this many columns find a span's column by a scan.
constexpr std::size_t scanned_columns = 8;

}  // namespace

double coherence_score(std::span<const PdfTextSpan> spans) {
    const std::size_t n = spans.size();
    if (n < 2)
        return 1.0;

    std::vector<double> values(n);
    for (std::size_t i = 0; i < n; ++i)
        values[i] = spans[i].font_size;
    const double threshold = 2 * *median_in_place(values);

    std::vector<double> centres(n);
    for (std::size_t i = 0; i < n; ++i)
        centres[i] = spans[i].x + fold_max(spans[i].width, 0.0) * 0.5;

    // Columns: runs of the sorted centres, a step wider than the threshold
    // starting the next. A NaN step never starts one.
    values = centres;
    sort_values(values);
    std::vector<double> means;
    double sum = values[0];
    std::size_t members = 1;
    for (std::size_t i = 1; i < n; ++i) {
        if (values[i] - values[i - 1] > threshold) {
            means.push_back(sum / double(members));
            sum = 0;
            members = 0;
        }
        sum += values[i];
        ++members;
    }
    means.push_back(sum / double(members));

    // Each span counts in the column whose mean is nearest to its centre
    // (the leftmost of equally near ones; a NaN distance is the farthest).
    // A page of a few columns is scanned; past that the index finds the
    // column in log time, as scanning every column per span is quadratic
    // when a page holds thousands of narrow columns.
    std::optional<NearestValueIndex> index;
    if (means.size() > scanned_columns)
        index.emplace(means);
    auto nearest_column = [&](double centre) -> std::size_t {
        if (index)
            return *index->nearest(centre);
        std::size_t best = 0;
        double best_distance = std::fabs(means[0] - centre);
        for (std::size_t k = 1; k < means.size(); ++k) {
            const double distance = std::fabs(means[k] - centre);
            if (distance < best_distance || (std::isnan(best_distance) && !std::isnan(distance))) {
                best = k;
                best_distance = distance;
            }
        }
        return best;
    };
    // Per column: spans seen, steps that stay level or go down, last
    // baseline, walking the spans in input order.
    struct Column {
        std::size_t spans = 0;
        std::size_t coherent_steps = 0;
        double last_y = 0;
    };
    std::vector<Column> columns(means.size());
    for (std::size_t i = 0; i < n; ++i) {
        Column& column = columns[nearest_column(centres[i])];
        if (column.spans > 0 && spans[i].y <= column.last_y)
            ++column.coherent_steps;
        column.last_y = spans[i].y;
        ++column.spans;
    }

    double total = 0;
    std::size_t weight = 0;
    for (const auto& column : columns) {
        if (column.spans >= 2) {
            auto m = double(column.spans);
            total += m * double(column.coherent_steps) / (m - 1);
        } else if (column.spans == 1) {
            total += 1;
        }
        weight += column.spans;
    }
    return weight == 0 ? 1.0 : total / double(weight);
}

}  // namespace zarn::pdf
