// The samples of an image asset as image drawing reads them: 8 bits per
// component, rows from the top, no padding. JPEG and JPEG 2000 assets are
// decoded (once per page, through ImageDecodeCache); raw assets are read in
// place when they hold 8-bit samples and unpacked when they hold 1, 2, 4 or
// 16 bits per component.
//
// Nothing here fails or reports: an asset that does not give whole samples
// for its size gives none.
#pragma once

#include "core/src/document/metadata.h"
#include "render/src/compositor.h"
#include "render/src/jpeg.h"
#include "render/src/jpeg2000.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace zarn::render {

struct DecodedImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t components = 0;  // 1 grey, 3 RGB, 4 CMYK
    std::vector<std::uint8_t> samples;

    ImageView view() const { return {width, height, components, samples}; }
};

// Components a raw placement's samples have by its colour-space name:
// none 3, "DeviceGray" and "CalGray" 1, "DeviceCMYK" 4, any other 3.
std::uint32_t raw_components(const std::optional<std::string>& color_space);

// The same for a placement of `width` × `height` samples of the asset, with
// one exception: an "ICCBased" image takes the count of 3, 1 or 4 (in that
// order) whose packed size its samples have exactly, else 3. A grey or CMYK
// profile is common, and its images would otherwise be read as too short
// and left out.
std::uint32_t raw_components(const core::ImageAsset& asset, std::uint32_t width, std::uint32_t height,
                             const std::optional<std::string>& color_space);

// Decoded JPEG samples in the decoder's pixel format, brought to 8-bit grey
// or RGB: 16-bit grey keeps the more significant byte, CMYK becomes RGB.
// None when the samples are fewer than the size needs or the size is 0.
std::optional<DecodedImage> image_from_jpeg(const JpegInfo& info, std::vector<std::uint8_t> samples);

// A decoded JPEG 2000 image with its component count settled: grey 1, RGB 3,
// CMYK 4; for another colour kind its channel count when that is 1, 3 or 4,
// else the placement's colour-space name decides (grey names 1,
// "DeviceCMYK" 4, otherwise the channel count capped at 4, or 1 for none).
// An alpha byte after each pixel is dropped. None when too few samples
// remain or the size is 0.
std::optional<DecodedImage> image_from_jpeg2000(Jpeg2000Image image, const std::optional<std::string>& color_space);

// Samples of `rows` rows of `row_samples` samples each, packed at `bits`
// bits per sample with rows padded to whole bytes, as one byte each: 1, 2
// and 4 bits are scaled to 0..255 and 16 bits keep their more significant
// byte. Stops where `packed` ends, so the result may be short. Any other
// width is returned unchanged as 8-bit samples.
std::vector<std::uint8_t> unpack_samples(std::span<const std::uint8_t> packed, std::uint64_t row_samples,
                                         std::uint64_t rows, std::uint8_t bits);

// Whether samples of this width need unpacking before they are read a byte
// each.
bool needs_unpacking(std::uint8_t bits);

// A raw asset as width × height pixels of `components` 8-bit samples; the
// view points into the asset or into `scratch`. None when the size is 0,
// its sample count overflows, or the asset holds fewer samples.
std::optional<ImageView> raw_image(const core::ImageAsset& asset, std::uint32_t width, std::uint32_t height,
                                   std::uint32_t components, std::vector<std::uint8_t>& scratch);

// Decoded JPEG and JPEG 2000 images of one page, so that an image placed
// many times is decoded once. A JPEG 2000 image's component count can
// depend on the placement's colour-space name, so entries are kept per
// asset and kind of name.
class ImageDecodeCache {
public:
    // The asset decoded, or null when it is not JPEG or JPEG 2000 or does
    // not decode. The pointer holds until the next call.
    const DecodedImage* decoded(std::uint64_t asset_index, const core::ImageAsset& asset,
                                const std::optional<std::string>& color_space);

private:
    std::unordered_map<std::uint64_t, std::optional<DecodedImage>> m_entries;
    std::uint64_t m_bytes = 0;
};

}  // namespace zarn::render
