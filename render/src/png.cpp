#include "render/src/png.h"

namespace zarn::render {

std::vector<std::uint8_t> encode_png(const RenderedPage&) { return {}; }

}  // namespace zarn::render
