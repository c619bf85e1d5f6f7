#include "render/src/jpeg2000.h"

#include "render/tests/data/codec_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

namespace zarn::render {
namespace jpeg2000_test {

using testing::Bytes;
using testing::Quadrants;

// The fixtures are lossless, so the samples are exact.
TEST(DecodeJpeg2000, KindsChannelsAndSamples) {
    struct Case {
        std::string_view file;
        Jpeg2000ColorKind kind;
        std::uint32_t channels;
        bool has_alpha;
        Quadrants expected;  // colour channels, then alpha
    };
    const Case cases[] = {
        {"gray.jp2", Jpeg2000ColorKind::Gray, 1, false, testing::gray_quadrants},
        {"rgb.jp2", Jpeg2000ColorKind::Rgb, 3, false, testing::rgb_quadrants},
        {"rgba.jp2", Jpeg2000ColorKind::Rgb, 3, true, testing::rgba_quadrants},
        // A bare codestream names no colour space.
        {"rgb.j2k", Jpeg2000ColorKind::Other, 3, false, testing::rgb_quadrants},
        // 16-bit samples 0, 0x4000, 0x8000 and 0xFFFF keep their top byte.
        {"gray16.j2k", Jpeg2000ColorKind::Other, 1, false, {Bytes{0}, Bytes{0x40}, Bytes{0x80}, Bytes{0xFF}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Bytes data = testing::read_fixture(c.file);
        ASSERT_FALSE(data.empty());
        const auto image = decode_jpeg2000(data);
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->width, testing::fixture_size);
        EXPECT_EQ(image->height, testing::fixture_size);
        EXPECT_EQ(image->kind, c.kind);
        EXPECT_EQ(image->channels, c.channels);
        EXPECT_EQ(image->has_alpha, c.has_alpha);
        const std::size_t per_pixel = c.channels + (c.has_alpha ? 1 : 0);
        ASSERT_EQ(image->samples.size(), std::size_t{testing::fixture_size} * testing::fixture_size * per_pixel);
        EXPECT_EQ(testing::quadrant_centres(image->samples, per_pixel), c.expected);
    }
}

// The RGB file relabelled as sYCC: each quadrant's bytes are read as Y, Cb,
// Cr and converted (red 255, 0, 0 is read as Y 255 with both chroma at
// their lowest and comes out as 76, 255, 28).
TEST(DecodeJpeg2000, SyccBecomesRgb) {
    Bytes data = testing::read_fixture("rgb.jp2");
    const std::string_view colr = "colr";
    const auto found = std::search(data.begin(), data.end(), colr.begin(), colr.end());
    ASSERT_GE(data.end() - found, 11);
    // Method, precedence, approximation, then the four-byte colour space.
    *(found + 10) = 18;
    const auto image = decode_jpeg2000(data);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->kind, Jpeg2000ColorKind::Rgb);
    EXPECT_EQ(image->channels, 3u);
    const Quadrants expected = {Bytes{76, 255, 28}, Bytes{0, 48, 225}, Bytes{178, 0, 0}, Bytes{255, 121, 255}};
    EXPECT_EQ(testing::quadrant_centres(image->samples, 3), expected);
}

// The codestream with its image and tile size (the SIZ segment, right after
// the start marker) set to `side` x `side`.
Bytes with_size(Bytes codestream, std::uint32_t side) {
    for (std::size_t at : {8u, 12u, 24u, 28u}) {
        for (std::size_t i = 0; i < 4; ++i)
            codestream[at + i] = static_cast<std::uint8_t>(side >> (24 - 8 * i));
    }
    return codestream;
}

TEST(DecodeJpeg2000, DamagedOrOversizedDataGivesNothing) {
    const Bytes jp2 = testing::read_fixture("rgb.jp2");
    const Bytes j2k = testing::read_fixture("rgb.j2k");
    ASSERT_GT(jp2.size(), 100u);
    ASSERT_GT(j2k.size(), 100u);
    Bytes noise(400);
    std::uint32_t state = 11;
    for (auto& byte : noise) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    // A codestream signature in front of noise gets past the format check.
    Bytes signed_noise = {0xFF, 0x4F, 0xFF, 0x51};
    signed_noise.insert(signed_noise.end(), noise.begin(), noise.end());
    struct Case {
        const char* name;
        Bytes data;
    };
    const Case cases[] = {
        {"empty", {}},
        {"random bytes", noise},
        {"codestream signature then noise", signed_noise},
        {"file signature only", Bytes(jp2.begin(), jp2.begin() + 12)},
        {"file cut inside the headers", Bytes(jp2.begin(), jp2.begin() + 60)},
        {"codestream cut inside the headers", Bytes(j2k.begin(), j2k.begin() + 40)},
        // 60000 x 60000 x 3 bytes is far above the decoding limit.
        {"too large to decode", with_size(j2k, 60000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(decode_jpeg2000(c.data).has_value());
    }
}

}  // namespace jpeg2000_test
}  // namespace zarn::render
