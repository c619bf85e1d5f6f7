/*
 * Checks the conversion of decoded or raw image data into interleaved samples of one byte each.
 * Raw data is unpacked from its bit depth, and the component count comes from the colour space
 * name or, for ICC-based images, from the data size. JPEG and JPEG 2000 results are passed in as
 * ready decoder output, so no encoded files are needed. Across all three sources, an empty size or
 * too few samples must give no image instead of a partly filled one.
 */
#include "render/src/image_decode.h"

#include <gtest/gtest.h>

namespace zarn::render {
namespace image_decode_test {

using Bytes = std::vector<std::uint8_t>;

// Narrow samples are stretched to the full byte range: 1-bit values are multiplied by 255, 2-bit
// by 85 and 4-bit by 17, so the 4-bit value 8 becomes 136. Rows start on a byte boundary; with
// three 1-bit samples a row, the low five bits of each byte are padding and must be skipped.
// Missing data shortens the result and is not filled in, which lets the caller detect it by size.
TEST(UnpackSamples, WidensPackedRowsToOneBytePerSample) {
    struct Case {
        const char* name;
        Bytes packed;
        std::uint64_t row_samples;
        std::uint64_t rows;
        std::uint8_t bits;
        Bytes samples;
    };
    const Case cases[] = {
        {"1 bit, each row padded to a byte", {0b10100000, 0b01100000}, 3, 2, 1, {255, 0, 255, 0, 255, 255}},
        {"2 bits", {0b00011000, 0b11000000}, 3, 2, 2, {0, 85, 170, 255, 0, 0}},
        {"4 bits, two bytes a row", {0x0F, 0x80, 0x12, 0x30}, 3, 2, 4, {0, 255, 136, 17, 34, 51}},
        {"16 bits keep the high byte", {0x12, 0x34, 0xAB, 0xCD}, 2, 1, 16, {0x12, 0xAB}},
        {"stops where the data ends", {0b10100000}, 3, 2, 1, {255, 0, 255}},
        {"stops inside a row", {0x12, 0x34, 0xAB}, 2, 1, 16, {0x12}},
        {"8 bits unchanged", {1, 2, 3}, 3, 1, 8, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(unpack_samples(c.packed, c.row_samples, c.rows, c.bits), c.samples);
    }
}

TEST(UnpackSamples, AHugeDeclaredSizeCostsOnlyTheDataGiven) {
    const Bytes packed(4, 0xFF);
    // Four bytes hold 32 one-bit samples. The declared 2^40 × 2^40 does not fit in 64 bits, so
    // neither the allocation nor the loop may be driven by that product.
    EXPECT_EQ(unpack_samples(packed, 1ull << 40, 1ull << 40, 1).size(), 32u);
}

// Builds an unfiltered asset, setting only the fields these tests vary. A depth of 0 stands for an
// unknown one.
core::ImageAsset raw_asset(Bytes data, std::uint8_t bits) {
    core::ImageAsset asset;
    asset.filter = core::ImageFormat::Raw;
    asset.data = std::move(data);
    asset.bits_per_component = bits;
    return asset;
}

// The needed count is width × height × components, and data below it gives no image. Surplus 8-bit
// data is kept, so the samples may be longer than the image needs. In the overflow row the product
// exceeds 64 bits and must not wrap round to a small number that three bytes could satisfy. The
// 65536 × 65536 row does not overflow, but its two bytes hold just 16 samples.
TEST(RawImage, NeedsWholeSamplesForItsSize) {
    struct Case {
        const char* name;
        core::ImageAsset asset;
        std::uint32_t width;
        std::uint32_t height;
        std::uint32_t components;
        std::optional<Bytes> samples;
    };
    const Case cases[] = {
        {"8 bits, exact", raw_asset({1, 2, 3, 4}, 8), 2, 2, 1, Bytes{1, 2, 3, 4}},
        {"8 bits, longer than needed", raw_asset({1, 2, 3, 4, 5}, 8), 2, 2, 1, Bytes{1, 2, 3, 4, 5}},
        {"unknown depth read as 8 bits", raw_asset({1, 2, 3, 4}, 0), 2, 2, 1, Bytes{1, 2, 3, 4}},
        {"8 bits, one short", raw_asset({1, 2, 3}, 8), 2, 2, 1, std::nullopt},
        {"1 bit unpacked", raw_asset({0b01000000, 0b10000000}, 1), 2, 2, 1, Bytes{0, 255, 255, 0}},
        {"1 bit, a row missing", raw_asset({0b01000000}, 1), 2, 2, 1, std::nullopt},
        {"16 bits, rgb", raw_asset({0xFF, 0, 0x80, 0, 0x10, 0}, 16), 1, 1, 3, Bytes{0xFF, 0x80, 0x10}},
        {"zero width", raw_asset({1, 2, 3}, 8), 0, 2, 1, std::nullopt},
        {"sample count overflows", raw_asset({1, 2, 3}, 8), 0xFFFFFFFF, 0xFFFFFFFF, 3, std::nullopt},
        {"huge size, little packed data", raw_asset({0xFF, 0xFF}, 1), 65536, 65536, 3, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh buffer for each case keeps unpacked samples of an earlier one from showing up in
        // the result.
        Bytes scratch;
        auto image = raw_image(c.asset, c.width, c.height, c.components, scratch);
        // Asserting that both are present or both absent makes the later dereference of the
        // expected samples valid once the image is known to exist.
        ASSERT_EQ(image.has_value(), c.samples.has_value());
        if (!image)
            continue;
        EXPECT_EQ(Bytes(image->samples.begin(), image->samples.end()), *c.samples);
        EXPECT_EQ(image->components, c.components);
    }
}

// Samples that are already 8 bits wide are not copied: the image points into the asset's data. The
// asset must therefore outlive the image.
TEST(RawImage, ReadsEightBitSamplesInPlace) {
    const core::ImageAsset asset = raw_asset({1, 2, 3}, 8);
    Bytes scratch;
    auto image = raw_image(asset, 1, 1, 3, scratch);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->samples.data(), asset.data.data());
}

// With the name alone, anything not recognised as grey or CMYK counts as three components,
// including a missing name and "ICCBased".
TEST(RawComponents, FollowTheColourSpaceName) {
    EXPECT_EQ(raw_components(std::nullopt), 3u);
    EXPECT_EQ(raw_components("DeviceGray"), 1u);
    EXPECT_EQ(raw_components("CalGray"), 1u);
    EXPECT_EQ(raw_components("DeviceCMYK"), 4u);
    EXPECT_EQ(raw_components("ICCBased"), 3u);
}

// An ICC profile's channel count is not in the name: the samples' size
// decides for a placement, and only for ICCBased.
TEST(RawComponents, IccBasedImagesCountBySampleSize) {
    // For 5 × 4 samples at 8 bits, 20 bytes mean one component, 60 three and 80 four. At 1 bit a
    // grey row of five samples takes one whole byte, hence 4 bytes in all; at 16 bits RGB takes 5
    // × 4 × 3 × 2 = 120. A size too short for even one component, such as 19, falls back to three.
    struct Case {
        const char* name;
        const char* color_space;
        std::size_t bytes;
        std::uint8_t bits;
        std::uint32_t components;
    };
    // A placement of 5 × 4 samples.
    const Case cases[] = {
        {"grey profile", "ICCBased", 20, 8, 1},
        {"RGB profile", "ICCBased", 60, 8, 3},
        {"CMYK profile", "ICCBased", 80, 8, 4},
        {"grey at 1 bit: one byte per row", "ICCBased", 4, 1, 1},
        {"RGB at 16 bits", "ICCBased", 120, 16, 3},
        {"short data stays RGB", "ICCBased", 19, 8, 3},
        {"other names keep their rule", "Lab", 20, 8, 3},
        {"a grey name whatever the size", "DeviceGray", 60, 8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The contents are zeros because the count depends on the size of the data, not on its
        // values.
        const core::ImageAsset asset = raw_asset(Bytes(c.bytes, 0), c.bits);
        EXPECT_EQ(raw_components(asset, 5, 4, std::string(c.color_space)), c.components);
    }
}

// The CMYK bytes arrive inverted, with 255 meaning no ink. Each colour becomes colour + black -
// 255, held at 0 or above: with black at 200, the values 255, 100 and 0 give 200, 45 and 0. A
// pixel of four 255s is white.
TEST(ImageFromJpeg, BringsEveryPixelFormatToEightBits) {
    struct Case {
        const char* name;
        JpegInfo info;
        Bytes decoded;
        std::uint32_t components;
        Bytes samples;
    };
    const Case cases[] = {
        {"grey", {2, 1, JpegPixelFormat::Gray8}, {10, 20}, 1, {10, 20}},
        {"16-bit grey keeps the first byte", {2, 1, JpegPixelFormat::Gray16}, {0x12, 0x34, 0x56, 0x78}, 1,
         {0x12, 0x56}},
        {"rgb", {1, 1, JpegPixelFormat::Rgb8}, {1, 2, 3}, 3, {1, 2, 3}},
        {"inverted cmyk to rgb", {2, 1, JpegPixelFormat::Cmyk8}, {255, 100, 0, 200, 255, 255, 255, 255}, 3,
         {200, 45, 0, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = image_from_jpeg(c.info, c.decoded);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->components, c.components);
        EXPECT_EQ(image->samples, c.samples);
    }
}

// Each buffer is one byte short of its need: 2 × 2 × 3 = 12 for RGB and 2 × 2 × 2 = 8 for 16-bit
// grey. The last case has enough bytes but no width.
TEST(ImageFromJpeg, RefusesTooFewSamplesAndEmptySizes) {
    EXPECT_FALSE(image_from_jpeg({2, 2, JpegPixelFormat::Rgb8}, Bytes(11)));
    EXPECT_FALSE(image_from_jpeg({2, 2, JpegPixelFormat::Gray16}, Bytes(7)));
    EXPECT_FALSE(image_from_jpeg({0, 2, JpegPixelFormat::Gray8}, Bytes(4)));
}

// A known colour kind decides first, even against the channel count and the name, as the RGB row
// shows. For other kinds, three or more channels are used as they are, up to four. Below three, a
// grey or CMYK name decides, and without a name the channel count stands, with a minimum of one.
TEST(ImageFromJpeg2000, SettlesTheComponentCount) {
    struct Case {
        const char* name;
        Jpeg2000ColorKind kind;
        std::uint32_t channels;
        std::optional<std::string> color_space;
        std::uint32_t components;
    };
    const Case cases[] = {
        {"grey", Jpeg2000ColorKind::Gray, 3, std::nullopt, 1},
        {"rgb", Jpeg2000ColorKind::Rgb, 1, "DeviceGray", 3},
        {"cmyk", Jpeg2000ColorKind::Cmyk, 3, std::nullopt, 4},
        {"other kind, three channels", Jpeg2000ColorKind::Other, 3, "DeviceGray", 3},
        {"two channels named grey", Jpeg2000ColorKind::Other, 2, "CalGray", 1},
        {"two channels named cmyk", Jpeg2000ColorKind::Other, 2, "DeviceCMYK", 4},
        {"two channels, no name", Jpeg2000ColorKind::Other, 2, std::nullopt, 2},
        {"six channels capped", Jpeg2000ColorKind::Other, 6, "ICCBased", 4},
        {"no channels", Jpeg2000ColorKind::Other, 0, std::nullopt, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Eight bytes for a single pixel are enough for the largest count in the table, so no case
        // is refused for lack of data.
        Jpeg2000Image decoded{1, 1, c.kind, c.channels, false, Bytes(8, 7)};
        auto image = image_from_jpeg2000(std::move(decoded), c.color_space);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->components, c.components);
    }
}

// Alpha is stored after the colour channels of each pixel, so a pixel takes four bytes here and
// the 9s must be skipped. Copying the buffer straight through would shift the second pixel's
// colours by one.
TEST(ImageFromJpeg2000, DropsTheAlphaChannel) {
    Jpeg2000Image decoded{2, 1, Jpeg2000ColorKind::Rgb, 3, true, {1, 2, 3, 9, 4, 5, 6, 9}};
    auto image = image_from_jpeg2000(std::move(decoded), std::nullopt);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->components, 3u);
    EXPECT_EQ(image->samples, (Bytes{1, 2, 3, 4, 5, 6}));
}

TEST(ImageFromJpeg2000, RefusesTooFewSamplesAndEmptySizes) {
    // The alpha bytes count towards the needed size: two pixels of 3 + 1 channels take 8 bytes, so
    // 7 are refused even though all six colour samples are there.
    EXPECT_FALSE(image_from_jpeg2000({2, 1, Jpeg2000ColorKind::Rgb, 3, true, {1, 2, 3, 9, 4, 5, 6}}, std::nullopt));
    EXPECT_FALSE(image_from_jpeg2000({2, 2, Jpeg2000ColorKind::Gray, 1, false, {1, 2, 3}}, std::nullopt));
    EXPECT_FALSE(image_from_jpeg2000({0, 1, Jpeg2000ColorKind::Gray, 1, false, {1}}, std::nullopt));
}

}  // namespace image_decode_test
}  // namespace zarn::render
