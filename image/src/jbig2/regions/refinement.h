// Generic refinement region decoding (T.88 6.3): a bitmap coded as a
// refinement of a reference bitmap, under a 13- or 10-pixel context.
#pragma once

#include "core/src/result.h"
#include "image/src/jbig2/arith.h"
#include "image/src/jbig2/budget.h"
#include "image/src/jbig2/regions/region.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zarn::image {

struct RefinementParams {
    std::uint32_t width = 0;  // GRW
    std::uint32_t height = 0;  // GRH
    std::uint8_t gr_template = 0;
    std::span<const std::uint8_t> reference;  // any byte other than 0xFF is black
    std::uint32_t reference_width = 0;
    std::uint32_t reference_height = 0;
    std::int64_t reference_dx = 0;  // result (x, y) sees reference (x - dx, y - dy)
    std::int64_t reference_dy = 0;
    bool tpgron = false;
    std::vector<AdaptivePixel> at;  // template 0: A1 in the result, A2 in the reference
};

// The number of contexts of a refinement template: 2^13 for template 0, 2^10
// for template 1.
inline std::size_t refinement_context_count(std::uint8_t gr_template) {
    return gr_template == 0 ? std::size_t{1} << 13 : std::size_t{1} << 10;
}

// GRW × GRH bytes, 0x00 black and 0xFF white; the bytes stay reserved in the
// budget for the caller to release. Fails on a zero size, a template above
// 1, template 0 without exactly 2 adaptive pixels, a reference shorter than
// its size, the size check or the budget. A refinement region segment
// decodes under contexts of its own; the refined instances of one text
// region share `shared_contexts` (sized for the template), as encoders
// code them.
core::Result<std::vector<std::uint8_t>, Jbig2Failure> decode_refinement_region(
    const RefinementParams& params, MqDecoder& decoder, Jbig2Budget& budget,
    ContextTable* shared_contexts = nullptr);

}  // namespace zarn::image
