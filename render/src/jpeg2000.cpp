#include "render/src/jpeg2000.h"

namespace zarn::render {

std::optional<Jpeg2000Image> decode_jpeg2000(std::span<const std::uint8_t>) { return std::nullopt; }

}  // namespace zarn::render
