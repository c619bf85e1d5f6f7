// PNG files of rendered pages.
#pragma once

#include "render/src/lib.h"

#include <cstdint>
#include <vector>

namespace zarn::render {

// An 8-bit RGB PNG of the page: one IDAT chunk of level-1 deflate data,
// filter 0 on every row.
std::vector<std::uint8_t> encode_png(const RenderedPage& page);

}  // namespace zarn::render
