// LZWDecode: variable-width LZW codes (9 to 12 bits, most significant bit
// first), optionally followed by a predictor.
#pragma once

#include "core/src/result.h"
#include "pdf/src/object/filters/filter_error.h"
#include "pdf/src/object/filters/filter_params.h"
#include "pdf/src/object/filters/filter_warnings.h"
#include "pdf/src/object/filters/stream_limits.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zarn::pdf {

// Decodes until the end-of-data code or the end of the input. A code the
// table cannot hold yet ends decoding with a warning and keeps the output so
// far. Fails when the output would exceed max_decompressed_size, or with a
// predictor error under "applying predictor after LZW".
core::Result<std::vector<std::uint8_t>, FilterError> decode_lzw(std::span<const std::uint8_t> input,
                                                                const FilterParams& params,
                                                                const StreamLimits& limits,
                                                                FilterWarnings& warnings);

}  // namespace zarn::pdf
