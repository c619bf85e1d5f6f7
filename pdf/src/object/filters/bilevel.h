// The CCITTFaxDecode and JBIG2Decode steps: bi-level images decoded to one
// byte per pixel by decoders outside the filter chain. A failed decode passes
// the encoded bytes on, so the image code still receives the data.
#pragma once

#include "core/src/result.h"
#include "pdf/src/object/filters/filter_error.h"
#include "pdf/src/object/filters/filter_params.h"
#include "pdf/src/object/filters/filter_warnings.h"
#include "pdf/src/object/filters/stream_limits.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zarn::pdf {

// Fails with the size limit when a width × height image of one byte per pixel
// would exceed max_decompressed_size. Every bi-level decoder calls it with the
// size it is about to allocate, before allocating: the size comes from the
// stream and can ask for gigabytes from a few bytes of input.
core::Result<void, FilterError> check_bilevel_size(std::uint64_t width, std::uint64_t height,
                                                   const StreamLimits& limits);

struct CcittGeometry {
    std::uint32_t columns = 1;
    std::uint32_t rows = 1;
    // False when the rows are only an estimate from the data length.
    bool rows_declared = true;
};

// Columns and rows clamped to 1..65,536. Columns come from /Columns, else the
// image's /Width, else 1728 (the fax width the format defaults to); rows
// from a positive /Rows, else the image's /Height, else an estimate of one
// row per column's worth of input bits.
CcittGeometry ccitt_geometry(const FilterParams& params, std::size_t input_length);

// The decoders themselves. Both return the image as rows of one byte per
// pixel, or none when the data cannot be decoded.
class BilevelDecoders {
public:
    virtual ~BilevelDecoders() = default;
    // columns × rows has passed check_bilevel_size already.
    virtual std::optional<std::vector<std::uint8_t>> decode_ccitt(std::span<const std::uint8_t> input,
                                                                  std::uint32_t columns, std::uint32_t rows,
                                                                  std::int64_t k, bool black_is_1) = 0;
    // The page size is known only to the decoder, which must pass it through
    // check_bilevel_size and hand back its error.
    virtual core::Result<std::optional<std::vector<std::uint8_t>>, FilterError> decode_jbig2(
        std::span<const std::uint8_t> input, std::optional<std::span<const std::uint8_t>> globals,
        const StreamLimits& limits) = 0;
};

// One step each. Without decoders (nullptr) every decode counts as failed.
// Fail only on the size check; a failed decode warns ("CCITTFaxDecode:
// decoding failed, passing through raw data", and the same for JBIG2Decode)
// and hands `input` back. `decoded`, when given, tells whether the output is
// a decoded image (the chain's ratio check spares those: a blank fax page is
// megabytes of pixels from a few hundred bytes). A CCITT image that ends
// before its declared rows is filled up with white rows.
core::Result<std::vector<std::uint8_t>, FilterError> decode_ccitt_step(std::vector<std::uint8_t>&& input,
                                                                       const FilterParams& params,
                                                                       const StreamLimits& limits,
                                                                       FilterWarnings& warnings,
                                                                       BilevelDecoders* decoders,
                                                                       bool* decoded = nullptr);
core::Result<std::vector<std::uint8_t>, FilterError> decode_jbig2_step(std::vector<std::uint8_t>&& input,
                                                                       const FilterParams& params,
                                                                       const StreamLimits& limits,
                                                                       FilterWarnings& warnings,
                                                                       BilevelDecoders* decoders,
                                                                       bool* decoded = nullptr);

}  // namespace zarn::pdf
