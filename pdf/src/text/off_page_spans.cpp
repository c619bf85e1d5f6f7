/*
 * Works out the upright rectangle each span can cover and erases the spans whose rectangle misses
 * the page box.
 */
#include "pdf/src/text/off_page_spans.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zarn::pdf {

namespace {

constexpr double descent_share = 0.3;

}  // namespace

PageRect span_reach(const PdfTextSpan& span) {
    // Upright text, nearly all of it, needs no turning.
    if (span.rotation == 0) {
        // A negative width or font size swaps the edges, so min and max put them in order.
        const double right = span.x + span.width;
        const double below = span.y - descent_share * span.font_size;
        const double above = span.y + span.font_size;
        return PageRect{std::min(span.x, right), std::min(below, above), std::max(span.x, right),
                        std::max(below, above)};
    }
    const double radians = span.rotation * std::numbers::pi / 180.0;
    const double dx = std::cos(radians);
    const double dy = std::sin(radians);
    // Across the baseline: the up vector, a quarter turn from the direction.
    const double ux = -dy;
    // At 90 degrees up is (-1, 0): size 10 at x = 100 covers x from 90 to 103.
    const double uy = dx;
    const double below = -descent_share * span.font_size;
    const double above = span.font_size;
    const double xs[] = {span.x + ux * below, span.x + ux * above, span.x + dx * span.width + ux * below,
                         span.x + dx * span.width + ux * above};
    const double ys[] = {span.y + uy * below, span.y + uy * above, span.y + dy * span.width + uy * below,
                         span.y + dy * span.width + uy * above};
    // For slanted text this box is larger than the span itself, so the page test errs towards
    // keeping it.
    return PageRect{*std::min_element(std::begin(xs), std::end(xs)), *std::min_element(std::begin(ys), std::end(ys)),
                    *std::max_element(std::begin(xs), std::end(xs)), *std::max_element(std::begin(ys), std::end(ys))};
}

void drop_spans_off_page(std::vector<PdfTextSpan>& spans, const PageRect& box) {
    std::erase_if(spans, [&](const PdfTextSpan& span) {
        // Tested first, because min and max over a NaN depend on argument order.
        if (std::isnan(span.x) || std::isnan(span.y) || std::isnan(span.width) || std::isnan(span.font_size) ||
            std::isnan(span.rotation))
            return false;
        const PageRect reach = span_reach(span);
        // Being clear of one side is enough; the strict comparisons keep a span that just touches
        // an edge.
        return reach.x1 < box.x0 || reach.x0 > box.x1 || reach.y1 < box.y0 || reach.y0 > box.y1;
    });
}

}  // namespace zarn::pdf
