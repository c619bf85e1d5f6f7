// Pattern dictionaries (T.88 6.7): GRAYMAX + 1 patterns of one size, coded
// side by side as one collective bitmap.
#pragma once

#include "core/src/result.h"
#include "image/src/jbig2/arith.h"
#include "image/src/jbig2/budget.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zarn::image {

// width × height bytes, 0x00 black and 0xFF white.
struct Pattern {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;
};

struct PatternDictionaryParams {
    bool mmr = false;
    std::uint8_t hd_template = 0;
    std::uint8_t width = 0;   // HDPW
    std::uint8_t height = 0;  // HDPH
    std::uint32_t gray_max = 0;
};

// Bytes a stored pattern takes in the budget.
std::uint64_t pattern_cost(std::uint32_t width, std::uint32_t height);

// The GRAYMAX + 1 patterns; their bytes stay reserved in the budget for the
// caller to release. The decoder is needed unless the dictionary is
// MMR-coded. Fails on a zero pattern size, a collective bitmap of 2^32
// columns or more, a failed generic decode, or the budget.
core::Result<std::vector<Pattern>, Jbig2Failure> decode_pattern_dictionary(const PatternDictionaryParams& params,
                                                                           std::span<const std::uint8_t> data,
                                                                           MqDecoder* decoder, Jbig2Budget& budget);

// Cuts `count` patterns of width × height out of a collective bitmap that
// holds them side by side; fails unless it holds exactly that many bytes.
// Allocates the patterns without reserving them.
core::Result<std::vector<Pattern>, Jbig2Failure> split_collective_bitmap(std::span<const std::uint8_t> collective,
                                                                         std::uint32_t width, std::uint32_t height,
                                                                         std::uint64_t count);

}  // namespace zarn::image
