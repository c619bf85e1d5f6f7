#include "pdf/src/text/full_width_lines.h"

#include "pdf/src/limits.h"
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

// A span's left edge and its right edge (a negative width counts as 0).
struct Reach {
    double start;
    double end;
};

// Whether a line holds a blank wider than 15 units (and, with 3 or more
// blanks, wider than 3 median blanks): two column lines that share a
// baseline, which the XY-cut must see. The blanks are measured left to right
// from the furthest end reached so far to the next span's start, so one span
// per word gives word spaces, not word lengths, and the blank between two
// columns stands out from them. `spans` are reordered.
bool has_large_gap(std::span<Reach> spans, std::vector<double>& blanks) {
    stable_sort_ascending(spans, [](const Reach& span) { return span.start; });
    blanks.clear();
    double largest = 0.0;
    double reached = spans.front().end;
    for (std::size_t i = 1; i < spans.size(); ++i) {
        blanks.push_back(spans[i].start - reached);
        largest = fold_max(largest, blanks.back());
        reached = fold_max(reached, spans[i].end);
    }
    if (blanks.size() >= 3)
        return largest > 15.0 && largest > 3.0 * *median_in_place(blanks);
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
    BaselineGroups groups(line_baseline_tolerance, limits::max_full_width_lines);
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
    // only their spans' edges are collected.
    std::vector<bool> wide(extents.size(), false);
    std::vector<std::size_t> first_member(extents.size() + 1, 0);
    for (std::size_t line = 0; line < extents.size(); ++line) {
        wide[line] = !(extents[line].value() <= threshold);
        first_member[line + 1] = first_member[line] + (wide[line] ? sizes[line] : 0);
    }
    std::vector<Reach> reaches(first_member.back());
    {
        std::vector<std::size_t> next(first_member.begin(), first_member.end() - 1);
        for (std::size_t i = 0; i < spans.size(); ++i)
            if (line_of[i] != no_line && wide[line_of[i]])
                reaches[next[line_of[i]]++] = Reach{spans[i].x, spans[i].x + fold_max(spans[i].width, 0.0)};
    }
    std::vector<bool> qualifies(extents.size(), false);
    bool any = false;
    std::vector<double> blanks;
    for (std::size_t line = 0; line < extents.size(); ++line) {
        if (!wide[line])
            continue;
        std::span<Reach> members(reaches.data() + first_member[line], first_member[line + 1] - first_member[line]);
        qualifies[line] = members.size() == 1 || !has_large_gap(members, blanks);
        any = any || qualifies[line];
    }
    if (!any)
        return removed;

    std::size_t removing = 0;
    for (std::size_t i = 0; i < spans.size(); ++i)
        removing += line_of[i] != no_line && qualifies[line_of[i]];
    // A page of full-width lines only (one column) leaves as it is.
    if (removing == spans.size()) {
        removed = std::move(spans);
        spans.clear();
        return removed;
    }
    removed.reserve(removing);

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
