// The font-wide hint values of a Type 1 Private dictionary or a CFF Private
// DICT, which the renderer's auto-hinter fits glyphs with.
#pragma once

#include <utility>
#include <vector>

namespace zarn::font {

struct PsHintParams {
    std::vector<std::pair<double, double>> blue_values;  // (bottom, top) pairs in the font's order
    std::vector<std::pair<double, double>> other_blues;
    double std_hw = 0;  // 0 or less: not given
    double std_vw = 0;
    double blue_scale = 0.039625;
    double blue_shift = 7;
    double blue_fuzz = 1;

    bool operator==(const PsHintParams&) const = default;
};

}  // namespace zarn::font
