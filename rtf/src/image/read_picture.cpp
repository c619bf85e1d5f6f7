#include "rtf/src/image/read_picture.h"

#include <span>

namespace zarn::rtf {

namespace {

std::uint32_t be16(std::span<const std::uint8_t> data, std::size_t at) {
    return std::uint32_t(data[at]) << 8 | data[at + 1];
}

std::uint32_t be32(std::span<const std::uint8_t> data, std::size_t at) {
    return std::uint32_t(data[at]) << 24 | std::uint32_t(data[at + 1]) << 16 | std::uint32_t(data[at + 2]) << 8 |
           data[at + 3];
}

// The size from the first baseline, extended or progressive frame header.
// Any other frame type, or a truncated segment, leaves the size unknown.
void jpeg_size(std::span<const std::uint8_t> data, std::uint32_t& width, std::uint32_t& height) {
    std::size_t i = 0;
    while (i < data.size() && data.size() - i >= 2) {
        if (data[i] != 0xFF || data[i + 1] == 0xFF) {
            ++i;
            continue;
        }
        std::uint8_t marker = data[i + 1];
        if (marker >= 0xD0 && marker <= 0xD9) {
            i += 2;
            continue;
        }
        if (marker >= 0xC0 && marker <= 0xC2) {
            if (i + 9 < data.size()) {
                height = be16(data, i + 5);
                width = be16(data, i + 7);
            }
            return;
        }
        if (i + 3 >= data.size())
            return;
        i += 2 + be16(data, i + 2);
    }
}

void png_size(std::span<const std::uint8_t> data, std::uint32_t& width, std::uint32_t& height) {
    static constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (data.size() < 24)
        return;
    for (std::size_t k = 0; k < 8; ++k) {
        if (data[k] != signature[k])
            return;
    }
    if (data[12] != 'I' || data[13] != 'H' || data[14] != 'D' || data[15] != 'R')
        return;
    width = be32(data, 16);
    height = be32(data, 20);
}

}  // namespace

std::optional<core::PageImage> rtf_read_picture(const RtfPicture& picture) {
    core::ImageFormat format = core::ImageFormat::Raw;
    switch (picture.format) {
    case RtfPictureFormat::Png: format = core::ImageFormat::Png; break;
    case RtfPictureFormat::Jpeg: format = core::ImageFormat::Jpeg; break;
    case RtfPictureFormat::Emf:
    case RtfPictureFormat::Wmf:
    case RtfPictureFormat::Undeclared: return std::nullopt;
    }
    std::uint32_t width = picture.width;
    std::uint32_t height = picture.height;
    std::span<const std::uint8_t> data(picture.data);
    if (width == 0 || height == 0) {
        if (format == core::ImageFormat::Jpeg)
            jpeg_size(data, width, height);
        else
            png_size(data, width, height);
    }
    if ((width == 0 || height == 0) && picture.goal_width != 0 && picture.goal_height != 0) {
        width = picture.goal_width / 15;
        height = picture.goal_height / 15;
    }
    core::PageImage image;
    image.data = picture.data;
    image.format = format;
    image.width = width;
    image.height = height;
    image.bits_per_component = 8;
    return image;
}

}  // namespace zarn::rtf
