#include "pdf/src/text/repeated_spans.h"

#include "pdf/src/text/numeric.h"

#include "core/src/unicode.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <tuple>

namespace zarn::pdf {

namespace {

// Copies lie this share of the font size apart at most: overprinting for
// bold shifts by a few tenths of a point.
constexpr double repeat_reach = 0.15;
// Copies of equal text sorted by x are compared with this many before them,
// so that a column of one word repeated down the page stays linear.
constexpr std::size_t repeat_lookback = 8;

bool has_ink(const std::string& text) {
    for (std::size_t position = 0; position < text.size();) {
        if (!core::is_white_space(core::next_code_point(text, position)))
            return true;
    }
    return false;
}

// Whether `copy` repeats `kept` (same text, x no smaller).
bool repeats(const PdfTextSpan& kept, const PdfTextSpan& copy) {
    const double reach = std::min(repeat_reach * kept.font_size, 0.5 * kept.width);
    return std::fabs(kept.font_size - copy.font_size) < 0.1 && std::fabs(kept.rotation - copy.rotation) < 1.0 &&
           kept.is_invisible == copy.is_invisible && kept.is_vertical == copy.is_vertical &&
           std::fabs(copy.x - kept.x) <= reach && std::fabs(copy.y - kept.y) <= reach;
}

}  // namespace

void drop_repeated_spans(std::vector<PdfTextSpan>& spans) {
    if (spans.size() < 2)
        return;
    // Positions grouped by text, each group by x, then by paint order.
    std::vector<std::size_t> order(spans.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::forward_as_tuple(spans[a].text, total_order_key(spans[a].x), a) <
               std::forward_as_tuple(spans[b].text, total_order_key(spans[b].x), b);
    });
    std::vector<bool> dropped(spans.size(), false);
    bool any = false;
    for (std::size_t j = 1; j < order.size(); ++j) {
        const PdfTextSpan& copy = spans[order[j]];
        if (!has_ink(copy.text))
            continue;
        for (std::size_t back = 1; back <= std::min(j, repeat_lookback); ++back) {
            const PdfTextSpan& kept = spans[order[j - back]];
            if (kept.text != copy.text)
                break;
            if (dropped[order[j - back]] || !repeats(kept, copy))
                continue;
            dropped[order[j]] = true;
            any = true;
            break;
        }
    }
    if (!any)
        return;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        if (dropped[i])
            continue;
        if (kept != i)
            spans[kept] = std::move(spans[i]);
        ++kept;
    }
    spans.erase(spans.begin() + std::ptrdiff_t(kept), spans.end());
}

}  // namespace zarn::pdf
