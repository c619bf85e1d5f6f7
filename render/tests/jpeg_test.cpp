#include "render/src/jpeg.h"

#include "render/tests/data/codec_fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace zarn::render {
namespace jpeg_test {

using testing::Bytes;
using testing::Quadrants;

// Quality 100 with flat 8 x 8 blocks keeps every sample within a few levels.
void expect_near(const Quadrants& actual, const Quadrants& expected) {
    for (std::size_t q = 0; q < 4; ++q) {
        SCOPED_TRACE(q);
        ASSERT_EQ(actual[q].size(), expected[q].size());
        for (std::size_t i = 0; i < expected[q].size(); ++i)
            EXPECT_LE(std::abs(int(actual[q][i]) - int(expected[q][i])), 4) << "sample " << i;
    }
}

TEST(JpegDecode, FormatsAndSamples) {
    struct Case {
        std::string_view file;
        JpegPixelFormat format;
        std::size_t components;
        Quadrants expected;
    };
    const Case cases[] = {
        {"gray.jpg", JpegPixelFormat::Gray8, 1, testing::gray_quadrants},
        {"rgb.jpg", JpegPixelFormat::Rgb8, 3, testing::rgb_quadrants},
        {"rgb_progressive.jpg", JpegPixelFormat::Rgb8, 3, testing::rgb_quadrants},
        // Cyan, magenta, yellow, black as the Adobe marker says they are
        // stored: inverted, 255 for no ink, handed on unchanged.
        {"cmyk_adobe.jpg",
         JpegPixelFormat::Cmyk8,
         4,
         {Bytes{0, 255, 255, 255}, Bytes{255, 0, 255, 255}, Bytes{255, 255, 0, 255}, Bytes{255, 255, 255, 0}}},
        // The same bytes without the marker are plain CMYK, inverted to the
        // Adobe sense: they come out as the complements.
        {"cmyk_no_adobe.jpg",
         JpegPixelFormat::Cmyk8,
         4,
         {Bytes{255, 0, 0, 0}, Bytes{0, 255, 0, 0}, Bytes{0, 0, 255, 0}, Bytes{0, 0, 0, 255}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Bytes data = testing::read_fixture(c.file);
        ASSERT_FALSE(data.empty());
        const auto info = jpeg_info(data);
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->width, testing::fixture_size);
        EXPECT_EQ(info->height, testing::fixture_size);
        EXPECT_EQ(info->format, c.format);
        const auto samples = jpeg_decode(data);
        ASSERT_TRUE(samples.has_value());
        ASSERT_EQ(samples->size(), std::size_t{testing::fixture_size} * testing::fixture_size * c.components);
        expect_near(testing::quadrant_centres(*samples, c.components), c.expected);
    }
}

// The start-of-frame marker's height and width set to `height` and `width`.
Bytes with_frame_size(Bytes data, std::uint16_t height, std::uint16_t width) {
    for (std::size_t at = 2; at + 9 <= data.size(); ++at) {
        if (data[at] == 0xFF && (data[at + 1] == 0xC0 || data[at + 1] == 0xC2)) {
            data[at + 5] = static_cast<std::uint8_t>(height >> 8);
            data[at + 6] = static_cast<std::uint8_t>(height);
            data[at + 7] = static_cast<std::uint8_t>(width >> 8);
            data[at + 8] = static_cast<std::uint8_t>(width);
            return data;
        }
    }
    ADD_FAILURE() << "no frame marker";
    return data;
}

// Bad data gives nothing, never a crash or a message; the header may still
// be read where only the image data is at fault.
TEST(JpegDecode, DamagedDataGivesNothing) {
    const Bytes rgb = testing::read_fixture("rgb.jpg");
    ASSERT_GT(rgb.size(), 100u);
    Bytes noise(500);
    std::uint32_t state = 7;
    for (auto& byte : noise) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    struct Case {
        const char* name;
        Bytes data;
        bool has_info;
    };
    const Case cases[] = {
        {"empty", {}, false},
        {"random bytes", noise, false},
        {"start marker only", {0xFF, 0xD8}, false},
        {"cut inside the headers", Bytes(rgb.begin(), rgb.begin() + 100), false},
        {"zero width", with_frame_size(rgb, 16, 0), false},
        // 60000 x 60000 x 3 bytes is far above the decoding limit.
        {"too large to decode", with_frame_size(rgb, 60000, 60000), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(jpeg_info(c.data).has_value(), c.has_info);
        EXPECT_FALSE(jpeg_decode(c.data).has_value());
    }
}

// Data that ends inside the scan still decodes to the full size: the
// library fills the missing rows, as viewers show such files.
TEST(JpegDecode, DataCutInsideTheScanStillDecodes) {
    const Bytes rgb = testing::read_fixture("rgb.jpg");
    ASSERT_GT(rgb.size(), 20u);
    const auto samples = jpeg_decode(std::span(rgb).first(rgb.size() - 20));
    ASSERT_TRUE(samples.has_value());
    EXPECT_EQ(samples->size(), std::size_t{testing::fixture_size} * testing::fixture_size * 3);
}

}  // namespace jpeg_test
}  // namespace zarn::render
