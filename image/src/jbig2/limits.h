// Fixed limits on what JBIG2 data can make the decoder allocate or repeat.
#pragma once

#include <cstdint>

namespace zarn::image::jbig2_limits {

// Largest region, symbol or page bitmap in pixels (0x20000000).
inline constexpr std::uint64_t max_bitmap_pixels = 536'870'912;

// Widest and tallest region bitmap.
inline constexpr std::uint32_t max_region_side = 65'536;

// Consecutive height classes without a symbol, or export runs of length 0,
// after which a symbol dictionary is taken to be looping on garbage.
inline constexpr std::uint32_t max_idle_iterations = 65'536;

// Byte-ins past the end of the coded data after which a loop whose count
// comes from the stream stops: a real encoder's data ends within a few
// bytes of its last decision, so thousands of invented 0xFF bytes mean the
// counts are garbage.
inline constexpr std::uint64_t max_bytes_past_end = 4'096;

}  // namespace zarn::image::jbig2_limits
