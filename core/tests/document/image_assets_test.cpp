/*
 * Checks how stored picture bytes become image assets and how a document limits their total size.
 * image_asset_from_bytes reads format and size from the leading bytes and keeps the data
 * unchanged. push_image_asset appends to the document's images and returns the new position, or
 * nullopt when the bytes would exceed the budget that image_bytes_total is measured against.
 */
#include "core/src/document/image_assets.h"

#include "core/src/limits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace zarn::core {
namespace image_assets_test {

using Bytes = std::vector<std::uint8_t>;

// The signature and IHDR chunk of a PNG of the given size: all the sniffing
// and the size reading look at.
Bytes png_header(std::uint8_t width, std::uint8_t height) {
    // Width and height are four-byte fields with the highest byte first, so the one-byte arguments
    // go last in each and sizes reach at most 255.
    return {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
            0,    0,    0,    width, 0,   0,    0,    height, 8, 2, 0, 0, 0};
}

TEST(ImageAssetFromBytes, FormatAndSizeComeFromTheBytes) {
    struct Case {
        std::string_view name;
        Bytes bytes;
        ImageFormat filter;
        std::uint32_t width;
        std::uint32_t height;
    };
    // GIF stores its sizes with the low byte first, so 7, 0 reads as 7. Bytes of no known format,
    // or none at all, still give an asset, marked Raw with size 0 by 0.
    const Case cases[] = {
        {"png", png_header(24, 16), ImageFormat::Png, 24, 16},
        {"gif", {'G', 'I', 'F', '8', '9', 'a', 7, 0, 5, 0}, ImageFormat::Gif, 7, 5},
        {"unknown bytes", {1, 2, 3}, ImageFormat::Raw, 0, 0},
        {"empty part", {}, ImageFormat::Raw, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImageAsset asset = image_asset_from_bytes(c.bytes);
        EXPECT_EQ(asset.data, c.bytes);  // the stored bytes, never decoded
        EXPECT_EQ(asset.filter, c.filter);
        EXPECT_EQ(asset.width, c.width);
        EXPECT_EQ(asset.height, c.height);
        EXPECT_EQ(asset.bits_per_component, 8);
    }
}

TEST(PushImageAsset, PositionsFollowTheList) {
    Document document = new_document();
    EXPECT_EQ(push_image_asset(document, png_header(1, 1)), 0u);
    EXPECT_EQ(push_image_asset(document, {1, 2}), 1u);
    ASSERT_EQ(document.images.size(), 2u);
    EXPECT_EQ(document.images[1].data, (Bytes{1, 2}));
    EXPECT_EQ(image_bytes_total(document), png_header(1, 1).size() + 2);
}

TEST(PushImageAsset, TheDocumentBudgetHoldsExactlyItsBytes) {
    Document document = new_document();
    // One byte of budget is left. Two more bytes are refused and nothing is stored, so the next
    // accepted picture still gets position 1.
    ASSERT_EQ(push_image_asset(document, Bytes(limits::max_document_image_bytes - 1)), 0u);
    EXPECT_EQ(push_image_asset(document, Bytes(2)), std::nullopt);  // one byte too many
    EXPECT_EQ(document.images.size(), 1u);
    EXPECT_EQ(push_image_asset(document, Bytes(1)), 1u);  // fills the budget to the byte
    EXPECT_EQ(push_image_asset(document, Bytes{}), 2u);   // an empty picture costs nothing
    // With the budget full even one byte is refused, although the empty picture just before was
    // accepted.
    EXPECT_EQ(push_image_asset(document, Bytes(1)), std::nullopt);
    EXPECT_EQ(image_bytes_total(document), limits::max_document_image_bytes);
}

}  // namespace image_assets_test
}  // namespace zarn::core
