// JPEG images through libjpeg-turbo; no other file includes its headers.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zarn::render {

enum class JpegPixelFormat : std::uint8_t { Gray8, Gray16, Rgb8, Cmyk8 };

struct JpegInfo {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    JpegPixelFormat format = JpegPixelFormat::Rgb8;
};

// The size and pixel format from the header; none when it cannot be read.
std::optional<JpegInfo> jpeg_info(std::span<const std::uint8_t> data);

// The whole image in the pixel format jpeg_info reports, rows from the top
// (Gray16: two bytes a sample, the more significant first). CMYK comes in
// the inverted sense of Adobe applications (255 is no ink) whether or not
// the file says so. None on a decoding error, for an unusual colour space,
// and for images of more than 256 MiB decoded; data that ends inside the
// image still decodes, the missing rows filled.
std::optional<std::vector<std::uint8_t>> jpeg_decode(std::span<const std::uint8_t> data);

}  // namespace zarn::render
