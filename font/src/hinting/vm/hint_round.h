// Rounding of 26.6 distances under the machine's round states.
#pragma once

#include <cstdint>

namespace zarn::font {

// `value` rounded under `round_state` (0 to grid ... 7 super 45°), the super
// states reading their period, phase and threshold from `selector`. The
// magnitude is rounded and the sign put back; 0 stays 0. An unknown state
// leaves the value as it is.
std::int32_t round_value(std::int32_t round_state, std::int32_t selector, std::int32_t value);

}  // namespace zarn::font
