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

// Device coordinates of paths are held within ±1e9 pixels (and a value that
// is not a number becomes 0), so that every later product, square and slope
// stays finite. Nothing on a page of at most 8500 pixels can tell such a
// point from one further out.
inline constexpr double max_device_coordinate = 1e9;

}  // namespace zarn::render::limits
