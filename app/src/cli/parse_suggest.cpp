#include "app/src/cli/parse_suggest.h"

#include <algorithm>
#include <cstddef>

namespace zarn::app::cli {
namespace {

char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Optimal string alignment distance: Levenshtein plus the swap of two
// neighbouring letters, the most common typing slip.
std::size_t edit_distance(std::string_view a, std::string_view b) {
    const std::size_t columns = b.size() + 1;
    std::vector<std::size_t> before(columns), previous(columns), current(columns);
    for (std::size_t j = 0; j < columns; ++j)
        previous[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j < columns; ++j) {
            std::size_t cost = lower_ascii(a[i - 1]) == lower_ascii(b[j - 1]) ? 0 : 1;
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
            if (i > 1 && j > 1 && lower_ascii(a[i - 1]) == lower_ascii(b[j - 2]) &&
                lower_ascii(a[i - 2]) == lower_ascii(b[j - 1]))
                current[j] = std::min(current[j], before[j - 2] + 1);
        }
        std::swap(before, previous);
        std::swap(previous, current);
    }
    return previous[b.size()];
}

}  // namespace

std::optional<std::string_view> closest_name(std::string_view word, const std::vector<std::string_view>& candidates) {
    std::optional<std::string_view> best;
    std::size_t best_distance = 0;
    for (std::string_view candidate : candidates) {
        std::size_t allowed = std::max<std::size_t>(1, candidate.size() / 3);
        // The distance is at least the difference in length: a long word,
        // such as the path of every plain run, is passed over without the
        // quadratic table.
        std::size_t length_gap = word.size() > candidate.size() ? word.size() - candidate.size()
                                                                : candidate.size() - word.size();
        if (length_gap > allowed)
            continue;
        std::size_t distance = edit_distance(word, candidate);
        if (distance > allowed || (best && distance >= best_distance))
            continue;
        best = candidate;
        best_distance = distance;
    }
    return best;
}

}  // namespace zarn::app::cli
