// Generic region decoding (T.88 6.2): arithmetic coding under one of four
// context templates with adaptive pixels and typical prediction, or MMR
// coding through the Group 4 decoder.
#pragma once

#include "core/src/result.h"
#include "image/src/jbig2/arith.h"
#include "image/src/jbig2/budget.h"
#include "image/src/jbig2/regions/region.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zarn::image {

// The pixel count width × height, or Undecodable when either side is 0 or
// above 65536, or the count is above 536,870,912. Allocates nothing.
core::Result<std::uint64_t, Jbig2Failure> jbig2_alloc_bitmap(std::uint32_t width, std::uint32_t height);

// A working bitmap, one bit per pixel, most significant bit first, 1 black.
// Each row has a zero byte before it and one after it, so the decoder's
// sliding windows read white outside the row without bounds checks.
struct PackedBitmap {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::size_t stride = 0;
    std::vector<std::uint8_t> bytes;

    const std::uint8_t* row(std::uint32_t y) const { return bytes.data() + y * stride + 1; }
    std::uint8_t* row(std::uint32_t y) { return bytes.data() + y * stride + 1; }
    int pixel(std::uint32_t x, std::uint32_t y) const { return (row(y)[x >> 3] >> (7 - (x & 7))) & 1; }
};

// Bytes a packed bitmap of this size takes.
std::uint64_t packed_bitmap_size(std::uint32_t width, std::uint32_t height);

// An all-white packed bitmap; the caller has checked and reserved its size.
PackedBitmap new_packed_bitmap(std::uint32_t width, std::uint32_t height);

// Contexts a template's table needs: 2^16, 2^13, 2^10, 2^10.
std::size_t generic_context_count(std::uint8_t gb_template);

// Adaptive pixels a template takes: 4 for template 0, 1 for the others.
std::size_t generic_adaptive_pixel_count(std::uint8_t gb_template);

// The arithmetic path into an all-white bitmap. The caller has checked the
// template (0 to 3), the adaptive pixel count and the table size. A pixel
// outside the bitmap or not yet decoded reads 0, wherever an adaptive pixel
// points.
void decode_generic_packed(MqDecoder& decoder, MqContext* contexts, std::uint8_t gb_template, bool tpgdon,
                           std::span<const AdaptivePixel> at, PackedBitmap& bitmap);

struct GenericRegionParams {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t gb_template = 0;
    bool tpgdon = false;
    bool mmr = false;
    std::vector<AdaptivePixel> at;  // 4 for template 0, 1 otherwise; unused for MMR
};

// width × height bytes, 0x00 black and 0xFF white. The result's bytes stay
// reserved in the budget for the caller to release. The decoder is needed
// unless the region is MMR-coded; MMR data that ends before the last row is
// padded with white rows. Fails on the size check, a template above 3, a
// wrong adaptive pixel count, MMR data that does not decode, or the budget.
core::Result<std::vector<std::uint8_t>, Jbig2Failure> decode_generic_region(std::span<const std::uint8_t> data,
                                                                            const GenericRegionParams& params,
                                                                            MqDecoder* decoder, Jbig2Budget& budget);

}  // namespace zarn::image
