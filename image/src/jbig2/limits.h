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
// comes from the stream (symbols, height classes, export runs, text-region
// instances) fails and the rows of a generic or refinement region left to
// decode stay white: a real encoder's data ends within a few bytes of its
// last decision. Past the end, strongly adapted contexts can decode tens of
// thousands of decisions per invented byte, so the bound stays small.
inline constexpr std::uint64_t max_bytes_past_end = 64;

// Pixels one decoding may decode arithmetically: this many per byte of its
// input (page data and globals), and at least the floor, which covers a
// 400-dpi page coded with no typical prediction. Rows that typical prediction
// copies cost nothing. Real text pages take a few hundred pixels a byte.
inline constexpr std::uint64_t decoded_pixels_per_input_byte = 4'096;
inline constexpr std::uint64_t min_decoded_pixels = 1u << 24;

// Symbol instances a text region may ask for per byte of its coded data,
// beyond a floor that covers any page: adaptive coding makes a repeated
// instance cost a few bits, never a sixteenth of a byte, so a larger count
// cannot be coded by the data that follows.
inline constexpr std::uint64_t max_instances_per_coded_byte = 16;
inline constexpr std::uint64_t min_instance_cap = 65'536;

// Pixels a text region may draw and refine, as a multiple of its own pixels
// beyond a fixed allowance: real instances cover the region about once,
// while instances stacked on one spot would draw without end.
inline constexpr std::uint64_t max_text_work_per_pixel = 64;
inline constexpr std::uint64_t text_work_allowance = 1u << 22;

}  // namespace zarn::image::jbig2_limits
