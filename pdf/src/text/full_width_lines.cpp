#include "pdf/src/text/full_width_lines.h"

#include "pdf/src/text/line_building.h"
#include "pdf/src/text/numeric.h"

#include <cmath>
#include <limits>
#include <utility>

namespace zarn::pdf {

namespace {

// max(x + max(width, 0)) - min(x) over the spans added, NaN values left
// out of the folds.
struct Extent {
    double left = std::numeric_limits<double>::quiet_NaN();
    double right = std::numeric_limits<double>::quiet_NaN();

    void add(const PdfTextSpan& span) {
        left = fold_min(left, span.x);
        right = fold_max(right, span.x + fold_max(span.width, 0.0));
    }
    double value() const { return right - left; }
};

// Whether the sorted starts of a line hold a step wider than 15 units (and,
// with 3 or more steps, wider than 3 median steps): two column lines that
// share a baseline, which the XY-cut must see.
bool has_large_gap(std::vector<double>& starts, std::vector<double>& steps) {
    sort_values(starts);
    steps.clear();
    double largest = 0.0;
    for (std::size_t i = 1; i < starts.size(); ++i) {
        steps.push_back(starts[i] - starts[i - 1]);
        largest = fold_max(largest, steps.back());
    }
    if (steps.size() >= 3)
        return largest > 15.0 && largest > 3.0 * *median_in_place(steps);
    return largest > 15.0;
}

}  // namespace

std::vector<PdfTextSpan> extract_full_width_lines(std::vector<PdfTextSpan>& spans) {
    std::vector<PdfTextSpan> removed;
    if (spans.size() < 3)
        return removed;

    Extent page;
    for (const auto& span : spans)
        page.add(span);
    const double extent = page.value();
    if (!(extent > 0) || !std::isfinite(extent))
        return removed;

    BaselineGroups groups(line_baseline_tolerance, max_full_width_lines);
    std::vector<std::vector<std::size_t>> lines;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        auto line = groups.find_or_open(spans[i].y);
        if (!line)
            continue;  // past the line cap: the span stays
        if (*line == lines.size())
            lines.emplace_back();
        lines[*line].push_back(i);
    }

    std::vector<double> widths;
    for (const auto& span : spans) {
        double width = fold_max(span.width, 0.0);
        if (width > 0)
            widths.push_back(width);
    }
    double threshold = 0.8 * extent;
    if (widths.size() >= 3)
        threshold = fold_max(0.5 * extent, 1.3 * *median_in_place(widths));

    std::vector<bool> remove(spans.size(), false);
    bool any = false;
    std::vector<double> starts;
    std::vector<double> steps;
    for (const auto& line : lines) {
        Extent width;
        for (std::size_t i : line)
            width.add(spans[i]);
        if (width.value() <= threshold)
            continue;
        if (line.size() > 1) {
            starts.clear();
            for (std::size_t i : line)
                starts.push_back(spans[i].x);
            if (has_large_gap(starts, steps))
                continue;
        }
        for (std::size_t i : line)
            remove[i] = true;
        any = true;
    }
    if (!any)
        return removed;

    // One compaction pass: the kept spans close up in order, the removed ones
    // leave in index order.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        if (remove[i]) {
            removed.push_back(std::move(spans[i]));
        } else {
            if (kept != i)
                spans[kept] = std::move(spans[i]);
            ++kept;
        }
    }
    spans.erase(spans.begin() + std::ptrdiff_t(kept), spans.end());
    return removed;
}

}  // namespace zarn::pdf
