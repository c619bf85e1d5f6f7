#include "image/src/jbig2/own_decoder.h"

namespace zarn::image {

core::Result<std::vector<std::uint8_t>, Jbig2Failure> decode_jbig2(std::span<const std::uint8_t>,
                                                                   std::optional<std::span<const std::uint8_t>>,
                                                                   std::uint64_t) {
    return Jbig2Failure::Undecodable;
}

}  // namespace zarn::image
