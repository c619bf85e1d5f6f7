// Halftone regions (T.88 6.6): a grid of gray values, coded as Gray-coded
// bit planes (T.88 C.5), each cell painted with the pattern of its value.
#pragma once

#include "core/src/result.h"
#include "image/src/jbig2/arith.h"
#include "image/src/jbig2/budget.h"
#include "image/src/jbig2/regions/pattern_dict.h"
#include "image/src/jbig2/regions/region.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zarn::image {

struct HalftoneParams {
    std::uint32_t width = 0;   // HBW
    std::uint32_t height = 0;  // HBH
    bool mmr = false;
    std::uint8_t ht_template = 0;
    bool enable_skip = false;  // read; every cell is decoded and painted
    CombinationOperator op = CombinationOperator::Or;
    bool default_pixel = false;     // HDEFPIXEL: 1 starts the region black
    std::uint32_t grid_width = 0;   // HGW
    std::uint32_t grid_height = 0;  // HGH
    std::int32_t grid_x = 0;        // HGX, in 1/256 pixel
    std::int32_t grid_y = 0;        // HGY
    std::uint16_t vector_x = 0;     // HRX, in 1/256 pixel
    std::uint16_t vector_y = 0;     // HRY
};

// HBW × HBH bytes, 1 black and 0 white; the bytes stay reserved in the
// budget for the caller to release. The decoder is needed unless the region
// is MMR-coded. Fails on the size check, an empty grid, bits per value
// outside 1 to 30, MMR with more than one plane, MMR data that does not
// decode, a gray value that names no pattern, or the budget.
core::Result<std::vector<std::uint8_t>, Jbig2Failure> decode_halftone_region(const HalftoneParams& params,
                                                                             std::span<const std::uint8_t> data,
                                                                             std::span<const Pattern> patterns,
                                                                             MqDecoder* decoder, Jbig2Budget& budget);

// Paints the grid into `region` (HBW × HBH bytes, 1 black, 0 white). The
// planes are HGW × HGH bytes of 1 or 0, the most significant first, Gray
// coded. Patterns are black where their byte is 0x00. Fails on a gray value
// that names no pattern.
core::Result<void, Jbig2Failure> render_halftone_grid(std::span<const std::vector<std::uint8_t>> planes,
                                                      const HalftoneParams& params,
                                                      std::span<const Pattern> patterns,
                                                      std::vector<std::uint8_t>& region);

}  // namespace zarn::image
