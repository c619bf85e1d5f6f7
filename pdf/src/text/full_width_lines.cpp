#include "pdf/src/text/full_width_lines.h"

#include "pdf/src/text/line_building.h"
#include "pdf/src/text/numeric.h"

#include <cmath>
#include <cstdint>
#include <span>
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
bool has_large_gap(std::span<double> starts, std::vector<double>& steps) {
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

    // The line of each span (none past the line cap: the span stays) and
    // each line's extent as its spans join.
    constexpr auto no_line = std::numeric_limits<std::uint32_t>::max();
    BaselineGroups groups(line_baseline_tolerance, max_full_width_lines);
    std::vector<std::uint32_t> line_of(spans.size(), no_line);
    std::vector<Extent> extents;
    std::vector<std::uint32_t> sizes;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        auto line = groups.find_or_open(spans[i].y);
        if (!line)
            continue;
        if (*line == extents.size()) {
            extents.emplace_back();
            sizes.push_back(0);
        }
        line_of[i] = std::uint32_t(*line);
        extents[*line].add(spans[i]);
        ++sizes[*line];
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

    // Lines wide enough to qualify (a NaN extent is not ruled out by width);
    // only their span starts are collected.
    std::vector<bool> wide(extents.size(), false);
    std::vector<std::size_t> first_start(extents.size() + 1, 0);
    for (std::size_t line = 0; line < extents.size(); ++line) {
        wide[line] = !(extents[line].value() <= threshold);
        first_start[line + 1] = first_start[line] + (wide[line] ? sizes[line] : 0);
    }
    std::vector<double> starts(first_start.back());
    {
        std::vector<std::size_t> next(first_start.begin(), first_start.end() - 1);
        for (std::size_t i = 0; i < spans.size(); ++i)
            if (line_of[i] != no_line && wide[line_of[i]])
                starts[next[line_of[i]]++] = spans[i].x;
    }
    std::vector<bool> qualifies(extents.size(), false);
    bool any = false;
    std::vector<double> steps;
    for (std::size_t line = 0; line < extents.size(); ++line) {
        if (!wide[line])
            continue;
        std::span<double> line_starts(starts.data() + first_start[line], first_start[line + 1] - first_start[line]);
        qualifies[line] = line_starts.size() == 1 || !has_large_gap(line_starts, steps);
        any = any || qualifies[line];
    }
    if (!any)
        return removed;

    // One compaction pass: the kept spans close up in order, the removed ones
    // leave in index order.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        if (line_of[i] != no_line && qualifies[line_of[i]]) {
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
