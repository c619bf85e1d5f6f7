// What the region decoders share: the region segment information field,
// decoded regions and the combination operators that put them together.
#pragma once

#include "core/src/result.h"
#include "image/src/jbig2/own_decoder.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zarn::image {

enum class CombinationOperator : std::uint8_t { Or, And, Xor, Xnor, Replace };

// The three operator bits of a region; the unassigned values 5 to 7 combine
// as OR.
inline CombinationOperator combination_operator(std::uint8_t bits) {
    switch (bits & 7) {
    case 1: return CombinationOperator::And;
    case 2: return CombinationOperator::Xor;
    case 3: return CombinationOperator::Xnor;
    case 4: return CombinationOperator::Replace;
    default: return CombinationOperator::Or;
    }
}

// The new pixel from region pixel r and existing pixel p (true = black).
inline bool combine_pixel(CombinationOperator op, bool r, bool p) {
    switch (op) {
    case CombinationOperator::Or: return r || p;
    case CombinationOperator::And: return r && p;
    case CombinationOperator::Xor: return r != p;
    case CombinationOperator::Xnor: return r == p;
    case CombinationOperator::Replace: return r;
    }
    return r || p;
}

// The first 17 bytes of every region segment's data.
struct RegionInfo {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t x = 0;  // signed when the region is placed: 0xFFFFFFFF is -1
    std::uint32_t y = 0;
    std::uint8_t flags = 0;
};

inline constexpr std::size_t region_info_size = 17;

inline std::uint32_t read_u32_be(std::span<const std::uint8_t> data, std::size_t offset) {
    return (static_cast<std::uint32_t>(data[offset]) << 24) | (static_cast<std::uint32_t>(data[offset + 1]) << 16) |
           (static_cast<std::uint32_t>(data[offset + 2]) << 8) | data[offset + 3];
}

// Fails when the data is shorter than 17 bytes.
inline core::Result<RegionInfo, Jbig2Failure> read_region_info(std::span<const std::uint8_t> data) {
    if (data.size() < region_info_size)
        return Jbig2Failure::Undecodable;
    return RegionInfo{read_u32_be(data, 0), read_u32_be(data, 4), read_u32_be(data, 8), read_u32_be(data, 12),
                      data[16]};
}

// A decoded region: width × height bytes, 0x00 black, 0xFF white, with where
// and how it goes on the page.
struct RegionBitmap {
    std::vector<std::uint8_t> bytes;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    CombinationOperator op = CombinationOperator::Or;
};

// An adaptive pixel of a template, relative to the pixel being decoded.
struct AdaptivePixel {
    std::int32_t dx = 0;
    std::int32_t dy = 0;
};

}  // namespace zarn::image
