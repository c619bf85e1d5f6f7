/*
 * Hands CCITT and JBIG2 data to the image component and recasts the JBIG2 outcome in the filter
 * chain's terms: bytes, an empty optional or a size-limit error.
 */
#include "pdf/src/object/filters/image_bilevel.h"

#include "image/src/ccitt.h"
#include "image/src/jbig2/own_decoder.h"

namespace zarn::pdf {

std::optional<std::vector<std::uint8_t>> ImageBilevelDecoders::decode_ccitt(std::span<const std::uint8_t> input,
                                                                            std::uint32_t columns, std::uint32_t rows,
                                                                            std::int64_t k, bool black_is_1) {
    return image::decode_ccitt(input, columns, rows, k, black_is_1);
}

core::Result<std::optional<std::vector<std::uint8_t>>, FilterError> ImageBilevelDecoders::decode_jbig2(
    std::span<const std::uint8_t> input, std::optional<std::span<const std::uint8_t>> globals,
    const StreamLimits& limits) {
    auto page = image::decode_jbig2(input, globals, limits.max_decompressed_size);
    if (page.ok())
        return std::optional<std::vector<std::uint8_t>>(std::move(page).value());
    // Only the size limit becomes an error. Each other failure ends as an empty optional inside a
    // successful Result, so a caller has to test both layers before using the bytes.
    if (page.error() == image::Jbig2Failure::SizeLimit)
        return FilterError::size_limit(limits.max_decompressed_size);
    return std::optional<std::vector<std::uint8_t>>();
}

std::shared_ptr<BilevelDecoders> image_bilevel_decoders() {
    // Built on the first call, under the language's thread-safe initialization of local statics;
    // later calls share this instance.
    static const std::shared_ptr<BilevelDecoders> decoders = std::make_shared<ImageBilevelDecoders>();
    return decoders;
}

}  // namespace zarn::pdf
