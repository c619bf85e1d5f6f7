// PNG files of rendered pages.
#pragma once

#include "render/src/lib.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zarn::render {

// An 8-bit RGB PNG of the page: one IDAT chunk of level-1 deflate data,
// filter 0 on every row. Only the first width × height × 3 bytes of the
// pixels are used; a shorter buffer is a programming error and stops the
// program ("pixel buffer too small: {} < {}").
std::vector<std::uint8_t> encode_png(const RenderedPage& page);

// Appends one chunk to `out`: the data length, the four-letter `type`, the
// data and the CRC-32 of type and data.
void write_png_chunk(std::vector<std::uint8_t>& out, std::string_view type, std::span<const std::uint8_t> data);

}  // namespace zarn::render
