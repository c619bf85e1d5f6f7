/*
 * Tests of finding an image's format and size from its first bytes. Small helpers put together
 * headers of PNG, JPEG, EMF and BMP data, often cut short or damaged on purpose, and the tables of
 * cases pass them to sniff_image_format and image_dimensions. Neither function reports an error:
 * an unknown format comes back as Raw and an unreadable size as {0, 0}. The helpers build headers
 * without pixel data, so the results rest on the header bytes alone.
 */
#include "core/src/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace zarn::core {
namespace image_test {

using namespace std::string_view_literals;
using Bytes = std::vector<std::uint8_t>;

const Bytes png_signature = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Takes a string_view so that text with zero bytes keeps its full length. Such literals need the
// sv suffix, since a plain literal would end at its first zero.
Bytes ascii(std::string_view text) { return {text.begin(), text.end()}; }

// count must not be larger than the size of bytes, or the end iterator would lie outside the
// vector.
Bytes prefix(const Bytes& bytes, std::size_t count) { return {bytes.begin(), bytes.begin() + std::ptrdiff_t(count)}; }

// An EMF header record: type 1, then " EMF" at offset 40.
Bytes emf_header() {
    Bytes header(88, 0);
    header[0] = 0x01;
    header[40] = 0x20;
    header[41] = 0x45;
    header[42] = 0x4D;
    header[43] = 0x46;
    return header;
}

// A PNG signature and IHDR chunk start with the given size.
Bytes png(std::uint32_t width, std::uint32_t height) {
    // PNG stores its numbers with the highest byte first.
    auto be32 = [](std::uint32_t v) {
        return Bytes{std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
    };
    // The 13 counts the chunk's data: two sizes of four bytes and five single bytes. The width
    // starts at offset 16 and the height ends at 24, so a cut to 23 bytes loses the last byte of
    // the height.
    return concat({png_signature, {0, 0, 0, 13}, ascii("IHDR"), be32(width), be32(height), {8, 2, 0, 0, 0}});
}

// A marker segment: FF, the marker, a length covering itself and the body.
Bytes segment(std::uint8_t marker, const Bytes& body) {
    // The length has two bytes, so a body may have at most 65533 bytes before the high bits are
    // lost.
    std::size_t length = body.size() + 2;
    return concat({{0xFF, marker, std::uint8_t(length >> 8), std::uint8_t(length)}, body});
}

// A frame header body: precision 8, height, width, one component.
Bytes frame(std::uint16_t width, std::uint16_t height) {
    // The height comes before the width in the data, the reverse of the parameters.
    return {8, std::uint8_t(height >> 8), std::uint8_t(height), std::uint8_t(width >> 8), std::uint8_t(width), 1, 1,
            0x11, 0};
}

// Starts with the FF D8 marker and adds no end marker, as the size is found before the end of the
// image.
Bytes jpeg(std::initializer_list<Bytes> segments) { return concat({{0xFF, 0xD8}, concat(segments)}); }

// Several cases sit at the shortest length that is accepted: 44 bytes for EMF, where the signature
// ends, four for JPEG and two for BMP. One byte less gives Raw. The six letters of GIF89a alone
// are not enough either.
TEST(SniffImageFormat, RecognisesSignaturesInOrder) {
    Bytes emf_without_signature = emf_header();
    // Leaves the record type at 1 and spoils the last signature byte, which shows that the type
    // alone does not make an EMF.
    emf_without_signature[43] = 'X';
    struct Case {
        std::string_view name;
        Bytes bytes;
        ImageFormat format;
    };
    const Case cases[] = {
        {"png", png(1, 1), ImageFormat::Png},
        {"png signature alone", png_signature, ImageFormat::Png},
        {"png cut to seven bytes", prefix(png_signature, 7), ImageFormat::Raw},
        {"gif87a", ascii("GIF87a\x01\x00"sv), ImageFormat::Gif},
        {"gif89a", ascii("GIF89a\x01\x00\x01"sv), ImageFormat::Gif},
        {"gif of six bytes", ascii("GIF89a"), ImageFormat::Raw},
        {"jpeg 2000 file", {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20}, ImageFormat::Jpeg2000},
        {"jbig2 file", {0x97, 0x4A, 0x42, 0x32, 0x0D, 0x0A, 0x1A, 0x0A}, ImageFormat::Jbig2},
        {"jpeg", {0xFF, 0xD8, 0xFF, 0xE0}, ImageFormat::Jpeg},
        {"jpeg of three bytes", {0xFF, 0xD8, 0xFF}, ImageFormat::Raw},
        {"jpeg 2000 codestream", {0xFF, 0x4F, 0xFF, 0x51}, ImageFormat::Jpeg2000},
        {"tiff little-endian", {0x49, 0x49, 0x2A, 0x00}, ImageFormat::Tiff},
        {"tiff big-endian", {0x4D, 0x4D, 0x00, 0x2A}, ImageFormat::Tiff},
        {"emf", emf_header(), ImageFormat::Emf},
        {"emf of 44 bytes", prefix(emf_header(), 44), ImageFormat::Emf},
        {"emf cut to 43 bytes", prefix(emf_header(), 43), ImageFormat::Raw},
        {"wmf", {0xD7, 0xCD, 0xC6, 0x9A}, ImageFormat::Wmf},
        {"bmp", ascii("BM\x36\x00\x00\x00\x00\x00"sv), ImageFormat::Bmp},
        {"bm alone", ascii("BM"), ImageFormat::Bmp},
        {"b alone", ascii("B"), ImageFormat::Raw},
        {"empty", {}, ImageFormat::Raw},
        {"text", ascii("not an image"), ImageFormat::Raw},
        {"emf record without its signature", emf_without_signature, ImageFormat::Raw},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sniff_image_format(c.bytes), c.format);
    }
}

// For JPEG the reader steps from segment to segment by their lengths until it meets a frame
// header. In the cut cases the width ends at byte 9 of the segment: two for the marker, two for
// the length, one for the precision, two for the height and two for the width. Nine bytes are
// therefore enough, and eight are not.
TEST(ImageDimensions, ReadsPngAndJpegSizes) {
    const Bytes app0 = segment(0xE0, ascii("JFIF\0\x01\x02\0\0\x01\0\x01\0\0"sv));
    // C4, like C8 and CC below, lies in the same range of markers as the frame headers but is
    // none, so it has to be skipped by its length.
    const Bytes huffman = segment(0xC4, Bytes(20, 0));
    struct Case {
        std::string_view name;
        Bytes bytes;
        // The expected size; {0, 0} stands for no size found.
        ImageSize size;
    };
    const Case cases[] = {
        {"png", png(640, 480), {640, 480}},
        {"png with large fields", png(0x01020304, 0xA0B0C0D0), {0x01020304, 0xA0B0C0D0}},
        {"png cut to 23 bytes", prefix(png(640, 480), 23), {0, 0}},
        {"baseline jpeg", jpeg({segment(0xC0, frame(300, 200))}), {300, 200}},
        {"progressive jpeg after app0", jpeg({app0, segment(0xC2, frame(1024, 768))}), {1024, 768}},
        {"jpeg with huffman tables first", jpeg({huffman, segment(0xC0, frame(17, 9))}), {17, 9}},
        {"jpeg with c8 and cc segments first",
         jpeg({segment(0xC8, {1, 2, 3, 4, 5, 6, 7}), segment(0xCC, {1, 2, 3, 4, 5, 6, 7}), segment(0xC1, frame(5, 6))}),
         {5, 6}},
        // The frame header ends right after the width.
        {"jpeg cut after the width", jpeg({prefix(segment(0xC0, frame(32, 16)), 9)}), {32, 16}},
        {"jpeg cut inside the width", jpeg({prefix(segment(0xC0, frame(32, 16)), 8)}), {0, 0}},
        {"jpeg with a segment length below 2", jpeg({{0xFF, 0xE0, 0x00, 0x01}, segment(0xC0, frame(1, 1))}), {0, 0}},
        {"jpeg whose segment does not start with ff",
         jpeg({{0x00, 0xE0, 0x00, 0x04, 0, 0}, segment(0xC0, frame(1, 1))}),
         {0, 0}},
        {"jpeg whose segment runs past the end", jpeg({{0xFF, 0xE0, 0xFF, 0xFF, 0, 0}}), {0, 0}},
        {"jpeg without a frame", jpeg({app0}), {0, 0}},
        {"jpeg of five bytes", {0xFF, 0xD8, 0xFF, 0xC0, 0x00}, {0, 0}},
        {"jpeg with fill bytes before a marker", jpeg({{0xFF, 0xFF}, app0, {0xFF}, segment(0xC0, frame(7, 3))}),
         {7, 3}},
        {"jpeg with a restart marker between segments", jpeg({app0, {0xFF, 0xD0}, segment(0xC2, frame(8, 4))}),
         {8, 4}},
        // Lossless and hierarchical frames are not read, nor is a later frame.
        {"lossless jpeg", jpeg({segment(0xC3, frame(30, 20)), segment(0xC0, frame(1, 1))}), {0, 0}},
        {"hierarchical jpeg", jpeg({segment(0xC5, frame(30, 20))}), {0, 0}},
        {"png whose first chunk is not IHDR",
         concat({png_signature, {0, 0, 0, 13}, ascii("IHDX"), {0, 0, 0, 1, 0, 0, 0, 1}}),
         {0, 0}},
        {"empty", {}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(image_dimensions(c.bytes), c.size);
    }
}

// A BMP file header, then an information header of `header_size` bytes
// whose first fields are the given bytes.
Bytes bmp(std::uint32_t header_size, const Bytes& fields) {
    // The file header takes 14 bytes, so the size field starts at offset 14 and the given fields
    // at 18. Just the low two bytes of header_size are written.
    Bytes out = concat({ascii("BM"), Bytes(12, 0),
                        {std::uint8_t(header_size), std::uint8_t(header_size >> 8), 0, 0}, fields});
    // Pads with zeros up to the declared size; the max keeps resize from cutting fields that are
    // longer than that.
    out.resize(std::max<std::size_t>(out.size(), 14 + header_size), 0);
    return out;
}

// Both formats store the lowest byte first: 0x80, 0x02 is 640. GIF sizes and those of the 12-byte
// BMP header have two bytes, those of the longer BMP headers four. A negative BMP height means
// rows stored top down, so F0 FF FF FF, which is -16, gives 16. The lowest height has no positive
// 32-bit signed counterpart and must come out as 0x80000000. The BMP height ends at byte 26, so a
// cut to 25 gives no size.
TEST(ImageDimensions, ReadsGifAndBmpSizes) {
    struct Case {
        std::string_view name;
        Bytes bytes;
        ImageSize size;
    };
    const Case cases[] = {
        {"gif", ascii("GIF89a\x10\x00\x20\x00"sv), {16, 32}},
        {"gif87a with large fields", ascii("GIF87a\x01\x02\xFF\xFF"sv), {0x0201, 0xFFFF}},
        {"gif cut inside the height", ascii("GIF89a\x10\x00\x20"sv), {0, 0}},
        {"bmp info header", bmp(40, {0x80, 0x02, 0, 0, 0xE0, 0x01, 0, 0}), {640, 480}},
        {"bmp stored top down", bmp(40, {0x10, 0, 0, 0, 0xF0, 0xFF, 0xFF, 0xFF}), {16, 16}},
        {"bmp with the lowest height", bmp(124, {1, 0, 0, 0, 0, 0, 0, 0x80}), {1, 0x80000000}},
        {"bmp core header", bmp(12, {0x20, 0x01, 0x40, 0x02}), {0x0120, 0x0240}},
        {"bmp with a negative width", bmp(40, {0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0}), {0, 0}},
        {"bmp with a header too short for its fields", bmp(13, {1, 0, 0, 0, 1, 0, 0, 0}), {0, 0}},
        {"bmp cut inside the height", prefix(bmp(40, {1, 0, 0, 0, 1, 0, 0, 0}), 25), {0, 0}},
        {"bm alone", ascii("BM"), {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(image_dimensions(c.bytes), c.size);
    }
}

}  // namespace image_test
}  // namespace zarn::core
