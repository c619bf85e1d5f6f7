// The stream filter chain: runs a stream's bytes through its filters in order
// and enforces the decompression limits on the result.
#pragma once

#include "core/src/result.h"
#include "pdf/src/object/filters/bilevel.h"
#include "pdf/src/object/filters/filter_error.h"
#include "pdf/src/object/filters/filter_params.h"
#include "pdf/src/object/filters/filter_warnings.h"
#include "pdf/src/object/filters/stream_limits.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zarn::pdf {

// What the decoded bytes are for. Content (page contents, forms, glyph
// procedures, tiles, appearances) is read from its start and is often a long
// run of short operators that compresses far better than the ratio limit
// allows, so it is never cut for its ratio; past the size limit its start
// is kept, with a ResourceLimit warning. Any other data is cut at the ratio
// limit as it is decoded, so a bomb stops there rather than at the size
// limit.
enum class StreamUse { Data, Content };

// Decodes `raw` (already decrypted) through `steps`. No steps gives a copy of
// `raw`, with no limit checked.
//
// Warns (InvalidState) and runs the first 16 steps of a longer list. Image
// filters (DCTDecode, JPXDecode) pass their input on with an UnsupportedFilter
// warning, and so do failed bi-level decodes. Fails, under the context
// "applying filter /{name}", on an unknown filter name ("unsupported stream
// filter: {}"), a step's own error or its size limit. An output above
// ratio_check_threshold that holds more than max_decompression_ratio bytes per
// raw byte is cut to that many (or to the threshold, when more), with a
// DecodeError warning; a last Flate, LZW or RunLength step stops decoding
// there. Content is not cut for its ratio, and a step past the size limit
// keeps what it decoded up to the limit (see StreamUse).
core::Result<std::vector<std::uint8_t>, FilterError> decode_filter_chain(std::span<const std::uint8_t> raw,
                                                                         std::span<const FilterStep> steps,
                                                                         const StreamLimits& limits,
                                                                         FilterWarnings& warnings,
                                                                         BilevelDecoders* bilevel = nullptr,
                                                                         StreamUse use = StreamUse::Data);

}  // namespace zarn::pdf
