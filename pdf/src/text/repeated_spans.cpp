#include "pdf/src/text/repeated_spans.h"

#include "pdf/src/text/numeric.h"

#include "core/src/unicode.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <string_view>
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
    // Positions grouped by the hash of their text, each group by x, then by
    // paint order; the sort touches only the keys. Two texts of one hash
    // (a collision) may interleave: the walk below compares the texts.
    struct Key {
        std::size_t hash;
        std::int64_t x;
        std::size_t index;
        bool operator<(const Key& other) const {
            return std::tie(hash, x, index) < std::tie(other.hash, other.x, other.index);
        }
    };
    std::vector<Key> keys(spans.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        keys[i] = {std::hash<std::string_view>{}(spans[i].text), total_order_key(spans[i].x), i};
    std::sort(keys.begin(), keys.end());
    std::vector<bool> dropped(spans.size(), false);
    bool any = false;
    for (std::size_t j = 1; j < keys.size(); ++j) {
        // Most texts are alone in their group: nothing to compare.
        if (keys[j - 1].hash != keys[j].hash)
            continue;
        const PdfTextSpan& copy = spans[keys[j].index];
        if (!has_ink(copy.text))
            continue;
        for (std::size_t back = 1; back <= std::min(j, repeat_lookback); ++back) {
            const Key& earlier = keys[j - back];
            if (earlier.hash != keys[j].hash)
                break;
            const PdfTextSpan& kept = spans[earlier.index];
            if (dropped[earlier.index] || kept.text != copy.text || !repeats(kept, copy))
                continue;
            dropped[keys[j].index] = true;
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
