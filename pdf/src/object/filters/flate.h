// FlateDecode: DEFLATE data, zlib-wrapped or (from careless writers) raw,
// optionally followed by a predictor.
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

enum class FlateFraming { Zlib, Raw };

// Inflates `input` into `out` (emptied first) with at most `cap` bytes of
// output. Input that ends before the compressed stream does keeps what was
// decoded, and a stream whose only fault is its Adler-32 trailer keeps its
// whole output. Fails with "zlib decompression error: {}" or "deflate
// decompression error: {}" (the decompressor's text) on corrupt data, and with
// the size limit when the output would exceed `cap`.
core::Result<void, FilterError> inflate_stream(std::span<const std::uint8_t> input, std::uint64_t cap,
                                               FlateFraming framing, std::vector<std::uint8_t>& out);

// One FlateDecode step. Zlib data that turns corrupt after some output keeps
// that output, with a warning (DecodeError). A stream that fails as zlib data
// before any output for any reason but size is retried as raw DEFLATE, with
// the warning "FlateDecode: zlib header failed, retrying raw deflate". Fails when the retry fails too (under
// "decompressing FlateDecode data"), on the size limit, or with a predictor
// error (under "applying predictor").
core::Result<std::vector<std::uint8_t>, FilterError> decode_flate(std::span<const std::uint8_t> input,
                                                                  const FilterParams& params,
                                                                  const StreamLimits& limits,
                                                                  FilterWarnings& warnings);

}  // namespace zarn::pdf
