// The auto-hinter's measuring of a whole font: its blue zones and standard
// stem widths, taken once on a few reference letters, with the PostScript
// hint values where the letters do not tell.
#pragma once

#include "font/src/postscript/ps_hint_params.h"
#include "font/src/types/glyph_outline.h"
#include "render/src/auto_hinter/global_metrics.h"
#include "render/src/font_cache.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace zarn::render {

// The outline of a character as text drawing would find it; null for none.
using CharOutlineLookup = std::function<SharedOutline(char32_t)>;

// The measuring itself, over any outline lookup: absent when no zone was
// found and neither standard width is above 0.
std::optional<GlobalMetrics> measure_global_metrics(const CharOutlineLookup& lookup, std::uint16_t units_per_em,
                                                    const std::optional<font::PsHintParams>& params);

// The metrics of a font of the cache, its glyphs looked up through the
// fallback chain as text drawing does. Never fails.
std::optional<GlobalMetrics> compute_global_metrics(FontCache& cache, std::string_view name);

// The font's metrics, computed on the first request for the name and kept
// in the cache for later ones.
const std::optional<GlobalMetrics>& font_global_metrics(FontCache& cache, std::string_view name);

// The median of the values (the mean of the two middle ones for an even
// count); sorts them. 0 for none.
double median_of(std::span<double> values);

// The mean of the largest cluster of the values (values within 10 percent
// of a cluster's first value, ascending); the first of equal-sized clusters
// wins. Sorts them. 0 for none.
double standard_width_of(std::span<double> values);

}  // namespace zarn::render
