// Symbol dictionaries (T.88 6.5), arithmetic-coded, with direct-coded
// symbols only: refinement/aggregate coding is refused.
#pragma once

#include "core/src/result.h"
#include "image/src/jbig2/arith.h"
#include "image/src/jbig2/budget.h"
#include "image/src/jbig2/regions/region.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zarn::image {

// width × height bytes, row by row, 1 black and 0 white.
struct SymbolBitmap {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;
};

struct SymbolDictionaryParams {
    bool sdhuff = false;
    bool sdrefagg = false;
    std::uint8_t sd_template = 0;
    std::uint8_t sdr_template = 0;
    std::vector<AdaptivePixel> at;   // 4 pairs for template 0, else 1
    std::vector<AdaptivePixel> rat;  // read, unused: refinement/aggregate coding is refused
    std::uint32_t num_exported = 0;  // read, unused: every new symbol is exported
    std::uint32_t num_new = 0;
};

// Bytes a stored symbol takes in the budget.
std::uint64_t symbol_cost(std::uint32_t width, std::uint32_t height);

// The new symbols in decoding order; their bytes stay reserved in the budget
// for the caller to release. Symbols are reserved one by one as they are
// decoded. Fails on Huffman coding, a bad template or adaptive pixel count,
// refinement/aggregate coding of any symbol, impossible heights, widths or
// export runs, 65,536 height classes in a row without a symbol or export
// runs in a row of length 0, decoding that runs far past the end of the
// data, the size check or the budget.
core::Result<std::vector<SymbolBitmap>, Jbig2Failure> decode_symbol_dictionary(const SymbolDictionaryParams& params,
                                                                               std::uint32_t num_input,
                                                                               MqDecoder& decoder,
                                                                               IntegerContexts& integers,
                                                                               Jbig2Budget& budget);

// One direct-coded symbol through the dictionary's generic context table
// (which carries over from symbol to symbol), with typical prediction off.
// The caller has checked the size and the template.
SymbolBitmap decode_symbol_bitmap(MqDecoder& decoder, ContextTable& contexts, std::uint32_t width,
                                  std::uint32_t height, std::uint8_t sd_template, std::span<const AdaptivePixel> at);

}  // namespace zarn::image
