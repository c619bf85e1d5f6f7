// The bi-level decoders of the image component behind the filter chain's
// BilevelDecoders interface. They keep no state, so one instance serves every
// document and thread.
#pragma once

#include "pdf/src/object/filters/bilevel.h"

#include <memory>

namespace zarn::pdf {

class ImageBilevelDecoders final : public BilevelDecoders {
public:
    std::optional<std::vector<std::uint8_t>> decode_ccitt(std::span<const std::uint8_t> input, std::uint32_t columns,
                                                          std::uint32_t rows, std::int64_t k,
                                                          bool black_is_1) override;
    core::Result<std::optional<std::vector<std::uint8_t>>, FilterError> decode_jbig2(
        std::span<const std::uint8_t> input, std::optional<std::span<const std::uint8_t>> globals,
        const StreamLimits& limits) override;
};

std::shared_ptr<BilevelDecoders> image_bilevel_decoders();

}  // namespace zarn::pdf
