/*
 * Converts a stored picture to a page image, settling the format first because both the result and
 * the header check depend on it. The size fallbacks then run in order, each only while a dimension
 * is still 0. A fallback replaces both dimensions, so a declared width without a height is not
 * kept once one applies.
 */
#include "rtf/src/image/read_picture.h"

#include "core/src/image.h"

#include <span>

namespace zarn::rtf {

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
    // The header is read only when the bytes are what the picture declares:
    // the page image carries the declared format.
    if ((width == 0 || height == 0) && core::sniff_image_format(data) == format) {
        core::ImageSize size = core::image_dimensions(data);
        if (size.width != 0 || size.height != 0) {
            width = size.width;
            height = size.height;
        }
    }
    if ((width == 0 || height == 0) && picture.goal_width != 0 && picture.goal_height != 0) {
        // An inch is 1440 twips, and 1440 / 96 is 15: a goal of 2880 twips gives 192 pixels. The
        // division truncates, so a goal below 15 gives 0.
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
