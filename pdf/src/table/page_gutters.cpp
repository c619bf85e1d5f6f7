/*
 * Finds vertical strips that separate text columns by counting, at steps across the page width,
 * how many bands of text reach over each step and how many cover it. A first pass over the spans
 * fixes the band height, and a second gathers them into bands. Closing a band adds its extent and
 * covered stretches to two difference arrays. A final sweep sums these from left to right and
 * turns runs of qualifying steps into gutters. Spans must arrive top to bottom, since a band
 * closes as soon as the band index changes.
 */
#include "pdf/src/table/page_gutters.h"

#include "pdf/src/table/blank_text.h"
#include "pdf/src/text/numeric.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace zarn::pdf {

namespace {

// The page is looked at in steps of one unit, at most this many.
constexpr std::size_t max_steps = 5000;
constexpr double min_gutter_width = 6.0;
constexpr std::size_t min_bands = 5;

// The finite checks matter because these values are sorted and turned into step and band indices.
// A NaN rotation passes as unrotated.
bool usable(const PdfTextSpan& span) {
    return !is_blank_text(span.text) && !(std::fabs(span.rotation) > 1.0) && !span.is_vertical &&
           std::isfinite(span.x) && std::isfinite(span.width) && std::isfinite(span.y);
}

}  // namespace

std::vector<PageGutter> find_page_gutters(std::span<const PdfTextSpan> spans, const TableBox& page_box,
                                          double skip_y0, double skip_y1) {
    auto counted = [&](const PdfTextSpan& span) { return usable(span) && !(span.y >= skip_y0 && span.y <= skip_y1); };
    std::vector<PageGutter> gutters;
    const double left_edge = fold_min(page_box.x0, page_box.x1);
    const double width = std::fabs(page_box.x1 - page_box.x0);
    if (!(width > 0) || !std::isfinite(width))
        return gutters;
    // A width of 612 gives 613 steps exactly one unit apart. Any positive width gives at least two
    // steps, so the division by steps - 1 is never by zero.
    const double wanted = std::ceil(width) + 1;
    const std::size_t steps = wanted >= double(max_steps) ? max_steps : std::size_t(wanted);
    const double step = width / double(steps - 1);
    auto step_of = [&](double x) {
        // Positions off the page fall into the first or last step, which keeps the array indices
        // in range.
        double s = std::floor((x - left_edge) / step);
        return std::size_t(std::clamp(s, 0.0, double(steps - 1)));
    };

    // Per step: bands reaching over it (text left and right of it) and bands
    // crossing it (a span covers it), as running differences.
    std::vector<std::int32_t> reaching(steps + 1, 0);
    // The extra entry takes the decrement of a stretch that ends in the last step.
    std::vector<std::int32_t> crossing(steps + 1, 0);
    std::vector<std::pair<double, double>> row;  // the spans of the band at hand
    std::size_t bands = 0;
    auto close_band = [&] {
        if (row.empty())
            return;
        ++bands;
        std::sort(row.begin(), row.end());
        double right = row.front().second;
        for (const auto& [x0, x1] : row)
            right = std::max(right, x1);
        // Steps strictly between those holding the row's two ends count: text from 72 to 540 at
        // step 1 reaches over 73 to 539.
        std::size_t first = step_of(row.front().first) + 1;
        std::size_t last = step_of(right);
        if (first < last) {
            ++reaching[first];
            --reaching[last];
        }
        // The covered stretches, joined where they touch.
        double start = row.front().first;
        double end = row.front().second;
        auto cover = [&](double a, double b) {
            std::size_t s0 = step_of(a);
            std::size_t s1 = step_of(b) + 1;
            ++crossing[s0];
            --crossing[s1];
        };
        for (const auto& [x0, x1] : row) {
            if (x0 > end) {
                cover(start, end);
                start = x0;
            }
            end = std::max(end, x1);
        }
        cover(start, end);
        row.clear();
    };
    // Bands of two median font sizes: the columns' lines need not share
    // baselines, only heights.
    std::vector<double> sizes;
    double top = 0;
    for (const PdfTextSpan& span : spans) {
        if (!counted(span))
            continue;
        if (sizes.empty())
            top = span.y;
        sizes.push_back(span.font_size);
    }
    // The floor of 4 keeps the divisor below positive when the sizes give no usable median.
    const double band = fold_max(2.0 * median_in_place(sizes).value_or(0.0), 4.0);
    std::int64_t current = 0;
    for (const PdfTextSpan& span : spans) {
        if (!counted(span))
            continue;
        const auto index = saturating_cast<std::int64_t>(std::floor((top - span.y) / band));
        if (!row.empty() && index != current)
            close_band();
        current = index;
        row.emplace_back(span.x, span.x + std::max(span.width, 0.0));
    }
    close_band();
    if (bands < min_bands)
        return gutters;

    std::int32_t reach = 0;
    std::int32_t cross = 0;
    std::size_t run_start = 0;
    bool in_run = false;
    auto close_run = [&](std::size_t end) {
        double x0 = left_edge + double(run_start) * step;
        double x1 = left_edge + double(end) * step;
        if (x1 - x0 >= min_gutter_width)
            gutters.push_back(PageGutter{x0, x1});
        in_run = false;
    };
    for (std::size_t s = 0; s < steps; ++s) {
        reach += reaching[s];
        // Two stretches of one band can share a step and count twice, so cross may exceed reach;
        // the min keeps parted from going negative.
        cross += crossing[s];
        // Bands reaching over the step without crossing it part there.
        const std::int32_t parted = reach - std::min(reach, cross);
        // With 30 bands, 16 reaching and 4 crossing just pass: 12 parted gives 60 >= 60, and 16 <=
        // 16.
        const bool gutter = std::size_t(parted) >= min_bands && 5 * std::size_t(parted) >= 2 * bands &&
                            4 * std::size_t(cross) <= std::size_t(reach);
        if (gutter && !in_run) {
            run_start = s;
            in_run = true;
        } else if (!gutter && in_run) {
            close_run(s);
        }
    }
    if (in_run)
        close_run(steps - 1);
    return gutters;
}

}  // namespace zarn::pdf
