// Recognising embedded pictures by their first bytes and reading the pixel
// size of the common ones, for readers that carry images without decoding
// them.
#pragma once

#include "core/src/values.h"

#include <cstdint>
#include <span>

namespace zarn::core {

// The format whose signature the bytes begin with: PNG, GIF, JPEG 2000 (file
// or codestream), JBIG2, JPEG, TIFF, EMF, WMF or BMP. Anything else, and any
// input too short for a signature, is Raw. Never returns Ccitt, which has no
// signature.
ImageFormat sniff_image_format(std::span<const std::uint8_t> bytes);

struct ImageSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const ImageSize&) const = default;
};

// Width and height of a PNG (from its IHDR chunk, which must come first), a
// JPEG (from its first frame header: baseline, extended or progressive), a
// GIF (its logical screen) or a BMP (its information header), by the format
// the bytes sniff as. (0, 0) for other formats, for a JPEG whose first frame
// is of another kind (lossless, hierarchical, arithmetic-coded), and for data
// too damaged or short to hold the size. The one reader of these sizes.
ImageSize image_dimensions(std::span<const std::uint8_t> bytes);

}  // namespace zarn::core
