#include "core/src/image.h"

#include "core/src/checked.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace zarn::core {

namespace {

constexpr std::array<std::uint8_t, 8> png_signature = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::array<std::uint8_t, 8> jpeg2000_signature_box = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20};
constexpr std::array<std::uint8_t, 8> jbig2_file_header = {0x97, 0x4A, 0x42, 0x32, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::array<std::uint8_t, 3> jpeg_start = {0xFF, 0xD8, 0xFF};
constexpr std::array<std::uint8_t, 4> jpeg2000_codestream = {0xFF, 0x4F, 0xFF, 0x51};
constexpr std::array<std::uint8_t, 4> tiff_little_endian = {0x49, 0x49, 0x2A, 0x00};
constexpr std::array<std::uint8_t, 4> tiff_big_endian = {0x4D, 0x4D, 0x00, 0x2A};
constexpr std::array<std::uint8_t, 4> emf_record_type = {0x01, 0x00, 0x00, 0x00};
constexpr std::array<std::uint8_t, 4> emf_signature = {0x20, 0x45, 0x4D, 0x46};  // " EMF" at offset 40
constexpr std::array<std::uint8_t, 4> wmf_placeable = {0xD7, 0xCD, 0xC6, 0x9A};

// True when `bytes` holds `expected` at `offset`; callers have checked the length.
template <std::size_t N>
bool has_at(std::span<const std::uint8_t> bytes, std::size_t offset, const std::array<std::uint8_t, N>& expected) {
    return std::equal(expected.begin(), expected.end(), bytes.begin() + std::ptrdiff_t(offset));
}

bool has_prefix(std::span<const std::uint8_t> bytes, std::string_view ascii) {
    return bytes.size() >= ascii.size() &&
           std::equal(ascii.begin(), ascii.end(), bytes.begin(),
                      [](char c, std::uint8_t b) { return std::uint8_t(c) == b; });
}

std::uint32_t u16_be(const std::uint8_t* p) { return std::uint32_t(p[0]) << 8 | p[1]; }

std::uint32_t u32_be(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

bool is_start_of_frame(std::uint8_t marker) {
    // C4 (Huffman tables), C8 (reserved) and CC (arithmetic conditioning) share
    // the range but carry no frame header.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the marker segments after the start-of-image marker to the first
// start-of-frame segment, skipping segment bodies by their lengths.
ImageSize jpeg_dimensions(std::span<const std::uint8_t> bytes) {
    std::uint64_t size = bytes.size();
    std::uint64_t p = 2;
    // A segment header needs the bytes p to p + 3.
    while (p < size && size - p > 3) {
        const std::uint8_t* segment = bytes.data() + p;
        std::uint64_t length = u16_be(segment + 2);
        // A length below 2 would not cover itself, and the walk could stall.
        if (segment[0] != 0xFF || length < 2)
            return {};
        if (is_start_of_frame(segment[1]) && size - p > 8)
            return ImageSize{u16_be(segment + 7), u16_be(segment + 5)};
        p = saturating_add(p, length + 2);
    }
    return {};
}

}  // namespace

ImageFormat sniff_image_format(std::span<const std::uint8_t> bytes) {
    if (bytes.size() >= 8) {
        if (has_at(bytes, 0, png_signature))
            return ImageFormat::Png;
        if (has_prefix(bytes, "GIF87a") || has_prefix(bytes, "GIF89a"))
            return ImageFormat::Gif;
        if (has_at(bytes, 0, jpeg2000_signature_box))
            return ImageFormat::Jpeg2000;
        if (has_at(bytes, 0, jbig2_file_header))
            return ImageFormat::Jbig2;
    }
    if (bytes.size() >= 4) {
        if (has_at(bytes, 0, jpeg_start))
            return ImageFormat::Jpeg;
        if (has_at(bytes, 0, jpeg2000_codestream))
            return ImageFormat::Jpeg2000;
        if (has_at(bytes, 0, tiff_little_endian) || has_at(bytes, 0, tiff_big_endian))
            return ImageFormat::Tiff;
        if (bytes.size() >= 44 && has_at(bytes, 0, emf_record_type) && has_at(bytes, 40, emf_signature))
            return ImageFormat::Emf;
        if (has_at(bytes, 0, wmf_placeable))
            return ImageFormat::Wmf;
    }
    if (has_prefix(bytes, "BM"))
        return ImageFormat::Bmp;
    return ImageFormat::Raw;
}

ImageSize image_dimensions(std::span<const std::uint8_t> bytes) {
    if (bytes.size() >= 24 && has_at(bytes, 0, png_signature))
        return ImageSize{u32_be(bytes.data() + 16), u32_be(bytes.data() + 20)};
    if (bytes.size() >= 6 && has_at(bytes, 0, jpeg_start))
        return jpeg_dimensions(bytes);
    return {};
}

}  // namespace zarn::core
