#include "render/src/jpeg.h"

namespace zarn::render {

std::optional<JpegInfo> jpeg_info(std::span<const std::uint8_t>) { return std::nullopt; }

std::optional<std::vector<std::uint8_t>> jpeg_decode(std::span<const std::uint8_t>) { return std::nullopt; }

}  // namespace zarn::render
