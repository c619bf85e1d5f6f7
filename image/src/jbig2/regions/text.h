// Text regions (T.88 6.4), arithmetic-coded: instances of dictionary symbols,
// optionally refined, placed strip by strip.
#pragma once

#include "core/src/result.h"
#include "image/src/jbig2/arith.h"
#include "image/src/jbig2/budget.h"
#include "image/src/jbig2/regions/region.h"
#include "image/src/jbig2/regions/symbol.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zarn::image {

enum class RefCorner : std::uint8_t { BottomLeft, TopLeft, BottomRight, TopRight };

struct TextRegionParams {
    std::uint32_t width = 0;   // SBW
    std::uint32_t height = 0;  // SBH
    bool sbhuff = false;
    bool sbrefine = false;
    std::uint32_t strips = 1;  // SBSTRIPS: 1, 2, 4 or 8
    RefCorner ref_corner = RefCorner::BottomLeft;
    bool transposed = false;
    CombinationOperator op = CombinationOperator::Or;
    bool default_pixel = false;  // SBDEFPIXEL: 1 starts the region black
    std::int32_t ds_offset = 0;  // SBDSOFFSET, -16 to 15
    std::uint8_t r_template = 0;
    std::vector<AdaptivePixel> rat;  // 2 pairs when refining with template 0
    std::uint32_t num_instances = 0;
};

// SBW × SBH bytes, 0x00 black and 0xFF white; the bytes stay reserved in the
// budget for the caller to release. Fails on Huffman coding, no input
// symbols when there are instances, an out-of-band value where a number is
// needed, a symbol number outside the symbols, a failed refinement,
// overflowing positions, decoding that runs far past the end of the data,
// the size check or the budget.
core::Result<std::vector<std::uint8_t>, Jbig2Failure> decode_text_region(const TextRegionParams& params,
                                                                         std::span<const SymbolBitmap* const> symbols,
                                                                         MqDecoder& decoder,
                                                                         IntegerContexts& integers,
                                                                         Jbig2Budget& budget);

}  // namespace zarn::image
