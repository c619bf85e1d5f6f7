/*
 * Turns the stored bytes of a picture into an asset and appends it to the document while the image
 * data stays within the byte limit. The total is summed afresh from the list at each push, so no
 * running count has to be kept in step.
 */
#include "core/src/document/image_assets.h"

#include "core/src/image.h"
#include "core/src/limits.h"

namespace zarn::core {

ImageAsset image_asset_from_bytes(std::vector<std::uint8_t> bytes) {
    ImageAsset asset;
    asset.filter = sniff_image_format(bytes);
    const ImageSize size = image_dimensions(bytes);
    asset.width = size.width;
    asset.height = size.height;
    asset.bits_per_component = 8;
    // Moved last, since the format and the size above are read from the bytes.
    asset.data = std::move(bytes);
    return asset;
}

std::uint64_t image_bytes_total(const Document& document) {
    std::uint64_t total = 0;
    for (const ImageAsset& asset : document.images)
        total += asset.data.size();
    return total;
}

std::optional<std::uint64_t> push_image_asset(Document& document, std::vector<std::uint8_t> bytes) {
    const std::uint64_t used = image_bytes_total(document);
    // `used` never exceeds the limit, so the subtraction cannot wrap.
    if (used > limits::max_document_image_bytes || bytes.size() > limits::max_document_image_bytes - used)
        return std::nullopt;
    document.images.push_back(image_asset_from_bytes(std::move(bytes)));
    return document.images.size() - 1;
}

}  // namespace zarn::core
