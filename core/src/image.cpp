#include "core/src/image.h"

#include "core/src/byte_reader.h"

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

// The frames whose size is read: baseline, extended sequential and
// progressive.
bool is_read_frame(std::uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xC2;
}

// Lossless, hierarchical and arithmetic-coded frames. C4 (Huffman tables), C8
// (reserved) and CC (arithmetic conditioning) share the start-of-frame range
// but are ordinary segments.
bool is_other_frame(std::uint8_t marker) {
    return marker >= 0xC3 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Restart markers and the start and end of image stand alone, with no length.
bool is_standalone_marker(std::uint8_t marker) {
    return marker >= 0xD0 && marker <= 0xD9;
}

// Walks the marker segments after the start-of-image marker to the first
// start-of-frame segment, skipping segment bodies by their lengths.
ImageSize jpeg_dimensions(std::span<const std::uint8_t> bytes) {
    ByteReader in(bytes);
    in.skip(2);
    while (in.remaining() >= 2) {
        const std::size_t at = in.offset();
        const std::uint8_t lead = in.u8();
        const std::uint8_t marker = in.u8();
        if (lead != 0xFF)
            return {};
        // Any marker may be preceded by 0xFF fill bytes.
        if (marker == 0xFF) {
            in.seek(at + 1);
            continue;
        }
        if (is_standalone_marker(marker))
            continue;
        const std::uint16_t length = in.u16_be();
        // A length below 2 would not cover itself, and the walk could stall.
        if (in.failed() || length < 2 || is_other_frame(marker))
            return {};
        if (is_read_frame(marker)) {
            in.skip(1);  // sample precision
            const std::uint16_t height = in.u16_be();
            const std::uint16_t width = in.u16_be();
            return in.failed() ? ImageSize{} : ImageSize{width, height};
        }
        // A segment running past the end fails the reader and ends the walk.
        in.skip(length - 2);
    }
    return {};
}

// The size from the IHDR chunk, which must come first.
ImageSize png_dimensions(std::span<const std::uint8_t> bytes) {
    static constexpr std::array<std::uint8_t, 4> header_chunk = {'I', 'H', 'D', 'R'};
    ByteReader in(bytes);
    in.skip(png_signature.size() + 4);  // signature and chunk length
    std::span<const std::uint8_t> type = in.bytes(header_chunk.size());
    const std::uint32_t width = in.u32_be();
    const std::uint32_t height = in.u32_be();
    if (in.failed() || !std::equal(type.begin(), type.end(), header_chunk.begin()))
        return {};
    return {width, height};
}

// The logical screen size of the header.
ImageSize gif_dimensions(std::span<const std::uint8_t> bytes) {
    ByteReader in(bytes);
    in.skip(6);  // signature and version
    const std::uint16_t width = in.u16_le();
    const std::uint16_t height = in.u16_le();
    return in.failed() ? ImageSize{} : ImageSize{width, height};
}

// The size from the information header after the 14-byte file header: 16-bit
// fields in the 12-byte core header, signed 32-bit ones in every longer form.
// A negative height marks rows stored top down; a negative width is damage.
ImageSize bmp_dimensions(std::span<const std::uint8_t> bytes) {
    ByteReader in(bytes);
    in.skip(14);
    const std::uint32_t header_size = in.u32_le();
    if (header_size == 12) {
        const std::uint16_t width = in.u16_le();
        const std::uint16_t height = in.u16_le();
        return in.failed() ? ImageSize{} : ImageSize{width, height};
    }
    const std::int32_t width = in.i32_le();
    const std::int32_t height = in.i32_le();
    if (in.failed() || header_size < 16 || width < 0)
        return {};
    const std::int64_t rows = height < 0 ? -std::int64_t(height) : height;
    return {std::uint32_t(width), std::uint32_t(rows)};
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
    switch (sniff_image_format(bytes)) {
    case ImageFormat::Png: return png_dimensions(bytes);
    case ImageFormat::Jpeg: return jpeg_dimensions(bytes);
    case ImageFormat::Gif: return gif_dimensions(bytes);
    case ImageFormat::Bmp: return bmp_dimensions(bytes);
    case ImageFormat::Jpeg2000:
    case ImageFormat::Jbig2:
    case ImageFormat::Tiff:
    case ImageFormat::Emf:
    case ImageFormat::Wmf:
    case ImageFormat::Ccitt:
    case ImageFormat::Raw: return {};
    }
    return {};
}

}  // namespace zarn::core
