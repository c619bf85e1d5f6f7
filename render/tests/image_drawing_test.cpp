#include "render/src/image_drawing.h"

#include "render/tests/support/canvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::render {
namespace image_drawing_test {

using fixtures::black;
using fixtures::Canvas;
using fixtures::green;
using fixtures::red;
using fixtures::white;
using Bytes = std::vector<std::uint8_t>;

core::ImageAsset raw_asset(Bytes data, std::uint8_t bits = 8) {
    core::ImageAsset asset;
    asset.filter = core::ImageFormat::Raw;
    asset.data = std::move(data);
    asset.bits_per_component = bits;
    return asset;
}

core::ImagePlacement placement(std::uint32_t width, std::uint32_t height, core::BoundingBox bbox,
                               std::optional<std::string> color_space) {
    core::ImagePlacement p;
    p.width = width;
    p.height = height;
    p.bbox = bbox;
    p.color_space = std::move(color_space);
    return p;
}

// Draws on a canvas whose pixels are page points, page top at its height.
void draw(Canvas& canvas, const core::ImagePlacement& p, const std::vector<core::ImageAsset>& images) {
    PageBuffer page = canvas.buffer();
    ImageDecodeCache cache;
    draw_image_placement(page, p, images, fixtures::unit_geometry(canvas.height), cache);
}

// Checks the four 10 × 10 quadrants of a 20 × 20 canvas, by their centres
// and their inner corners.
void expect_quadrants(const Canvas& canvas, core::Color top_left, core::Color top_right, core::Color bottom_left,
                      core::Color bottom_right) {
    for (std::uint32_t offset : {0u, 5u, 9u}) {
        EXPECT_EQ(canvas.at(offset, offset), top_left) << offset;
        EXPECT_EQ(canvas.at(10 + offset, offset), top_right) << offset;
        EXPECT_EQ(canvas.at(offset, 10 + offset), bottom_left) << offset;
        EXPECT_EQ(canvas.at(10 + offset, 10 + offset), bottom_right) << offset;
    }
}

TEST(DrawImagePlacement, StretchesRawSamplesOverTheBox) {
    // 2 × 2 samples black, white / white, black in every stored form.
    struct Case {
        const char* name;
        core::ImageAsset asset;
        std::optional<std::string> color_space;
    };
    const Case cases[] = {
        {"8-bit grey", raw_asset({0, 255, 255, 0}), "DeviceGray"},
        {"1-bit grey, rows padded", raw_asset({0b01000000, 0b10000000}, 1), "CalGray"},
        {"2-bit grey", raw_asset({0b00110000, 0b11000000}, 2), "DeviceGray"},
        {"4-bit grey", raw_asset({0x0F, 0xF0}, 4), "DeviceGray"},
        {"16-bit grey", raw_asset({0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0xFF}, 16), "DeviceGray"},
        {"8-bit rgb", raw_asset({0, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0}), std::nullopt},
        {"8-bit cmyk", raw_asset({0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255}), "DeviceCMYK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(20, 20);
        draw(canvas, placement(2, 2, {0, 0, 20, 20}, c.color_space), {c.asset});
        expect_quadrants(canvas, black, white, white, black);
    }
}

TEST(DrawImagePlacement, SkipsImagesWithoutSamplesForTheirSize) {
    struct Case {
        const char* name;
        core::ImageAsset asset;
        std::uint32_t width;
        std::uint32_t height;
        std::optional<std::string> color_space;
        std::uint64_t asset_index;
    };
    const Case cases[] = {
        {"no colour space needs three components", raw_asset({0, 0, 0, 0}), 2, 2, std::nullopt, 0},
        {"1-bit rows one short", raw_asset({0b01000000}, 1), 2, 2, "DeviceGray", 0},
        {"zero height", raw_asset({0, 0}), 2, 0, "DeviceGray", 0},
        {"asset index equals the image count", raw_asset({0}), 1, 1, "DeviceGray", 1},
        {"jpeg that does not decode", core::ImageAsset{{1, 2, 3}, core::ImageFormat::Jpeg, 1, 1, 8}, 1, 1,
         std::nullopt, 0},
        {"jpeg 2000 that does not decode", core::ImageAsset{{1, 2, 3}, core::ImageFormat::Jpeg2000, 1, 1, 8}, 1, 1,
         std::nullopt, 0},
        {"format that is not drawn", core::ImageAsset{{0}, core::ImageFormat::Png, 1, 1, 8}, 1, 1, "DeviceGray", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(4, 4);
        core::ImagePlacement p = placement(c.width, c.height, {0, 0, 4, 4}, c.color_space);
        p.asset_index = c.asset_index;
        draw(canvas, p, {c.asset});
        EXPECT_TRUE(canvas.all_white());
    }
}

TEST(DrawImagePlacement, StencilMasksPaintWhereSamplesAreDark) {
    struct Case {
        const char* name;
        core::ImageAsset asset;
        std::uint32_t width;
        std::vector<int> row;  // red channel is always 255; green shows the paint
    };
    const Case cases[] = {
        {"128 paints", raw_asset({128}), 1, {0, 0, 0, 0}},
        {"129 does not", raw_asset({129}), 1, {255, 255, 255, 255}},
        {"1-bit samples, 0 paints", raw_asset({0b01010000}, 1), 4, {0, 255, 0, 255}},
        {"samples past the data do not paint", raw_asset({0, 0}), 4, {0, 0, 255, 255}},
        {"the format code is not consulted", core::ImageAsset{{0}, core::ImageFormat::Jpeg, 1, 1, 8}, 1,
         {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(4, 1);
        core::ImagePlacement p = placement(c.width, 1, {0, 0, 4, 1}, std::nullopt);
        p.is_mask = true;
        p.mask_color = red;
        p.soft_mask = Bytes{0};  // not used by stencil masks
        p.soft_mask_width = 1;
        p.soft_mask_height = 1;
        draw(canvas, p, {c.asset});
        std::vector<int> greens;
        for (std::uint32_t x = 0; x < 4; ++x)
            greens.push_back(canvas.at(x, 0).g);
        EXPECT_EQ(greens, c.row);
    }
}

// 100 × 100 RGB samples whose red is the column and green the row.
core::ImageAsset gradient_asset() {
    Bytes data;
    for (int row = 0; row < 100; ++row) {
        for (int column = 0; column < 100; ++column)
            data.insert(data.end(), {std::uint8_t(column), std::uint8_t(row), 0});
    }
    return raw_asset(std::move(data));
}

TEST(DrawImagePlacement, AveragesImagesReducedByTwoOrMore) {
    Canvas canvas(10, 10);
    draw(canvas, placement(100, 100, {0, 0, 10, 10}, std::nullopt), {gradient_asset()});
    // Each page pixel is the mean of its 10 × 10 block: 4.5 past the block's
    // first column and row, truncated.
    EXPECT_EQ(canvas.at(0, 0), (core::Color{4, 4, 0}));
    EXPECT_EQ(canvas.at(3, 7), (core::Color{34, 74, 0}));
    EXPECT_EQ(canvas.at(9, 9), (core::Color{94, 94, 0}));

    // Reduced by exactly two: the mean of 2 × 2 samples, not the nearest.
    Canvas halved(50, 50);
    draw(halved, placement(100, 100, {0, 0, 50, 50}, std::nullopt), {gradient_asset()});
    EXPECT_EQ(halved.at(3, 20), (core::Color{6, 40, 0}));
}

// Reduced by less than two, each page pixel is still the mean of the
// samples under it, weighed by how much of each it covers: 100 samples over
// 60 pixels puts 1⅔ samples under each.
TEST(DrawImagePlacement, AveragesImagesReducedByLessThanTwo) {
    Canvas canvas(60, 60);
    draw(canvas, placement(100, 100, {0, 0, 60, 60}, std::nullopt), {gradient_asset()});
    // Samples 0 and ⅔ of 1: (0 + ⅔) / 1⅔ = 0.4.
    EXPECT_EQ(canvas.at(0, 0), (core::Color{0, 0, 0}));
    // Red is the column: columns 50 to 51⅔ give (50 + ⅔·51) / 1⅔ = 50.4;
    // green the row: rows 1⅔ to 3⅓ give (⅓·1 + 2 + ⅓·3) / 1⅔ = 2.
    EXPECT_EQ(canvas.at(30, 1), (core::Color{50, 2, 0}));
    // The last pixel covers ⅓ of 98 and all of 99: (98/3 + 99) / (4/3) = 98.75.
    EXPECT_EQ(canvas.at(59, 59), (core::Color{98, 98, 0}));
}

// A scan of one-sample lines every third row, reduced by 1.5: nearest
// samples keep every other line whole and drop the rest, area averaging
// draws each line as the same grey over its pixels. Every row of the page
// then carries ink, and the page's mean is the image's.
TEST(DrawImagePlacement, ThinLinesSurviveASmallReduction) {
    constexpr std::uint32_t size = 60;
    Bytes samples(std::size_t(size) * size, 255);
    for (std::uint32_t row = 1; row < size; row += 3)
        std::fill_n(samples.begin() + std::ptrdiff_t(row) * size, size, std::uint8_t(0));
    Canvas canvas(40, 40);
    draw(canvas, placement(size, size, {0, 0, 40, 40}, "DeviceGray"), {raw_asset(samples)});
    double total = 0;
    for (std::uint32_t y = 0; y < 40; ++y) {
        int darkest = 255;
        for (std::uint32_t x = 0; x < 40; ++x) {
            darkest = std::min<int>(darkest, canvas.at(x, y).r);
            total += canvas.at(x, y).r;
        }
        EXPECT_LT(darkest, 200) << "row " << y;
    }
    // A third of the samples are black: a mean of 170.
    EXPECT_NEAR(total / (40 * 40), 170, 2);
}

// Two grey samples, black then white, side by side. Enlarged less than four
// times they blend between their centres (pixel centres 1/6 of a sample
// apart at three times); enlarged more each pixel takes its nearest sample,
// so sharp edges stay sharp. A mirrored matrix blends the other way round.
TEST(DrawImagePlacement, SmallEnlargementsBlendNeighbouringSamples) {
    struct Case {
        const char* name;
        std::uint32_t width;  // pixels the two samples cover
        bool mirrored;
        std::vector<int> row;
    };
    const Case cases[] = {
        {"three times", 6, false, {0, 0, 85, 170, 255, 255}},
        {"three times, mirrored", 6, true, {255, 255, 170, 85, 0, 0}},
        {"eight times", 16, false, {0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(c.width, 1);
        core::ImagePlacement p = placement(2, 1, {0, 0, double(c.width), 1}, "DeviceGray");
        const double w = c.width;
        p.ctm = c.mirrored ? core::Transform{-w, 0, 0, 1, w, 0} : core::Transform{w, 0, 0, 1, 0, 0};
        draw(canvas, p, {raw_asset({0, 255})});
        std::vector<int> row;
        for (std::uint32_t x = 0; x < c.width; ++x)
            row.push_back(canvas.at(x, 0).r);
        EXPECT_EQ(row, c.row);
    }
}

// size × size RGB samples in four quadrants: red, green / white, black.
core::ImageAsset quadrant_asset(int size) {
    Bytes data;
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            const bool top = row < size / 2;
            const bool left = column < size / 2;
            const core::Color color = top ? (left ? red : green) : (left ? white : black);
            data.insert(data.end(), {color.r, color.g, color.b});
        }
    }
    return raw_asset(std::move(data));
}

TEST(DrawImagePlacement, UprightMatricesThatTurnTheImageOverFlipItsSamples) {
    // The image's first row lies at the top of the page unless d is
    // negative, its first column at the left unless a is negative; both
    // when enlarged (nearest samples) and reduced (averaged).
    struct Case {
        const char* name;
        core::Transform ctm;
        core::Color top_left, top_right, bottom_left, bottom_right;
    };
    const Case cases[] = {
        {"upright", {20, 0, 0, 20, 0, 0}, red, green, white, black},
        {"turned over (d < 0)", {20, 0, 0, -20, 0, 20}, white, black, red, green},
        {"mirrored (a < 0)", {-20, 0, 0, 20, 20, 0}, green, red, black, white},
        {"half a turn", {-20, 0, 0, -20, 20, 20}, black, white, green, red},
    };
    for (const Case& c : cases) {
        for (int size : {2, 40}) {
            SCOPED_TRACE(std::string(c.name) + (size == 2 ? ", enlarged" : ", reduced"));
            Canvas canvas(20, 20);
            core::ImagePlacement p = placement(size, size, {0, 0, 20, 20}, std::nullopt);
            p.ctm = c.ctm;
            draw(canvas, p, {quadrant_asset(size)});
            expect_quadrants(canvas, c.top_left, c.top_right, c.bottom_left, c.bottom_right);
        }
    }
    // A stencil mask one sample wide whose first row paints.
    for (const double d : {10.0, -10.0}) {
        SCOPED_TRACE(d);
        Canvas canvas(1, 10);
        core::ImagePlacement p = placement(1, 2, {0, 0, 1, 10}, std::nullopt);
        p.is_mask = true;
        p.mask_color = red;
        p.ctm = core::Transform{1, 0, 0, d, 0, d < 0 ? 10.0 : 0.0};
        draw(canvas, p, {raw_asset({0, 255})});
        EXPECT_EQ(canvas.at(0, 2), d > 0 ? red : white);
        EXPECT_EQ(canvas.at(0, 7), d > 0 ? white : red);
    }
}

TEST(DrawImagePlacement, InvertsTheMatrixForRotatedImages) {
    // Two samples side by side, placed a quarter turn counter-clockwise over
    // the page: the image's left sample ends at the bottom.
    const core::Transform quarter_turn{0, 10, -10, 0, 10, 0};
    struct Case {
        const char* name;
        core::ImageAsset asset;
        std::optional<std::string> color_space;
        core::Transform ctm;
        core::Color top, bottom, left, right;
    };
    const Case cases[] = {
        {"rgb turned", raw_asset({255, 0, 0, 0, 255, 0}), std::nullopt, quarter_turn, green, red, red, red},
        {"grey turned", raw_asset({0, 255}), "DeviceGray", quarter_turn, white, black, black, black},
        {"rgb with a and d zero but no turn uses the box", raw_asset({255, 0, 0, 0, 255, 0}), std::nullopt,
         core::Transform{0, 0, 0, 0, 0, 0}, green, green, red, green},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(10, 10);
        core::ImagePlacement p = placement(2, 1, {0, 0, 10, 10}, c.color_space);
        p.ctm = c.ctm;
        draw(canvas, p, {c.asset});
        // Top and bottom in the right-hand column, left and right in the
        // lower middle row.
        EXPECT_EQ(canvas.at(6, 2), c.top);
        EXPECT_EQ(canvas.at(6, 7), c.bottom);
        EXPECT_EQ(canvas.at(2, 5), c.left);
        EXPECT_EQ(canvas.at(7, 5), c.right);
    }
}

TEST(DrawImagePlacement, SkipsRotatedRgbWithASingularMatrix) {
    Canvas canvas(10, 10);
    core::ImagePlacement p = placement(1, 1, {0, 0, 10, 10}, std::nullopt);
    p.ctm = core::Transform{2, 2, 1, 1, 0, 0};
    draw(canvas, p, {raw_asset({0, 0, 0})});
    EXPECT_TRUE(canvas.all_white());
}

TEST(DrawImagePlacement, WritesThroughTheSoftMask) {
    struct Case {
        const char* name;
        std::optional<Bytes> mask;
        std::uint32_t mask_width;
        std::uint32_t mask_height;
        std::vector<int> row;  // a black 2 × 1 image on white
        std::uint8_t alpha = 255;  // the opacity it was painted with
    };
    const Case cases[] = {
        {"none", std::nullopt, 1, 1, {0, 0}},
        {"half strength", Bytes{128}, 1, 1, {127, 127}},
        {"transparent", Bytes{0}, 1, 1, {255, 255}},
        {"one sample per image pixel", Bytes{0, 255}, 2, 1, {255, 0}},
        {"zero width is opaque", Bytes{0}, 0, 1, {0, 0}},
        {"a sample missing is opaque", Bytes{0}, 2, 1, {255, 0}},
        {"painted at half opacity", std::nullopt, 1, 1, {127, 127}, 128},
        {"half opacity over a half mask", Bytes{128}, 1, 1, {191, 191}, 128},
        {"painted at no opacity", Bytes{255}, 1, 1, {255, 255}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(2, 1);
        core::ImagePlacement p = placement(2, 1, {0, 0, 2, 1}, "DeviceGray");
        p.soft_mask = c.mask;
        p.soft_mask_width = c.mask_width;
        p.soft_mask_height = c.mask_height;
        p.alpha = c.alpha;
        draw(canvas, p, {raw_asset({0, 0})});
        EXPECT_EQ(canvas.red_row(0), c.row);
    }
}

TEST(DrawImagePlacement, ClipsToThePage) {
    Canvas canvas(4, 4);
    draw(canvas, placement(1, 1, {-100, -100, 100, 100}, "DeviceGray"), {raw_asset({0})});
    EXPECT_EQ(canvas.at(0, 0), black);
    EXPECT_EQ(canvas.at(3, 3), black);
}

}  // namespace image_drawing_test
}  // namespace zarn::render
