// RunLengthDecode: literal runs and repeat runs, each led by a length byte,
// ended by 128 (or the end of the data).
#pragma once

#include "core/src/result.h"
#include "pdf/src/object/filters/filter_error.h"
#include "pdf/src/object/filters/filter_warnings.h"
#include "pdf/src/object/filters/stream_limits.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zarn::pdf {

// A run cut short by the end of the data keeps what it has and ends decoding
// with a DecodeError warning. Fails only when the output would exceed
// max_decompressed_size: two bytes can ask for 128, so a small stream can
// still be a bomb.
core::Result<std::vector<std::uint8_t>, FilterError> decode_run_length(std::span<const std::uint8_t> input,
                                                                       const StreamLimits& limits,
                                                                       FilterWarnings& warnings);

}  // namespace zarn::pdf
