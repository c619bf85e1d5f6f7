#include "pdf/src/text/repeated_spans.h"

#include "pdf/src/limits.h"
#include "pdf/src/text/numeric.h"

#include "core/src/unicode.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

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
    // Each key holds the top bits of its text's hash above the span's
    // position, so one sort of plain integers groups the texts; a text
    // alone in its group costs nothing more. A page past the span budget
    // (which no run makes) is left as it is.
    constexpr unsigned index_bits = 20;
    constexpr std::uint64_t index_mask = (std::uint64_t{1} << index_bits) - 1;
    static_assert(limits::max_spans_per_run <= index_mask);
    if (spans.size() < 2 || spans.size() > index_mask)
        return;
    std::vector<std::uint64_t> keys(spans.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        keys[i] = (std::uint64_t(std::hash<std::string_view>{}(spans[i].text)) & ~index_mask) | i;
    std::sort(keys.begin(), keys.end());

    std::vector<bool> dropped;
    bool any = false;
    std::vector<std::size_t> group;  // one group's positions, by x, then by paint order
    for (std::size_t start = 0; start < keys.size();) {
        std::size_t end = start + 1;
        while (end < keys.size() && (keys[end] & ~index_mask) == (keys[start] & ~index_mask))
            ++end;
        if (end - start >= 2) {
            group.clear();
            for (std::size_t k = start; k < end; ++k)
                group.push_back(std::size_t(keys[k] & index_mask));
            std::sort(group.begin(), group.end(), [&](std::size_t a, std::size_t b) {
                return std::pair(total_order_key(spans[a].x), a) < std::pair(total_order_key(spans[b].x), b);
            });
            for (std::size_t j = 1; j < group.size(); ++j) {
                const PdfTextSpan& copy = spans[group[j]];
                if (!has_ink(copy.text))
                    continue;
                for (std::size_t back = 1; back <= std::min(j, repeat_lookback); ++back) {
                    const std::size_t earlier = group[j - back];
                    const PdfTextSpan& kept = spans[earlier];
                    // Texts of one hash differ only on a collision; the
                    // places, which rarely match, are compared first.
                    if ((any && dropped[earlier]) || !repeats(kept, copy) || kept.text != copy.text)
                        continue;
                    if (!any)
                        dropped.assign(spans.size(), false);
                    dropped[group[j]] = true;
                    any = true;
                    break;
                }
            }
        }
        start = end;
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
