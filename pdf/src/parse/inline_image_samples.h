// The samples of an inline image decoded: the dictionary between BI and ID
// read as a stream dictionary under the full key names, and the data after
// ID run through the filters it names, as a stream's data would be.
#pragma once

#include "core/src/result.h"
#include "pdf/src/object/diagnostics.h"
#include "pdf/src/object/error.h"
#include "pdf/src/object/filters/bilevel.h"
#include "pdf/src/object/object.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace zarn::pdf {

// The bytes between BI and ID as a dictionary whose abbreviated keys (W, H,
// BPC, CS, D, DP, F, I, IM, L) are written out in full; the values stay as
// written (the filter chain knows the abbreviated filter names). An empty
// dictionary when the bytes do not read as one.
PdfDictionary inline_image_dictionary(std::span<const std::uint8_t> raw);

// `data` through the filters `dict` names (none: a copy), with the image's
// /Width and /Height handed to a CCITT step. Warnings go to `sink`.
core::Result<std::vector<std::uint8_t>, PdfError> decode_inline_image_samples(
    std::span<const std::uint8_t> data, const PdfDictionary& dict, const std::shared_ptr<PdfDiagnosticsSink>& sink,
    BilevelDecoders* bilevel);

// The pixels an image mask paints, one byte per pixel, rows from the top:
// `samples` are decoded samples of one bit per pixel, rows padded to a
// byte, or, when the last filter is a bi-level one that decoded them, one
// byte per pixel (0 black). A sample of 0 paints unless /Decode is [1 0]. None when `dict`
// says no image mask or gives no size, or the samples are too few.
struct ImageMaskPixels {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> painted;
};
std::optional<ImageMaskPixels> image_mask_pixels(const PdfDictionary& dict, std::span<const std::uint8_t> samples);

}  // namespace zarn::pdf
