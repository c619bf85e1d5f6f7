#include "image/src/ccitt.h"

namespace zarn::image {

std::optional<std::vector<std::uint8_t>> decode_ccitt(std::span<const std::uint8_t>, std::uint32_t, std::uint32_t,
                                                      std::int64_t, bool) {
    return std::nullopt;
}

}  // namespace zarn::image
