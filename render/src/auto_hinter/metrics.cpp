/*
 * Measures a font's blue zones and standard stem widths from a few reference letters. Zones come
 * from the highest or lowest points of letter groups, widths from the outlines' stem hints
 * together with paired segments found in the contours. PostScript hint values are a fallback for
 * the zones, but for the widths they take precedence when above 0. The measuring sees the font
 * through a lookup function; the cache functions at the end supply that lookup and keep the result
 * by font name.
 */
#include "render/src/auto_hinter/metrics.h"

#include "render/src/auto_hinter/segments.h"
#include "render/src/glyph_lookup.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace zarn::render {

namespace {

enum class Extreme { Top, Bottom };

struct ReferenceGroup {
    std::u32string_view characters;
    Extreme extreme;
    std::u32string_view round;  // the characters that count as round for this kind of group
};

// Capital top, capital bottom, small top (x-height), small bottom
// (baseline), tall lowercase top, descender; the small top is the x-height.
constexpr std::u32string_view round_tops = U"COQSceos";
constexpr std::u32string_view round_bottoms = U"ceos";
constexpr std::u32string_view round_descenders = U"gj";
// HEZLTI and bdfhkl contain none of their round characters, so these two groups get an overshoot
// equal to the reference.
constexpr ReferenceGroup reference_groups[] = {
    {U"THEZOCQS", Extreme::Top, round_tops},   {U"HEZLTI", Extreme::Bottom, round_bottoms},
    {U"xzroesc", Extreme::Top, round_tops},    {U"xzroesc", Extreme::Bottom, round_bottoms},
    {U"bdfhkl", Extreme::Top, round_tops},     {U"pqgjy", Extreme::Bottom, round_descenders},
};
// Index of the small top row above. It must follow a change in the order of the rows, since
// add_zones marks the x-height by it.
constexpr std::size_t x_height_group = 2;
constexpr std::u32string_view width_characters = U"ilITHoO";

// Widths at or above this many thousandths of an em are no stems.
constexpr double widest_stem = 300;
// Values within this share of a cluster's first value join the cluster.
constexpr double cluster_share = 0.1;

bool has_contours(const SharedOutline& outline) { return outline && !outline->contours.empty(); }

double extreme_y(const font::GlyphOutline& outline, Extreme extreme) {
    double best = extreme == Extreme::Top ? -INFINITY : INFINITY;
    for (const auto& contour : outline.contours)
        for (const font::OutlinePoint& p : contour)
            best = extreme == Extreme::Top ? std::max(best, p.y) : std::min(best, p.y);
    return best;
}

void add_width(std::vector<double>& list, double width, double largest) {
    // The sign is dropped because the difference of two segment positions depends on the order of
    // the pair.
    const double w = std::fabs(width);
    if (w > 1 && w < largest)
        list.push_back(w);
}

void add_zones(GlobalMetrics& metrics, const CharOutlineLookup& lookup) {
    std::vector<double> flat;
    std::vector<double> round;
    for (std::size_t g = 0; g < std::size(reference_groups); ++g) {
        const ReferenceGroup& group = reference_groups[g];
        flat.clear();
        round.clear();
        for (const char32_t ch : group.characters) {
            const SharedOutline outline = lookup(ch);
            if (!has_contours(outline))
                continue;
            const double y = extreme_y(*outline, group.extreme);
            (group.round.find(ch) != std::u32string_view::npos ? round : flat).push_back(y);
        }
        // A group with no letter in the font adds no zone, so a zone's index in metrics does not
        // tell which group it came from.
        if (flat.empty() && round.empty())
            continue;
        BlueZone zone;
        // Medians keep one oddly drawn letter from shifting the zone. When the flat or the round
        // letters are missing, the other kind supplies both heights.
        zone.reference = flat.empty() ? median_of(round) : median_of(flat);
        zone.overshoot = round.empty() ? zone.reference : median_of(round);
        zone.is_x_height = g == x_height_group;
        metrics.zones.push_back(zone);
    }
}

void add_hint_zones(GlobalMetrics& metrics, const font::PsHintParams& params) {
    bool x_height_set = false;
    for (const auto& [a, b] : params.blue_values) {
        // The reference is the lower value for a pair starting at or above 0 and the upper value
        // otherwise: (450, 460) gives reference 450 and overshoot 460, (-15, 0) gives reference 0
        // and overshoot -15. The first pair of the former kind is marked as the x-height.
        BlueZone zone = a >= 0 ? BlueZone{a, b, false} : BlueZone{b, a, false};
        if (a >= 0 && !x_height_set)
            zone.is_x_height = x_height_set = true;
        metrics.zones.push_back(zone);
    }
    // For these pairs the upper value is the reference whatever the sign, with the overshoot below
    // it.
    for (const auto& [a, b] : params.other_blues)
        metrics.zones.push_back({b, a, false});
}

}  // namespace

double median_of(std::span<double> values) {
    if (values.empty())
        return 0;
    std::stable_sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double standard_width_of(std::span<double> values) {
    if (values.empty())
        return 0;
    std::stable_sort(values.begin(), values.end());
    std::size_t best_start = 0, best_size = 0;
    // Clusters are cut from the sorted values without overlap, each measured from its own first
    // value so that it cannot creep upward. For 50, 54, 56 and 80 the first cluster reaches to 55
    // and holds 50 and 54; the other two stand alone, and the result is 52.
    for (std::size_t start = 0; start < values.size();) {
        const double first = values[start];
        std::size_t end = start + 1;
        while (end < values.size() && std::fabs(values[end] - first) <= cluster_share * first)
            ++end;
        if (end - start > best_size) {
            best_start = start;
            best_size = end - start;
        }
        start = end;
    }
    double sum = 0;
    for (std::size_t i = best_start; i < best_start + best_size; ++i)
        sum += values[i];
    return sum / double(best_size);
}

std::optional<GlobalMetrics> measure_global_metrics(const CharOutlineLookup& lookup, std::uint16_t units_per_em,
                                                    const std::optional<font::PsHintParams>& params) {
    GlobalMetrics metrics;
    metrics.units_per_em = units_per_em;
    add_zones(metrics, lookup);
    if (metrics.zones.empty() && params)
        add_hint_zones(metrics, *params);

    // The limit follows the em: 2048 units give 614.4. An em of 0 is treated as 1000 units.
    const double largest = units_per_em == 0 ? widest_stem : widest_stem * (double(units_per_em) / 1000);
    std::vector<double> horizontal;
    std::vector<double> vertical;
    std::vector<std::vector<HintPoint>> points;
    std::vector<HintSegment> segments;
    for (const char32_t ch : width_characters) {
        const SharedOutline outline = lookup(ch);
        if (!has_contours(outline))
            continue;
        // Hints and contours feed the same lists, so a stem found both ways counts twice toward
        // its cluster. The hints are read before the point limit is tested and count even for a
        // letter over it.
        for (const font::StemHint& stem : outline->hstems)
            add_width(horizontal, stem.width, largest);
        for (const font::StemHint& stem : outline->vstems)
            add_width(vertical, stem.width, largest);
        std::size_t total = 0;
        for (const auto& contour : outline->contours)
            total += contour.size();
        if (total > max_hinted_points)
            continue;  // would give no segments; not worth copying
        // Shrinks as well as grows, so contours left from an earlier letter do not reach
        // detect_segments.
        points.resize(outline->contours.size());
        for (std::size_t c = 0; c < outline->contours.size(); ++c)
            classify_contour_into(outline->contours[c], points[c]);
        for (const std::uint8_t axis : {std::uint8_t(0), std::uint8_t(1)}) {
            detect_segments(points, axis, units_per_em, segments);
            for (const auto& [i, j] : mutual_segment_pairs(segments))
                add_width(axis == 0 ? horizontal : vertical, segments[i].position - segments[j].position, largest);
        }
    }
    metrics.std_widths = {standard_width_of(horizontal), standard_width_of(vertical)};
    if (params) {
        // A stated width above 0 replaces the measured one. One not above 0 is taken only where
        // nothing was measured, and still means none.
        if (params->std_hw > 0 || metrics.std_widths[0] == 0)
            metrics.std_widths[0] = params->std_hw;
        if (params->std_vw > 0 || metrics.std_widths[1] == 0)
            metrics.std_widths[1] = params->std_vw;
    }
    if (metrics.zones.empty() && !(metrics.std_widths[0] > 0) && !(metrics.std_widths[1] > 0))
        return std::nullopt;
    return metrics;
}

std::optional<GlobalMetrics> compute_global_metrics(FontCache& cache, std::string_view name) {
    const CharOutlineLookup lookup = [&](char32_t ch) { return glyph_outline_for_char(cache, name, ch); };
    return measure_global_metrics(lookup, font_units_per_em(cache, name), font_hint_params(cache, name));
}

const std::optional<GlobalMetrics>& font_global_metrics(FontCache& cache, std::string_view name) {
    GlobalMetricsMap& map = cache.global_metrics;
    if (const auto found = map.find(name); found != map.end())
        return found->second;
    // The metrics are computed before the entry is made. An absent result is stored as well, so a
    // font that gives no metrics is not measured again.
    return map.emplace(std::string(name), compute_global_metrics(cache, name)).first->second;
}

}  // namespace zarn::render
