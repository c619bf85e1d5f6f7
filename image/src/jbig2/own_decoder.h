// JBIG2 in the embedded organisation a PDF stream uses: no file header, only
// segments, with optional globals from a separate stream.
#pragma once

#include "core/src/result.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zarn::image {

enum class Jbig2Failure : std::uint8_t {
    Undecodable,  // the data is damaged or uses coding this decoder lacks
    SizeLimit,    // a bitmap, or all of them together, would pass max_bytes
};

// The page bitmap, one byte per pixel, rows from the top, 0x00 black and
// 0xFF white. Every bitmap the decoding holds at once (page, regions,
// symbols, patterns, halftone grids) counts against max_bytes.
core::Result<std::vector<std::uint8_t>, Jbig2Failure> decode_jbig2(std::span<const std::uint8_t> page_data,
                                                                   std::optional<std::span<const std::uint8_t>> globals,
                                                                   std::uint64_t max_bytes);

struct RegionBitmap;

// The page a page information segment creates: width × height bytes.
struct Jbig2Page {
    std::vector<std::uint8_t> bytes;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Combines the region into the page at the region's position with its
// operator; any byte other than 0xFF is black. What falls outside the page
// is skipped.
void jbig2_compose_region(Jbig2Page& page, const RegionBitmap& region);

}  // namespace zarn::image
