// Fixed limits of the page renderer.
#pragma once

#include <cstdint>

namespace zarn::render::limits {

// Widest and tallest page drawn, in pixels (before rotation): 8500 × 8500
// RGB pixels are about 217 MB.
inline constexpr std::uint32_t max_page_pixels = 8500;

// Decoded JPEG and JPEG 2000 samples one page keeps for reuse by later
// placements of the same image; past it the kept images are dropped.
inline constexpr std::uint64_t max_cached_image_bytes = 256ull << 20;

}  // namespace zarn::render::limits
