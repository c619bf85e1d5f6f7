#include "pdf/src/table/column_positions.h"

#include "pdf/src/text/numeric.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory_resource>
#include <type_traits>
#include <utility>

namespace zarn::pdf {

namespace {

// The rows that support one edge key: how many, and the latest (a row
// supports a key once however many of its spans share it).
// Counts of rows fit 32 bits as the span numbers do; a slot of eight bytes
// halves what a page's keys take to clear.
struct KeySupport {
    std::uint32_t rows = 0;
    std::uint32_t last_row = 0;
};

struct Candidate {
    std::size_t rows;
    std::int32_t key;
};

// The live keys of a family in an ordered map: any key range.
class MapKeys {
public:
    explicit MapKeys(std::pmr::memory_resource* memory) : m_keys(memory) {}
    KeySupport& at(std::int32_t key) { return m_keys[key]; }
    // Calls `visit` on the keys in [low, high] ascending, then forgets them.
    template <typename Visit>
    void take_range(std::int32_t low, std::int32_t high, Visit visit) {
        auto first = m_keys.lower_bound(low);
        auto last = m_keys.upper_bound(high);
        for (auto it = first; it != last; ++it)
            visit(it->first, it->second);
        m_keys.erase(first, last);
    }
    template <typename Visit>
    void take_all(Visit visit) {
        for (const auto& [key, support] : m_keys)
            visit(key, support);
        m_keys.clear();
    }

private:
    std::pmr::map<std::int32_t, KeySupport> m_keys;
};

// The live keys of a family over a small range of keys (a page's width in
// points): one slot per key and a bit per live key, so a range is taken by
// scanning words of bits. Visits keys in the same order as MapKeys.
class DenseKeys {
public:
    DenseKeys(std::int32_t low, std::int32_t high)
        : m_low(low), m_support(std::size_t(std::int64_t(high) - low + 1)), m_live((m_support.size() + 63) / 64) {}
    KeySupport& at(std::int32_t key) {
        std::size_t slot = std::size_t(std::int64_t(key) - m_low);
        m_live[slot / 64] |= std::uint64_t(1) << (slot % 64);
        return m_support[slot];
    }
    template <typename Visit>
    void take_all(Visit visit) {
        for (std::size_t word = 0; word < m_live.size(); ++word)
            take_word(word, ~std::uint64_t(0), visit);
    }

    // What a span crosses, taken from three families over one walk of the
    // words of [low, high]: all of those keys from `left` and `right`, and
    // from `centre` those outside [exempt_low, exempt_high]. Bounds are
    // 64-bit keys and may lie beyond the slots.
    template <typename VisitLeft, typename VisitRight, typename VisitCentre>
    static void take_crossed(DenseKeys& left, DenseKeys& right, DenseKeys& centre, std::int64_t low, std::int64_t high,
                             std::int64_t exempt_low, std::int64_t exempt_high, VisitLeft visit_left,
                             VisitRight visit_right, VisitCentre visit_centre) {
        const std::int64_t from = std::max<std::int64_t>(low, left.m_low) - left.m_low;
        const std::int64_t to =
            std::min<std::int64_t>(high, std::int64_t(left.m_low) + std::int64_t(left.m_support.size()) - 1) -
            left.m_low;
        if (from > to)
            return;
        const std::int64_t exempt_from = exempt_low - left.m_low;
        const std::int64_t exempt_to = exempt_high - left.m_low;
        // The range's bits: all of every word but the first and last, which
        // lose the slots before `from` and after `to`. The exempt slots are
        // a handful, so only the words they touch are masked for them.
        const std::size_t first_word = std::size_t(from) / 64;
        const std::size_t last_word = std::size_t(to) / 64;
        const std::uint64_t first_bits = ~std::uint64_t(0) << (std::size_t(from) % 64);
        const std::uint64_t last_bits = ~std::uint64_t(0) >> (63 - std::size_t(to) % 64);
        for (std::size_t word = first_word; word <= last_word; ++word) {
            std::uint64_t mask = ~std::uint64_t(0);
            if (word == first_word)
                mask &= first_bits;
            if (word == last_word)
                mask &= last_bits;
            left.take_word(word, mask, visit_left);
            right.take_word(word, mask, visit_right);
            const std::int64_t word_start = std::int64_t(word) * 64;
            if (exempt_from <= word_start + 63 && exempt_to >= word_start)
                mask &= ~slot_bits(word, exempt_from, exempt_to);
            centre.take_word(word, mask, visit_centre);
        }
    }

private:
    // The bits of `word` for the slots in [from, to].
    static std::uint64_t slot_bits(std::size_t word, std::int64_t from, std::int64_t to) {
        const std::int64_t first = std::max<std::int64_t>(from, std::int64_t(word) * 64);
        const std::int64_t last = std::min<std::int64_t>(to, std::int64_t(word) * 64 + 63);
        if (first > last)
            return 0;
        const std::int64_t width = last - first + 1;
        const std::uint64_t bits = width == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << width) - 1;
        return bits << (first - std::int64_t(word) * 64);
    }

    // Takes the live keys of `word` within `mask` from this family.
    template <typename Visit>
    void take_word(std::size_t word, std::uint64_t mask, Visit& visit) {
        std::uint64_t bits = m_live[word] & mask;
        m_live[word] &= ~bits;
        while (bits) {
            std::size_t slot = word * 64 + std::size_t(std::countr_zero(bits));
            bits &= bits - 1;
            visit(std::int32_t(std::int64_t(slot) + m_low), m_support[slot]);
            m_support[slot] = KeySupport{};
        }
    }

    std::int32_t m_low;
    std::vector<KeySupport> m_support;
    std::vector<std::uint64_t> m_live;
};

// A centre key this close to a crossing span's own centre survives it.
constexpr std::int64_t centre_reach = 3;

// One family of edges (left, right or centre): the live keys, ordered so
// that the keys a span crosses are one range, and the keys retired with
// enough support.
template <typename Keys>
class EdgeFamily {
public:
    explicit EdgeFamily(Keys keys) : m_keys(std::move(keys)) {}

    void support(std::int32_t key, std::size_t row) {
        KeySupport& support = m_keys.at(key);
        if (support.rows > 0 && support.last_row == std::uint32_t(row))
            return;
        ++support.rows;
        support.last_row = std::uint32_t(row);
    }

    // Removes the keys k with first < k < last, except those with
    // |k - exempt_centre| < exempt_reach; the removed ones with at least
    // `min_rows` rows become candidates. Bounds are 64-bit so that the
    // extremes of the 32-bit keys cannot wrap.
    void retire(std::int64_t first, std::int64_t last, std::size_t min_rows, std::int64_t exempt_centre = 0,
                std::int64_t exempt_reach = 0) {
        if (last - first < 2)
            return;
        if (exempt_reach <= 0) {
            retire_range(first + 1, last - 1, min_rows);
            return;
        }
        retire_range(first + 1, std::min(last - 1, exempt_centre - exempt_reach), min_rows);
        retire_range(std::max(first + 1, exempt_centre + exempt_reach), last - 1, min_rows);
    }

    // What a span from key l to key r with centre c crosses: every left
    // and right edge key strictly between l and r, and the centre keys
    // there but those less than `centre_reach` from c (a centred column's
    // wider entries).
    static void retire_crossed(EdgeFamily& left, EdgeFamily& right, EdgeFamily& centre, std::int32_t l,
                               std::int32_t r, std::int64_t c, std::size_t min_rows) {
        if constexpr (std::is_same_v<Keys, DenseKeys>) {
            if (std::int64_t(r) - std::int64_t(l) < 2)
                return;
            auto keep = [&](EdgeFamily& family) {
                return [&family, min_rows](std::int32_t key, const KeySupport& support) {
                    if (support.rows >= min_rows)
                        family.m_candidates.push_back({support.rows, key});
                };
            };
            DenseKeys::take_crossed(left.m_keys, right.m_keys, centre.m_keys, std::int64_t(l) + 1,
                                    std::int64_t(r) - 1, c - centre_reach + 1, c + centre_reach - 1, keep(left),
                                    keep(right), keep(centre));
        } else {
            left.retire(l, r, min_rows);
            right.retire(l, r, min_rows);
            centre.retire(l, r, min_rows, c, centre_reach);
        }
    }

    // The keys still live with enough support, ascending.
    void close(std::size_t min_rows) {
        m_keys.take_all([&](std::int32_t key, const KeySupport& support) {
            if (support.rows >= min_rows)
                m_candidates.push_back({support.rows, key});
        });
    }

    const std::vector<Candidate>& candidates() const { return m_candidates; }

private:
    // Removes the keys in [low, high] (inclusive; empty when low > high).
    void retire_range(std::int64_t low, std::int64_t high, std::size_t min_rows) {
        if (low > high || low > std::numeric_limits<std::int32_t>::max() ||
            high < std::numeric_limits<std::int32_t>::min())
            return;
        m_keys.take_range(std::int32_t(std::max<std::int64_t>(low, std::numeric_limits<std::int32_t>::min())),
                          std::int32_t(std::min<std::int64_t>(high, std::numeric_limits<std::int32_t>::max())),
                          [&](std::int32_t key, const KeySupport& support) {
                              if (support.rows >= min_rows)
                                  m_candidates.push_back({support.rows, key});
                          });
    }

    Keys m_keys;
    std::vector<Candidate> m_candidates;
};

// What the choice between the families weighs.
struct FamilySummary {
    std::size_t count = 0;  // candidates
    std::size_t best = 0;   // the most rows any candidate has
};

FamilySummary summarise(const std::vector<Candidate>& candidates) {
    FamilySummary summary;
    summary.count = candidates.size();
    for (const auto& candidate : candidates)
        summary.best = std::max(summary.best, candidate.rows);
    return summary;
}

// Means of the ascending keys grouped while each lies within 3 of its
// group's running mean.
std::vector<double> cluster_keys(std::vector<double> keys) {
    sort_values(keys);
    std::vector<double> positions;
    if (keys.empty())
        return positions;
    double sum = keys[0];
    double count = 1;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (keys[i] - sum / count <= 3.0) {
            sum += keys[i];
            count += 1;
            continue;
        }
        positions.push_back(sum / count);
        sum = keys[i];
        count = 1;
    }
    positions.push_back(sum / count);
    return positions;
}

// The floor as a key. Within the keys' range the truncation toward zero,
// one less when that lies above the value, is the floor without the general
// rounding path; NaN and the far values take that path and saturate.
std::int32_t floor_key(double value) {
    if (value > -2147483648.0 && value < 2147483647.0) {
        const auto whole = std::int32_t(value);
        return double(whole) > value ? whole - 1 : whole;
    }
    return saturating_cast<std::int32_t>(std::floor(value));
}

// A selected span and its left and right edge keys, worked out once.
struct EdgeKeys {
    std::uint32_t span;
    std::int32_t left;
    std::int32_t right;
};

// Keys spread over less than this many units are kept one slot each.
constexpr std::int64_t dense_key_range = 1 << 16;

// Walks the selected spans top to bottom, each supporting its edge keys and
// retiring the keys it crosses, then chooses the family of column edges.
template <typename MakeKeys>
std::vector<double> positions_from_edges(std::span<const PdfTextSpan> spans, const std::vector<EdgeKeys>& selected,
                                         std::size_t min_rows, MakeKeys make_keys) {
    using Family = EdgeFamily<decltype(make_keys())>;
    Family left(make_keys());
    Family right(make_keys());
    Family centre(make_keys());

    // Rows: a span joins the latest row when its baseline lies near that
    // row's first baseline, by its own size.
    std::size_t row = 0;
    double reference = spans[selected[0].span].y;
    for (std::size_t i = 0; i < selected.size(); ++i) {
        const PdfTextSpan& s = spans[selected[i].span];
        if (i > 0 && !(std::fabs(reference - s.y) <= fold_max(0.3 * s.font_size, 1.5))) {
            ++row;
            reference = s.y;
        }
        const std::int32_t l = selected[i].left;
        const std::int32_t r = selected[i].right;
        // In 64 bits: R - L overflows 32 bits for far-apart edges. The
        // centre lies between L and R, so it fits a 32-bit key.
        std::int64_t c = std::int64_t(l) + (std::int64_t(r) - std::int64_t(l)) / 2;
        left.support(l, row);
        right.support(r, row);
        centre.support(std::int32_t(c), row);
        // Edges a span crosses are no column edges; a centre near the span's
        // own centre survives it (a centred column's wider entries).
        Family::retire_crossed(left, right, centre, l, r, c, min_rows);
    }
    if (row == 0)
        return {};
    left.close(min_rows);
    right.close(min_rows);
    centre.close(min_rows);

    // Left, right, centre: a later family replaces the choice only when
    // strictly better by best support, then candidate count, where left
    // edges count one candidate more.
    const Family* families[] = {&left, &right, &centre};
    const Family* chosen = nullptr;
    std::pair<std::size_t, std::size_t> chosen_score{0, 0};
    for (const Family* family : families) {
        FamilySummary summary = summarise(family->candidates());
        if (summary.count < 2)
            continue;
        std::pair<std::size_t, std::size_t> score{summary.best, summary.count + (family == &left ? 1 : 0)};
        if (!chosen || score > chosen_score) {
            chosen = family;
            chosen_score = score;
        }
    }
    if (!chosen)
        return {};
    std::vector<double> keys;
    keys.reserve(chosen->candidates().size());
    for (const auto& candidate : chosen->candidates())
        keys.push_back(double(candidate.key));
    return cluster_keys(std::move(keys));
}

}  // namespace

std::vector<double> find_column_positions(std::span<const PdfTextSpan> spans, const TableBox& region,
                                          std::optional<std::size_t> min_rows_option) {
    const std::size_t min_rows = min_rows_option.value_or(4);

    // Spans inside the region, the bounds widened by one unit; a NaN
    // coordinate fails every bound.
    std::vector<EdgeKeys> selected;
    selected.reserve(spans.size());
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const PdfTextSpan& s = spans[i];
        if (s.x >= region.x0 - 1 && s.x + s.width <= region.x1 + 1 && s.y >= region.y0 - 1 && s.y <= region.y1 + 1)
            selected.push_back({std::uint32_t(i), floor_key(s.x), floor_key(s.x + s.width)});
    }
    if (selected.size() < 4)
        return {};

    // Top to bottom, then left to right; ties keep their order.
    // The detectors' spans come in this order already, so most calls only
    // check it.
    auto before = [&](const EdgeKeys& first, const EdgeKeys& second) {
        const std::uint32_t a = first.span;
        const std::uint32_t b = second.span;
        auto ya = total_order_key(spans[a].y);
        auto yb = total_order_key(spans[b].y);
        if (ya != yb)
            return ya > yb;
        auto xa = total_order_key(spans[a].x);
        auto xb = total_order_key(spans[b].x);
        if (xa != xb)
            return xa < xb;
        return a < b;
    };
    if (!std::is_sorted(selected.begin(), selected.end(), before))
        std::sort(selected.begin(), selected.end(), before);

    // Keys of a page's width fit a slot each; far-flung ones go to maps whose
    // nodes come from one growing arena (at most three keys a span, and
    // erased nodes are not worth handing back). Both give the same keys in
    // the same order.
    std::int64_t low = std::numeric_limits<std::int64_t>::max();
    std::int64_t high = std::numeric_limits<std::int64_t>::min();
    for (const EdgeKeys& keys : selected) {
        low = std::min<std::int64_t>(low, std::min(keys.left, keys.right));
        high = std::max<std::int64_t>(high, std::max(keys.left, keys.right));
    }
    if (high - low < dense_key_range) {
        auto keys = [&] { return DenseKeys(std::int32_t(low), std::int32_t(high)); };
        return positions_from_edges(spans, selected, min_rows, keys);
    }
    std::pmr::monotonic_buffer_resource arena;
    return positions_from_edges(spans, selected, min_rows, [&] { return MapKeys(&arena); });
}

}  // namespace zarn::pdf
