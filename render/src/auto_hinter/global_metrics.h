// What the auto-hinter knows of a whole font: its blue zones (where flat
// and round letters reach at the baseline, x-height, cap height, ascender
// and descender) and the thickness of its typical stems. The records only;
// the measuring is in metrics.h. The font cache keeps one per font.
#pragma once

#include "render/src/font_memo.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace zarn::render {

struct BlueZone {
    double reference = 0;  // height of the flat letters
    double overshoot = 0;  // height of the round letters; the reference when none was measured
    bool is_x_height = false;

    bool operator==(const BlueZone&) const = default;
};

struct GlobalMetrics {
    std::vector<BlueZone> zones;  // in the order they were found
    // Font units; index 0 horizontal stems (measured in y, used by axis 0),
    // index 1 vertical stems. Not above 0: none.
    std::array<double, 2> std_widths{0, 0};
    // As the font cache reports it; 0 for a size the font does not state.
    std::uint16_t units_per_em = 0;

    bool operator==(const GlobalMetrics&) const = default;
};

// Computed metrics by font name, an absent result included; never emptied.
using GlobalMetricsMap = FontNameMap<std::optional<GlobalMetrics>>;

}  // namespace zarn::render
