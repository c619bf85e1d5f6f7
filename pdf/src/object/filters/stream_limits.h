// StreamLimits: how much one stream may make the filters produce. The resolver
// holds one record for the document's life and passes it to every decode.
#pragma once

#include "core/src/capped_growth.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zarn::pdf {

struct StreamLimits {
    // The most bytes one FlateDecode, LZWDecode or RunLengthDecode step (and a
    // bi-level image) may produce: 250 MiB.
    std::uint64_t max_decompressed_size = 262'144'000;
    // The most decoded bytes per raw byte a whole chain may produce.
    std::uint64_t max_decompression_ratio = 100;
    // The ratio is checked only for outputs longer than this (10 MiB), so small
    // streams that compress very well never trip it.
    std::uint64_t ratio_check_threshold = 10'485'760;
};

using core::reserve_within;

}  // namespace zarn::pdf
