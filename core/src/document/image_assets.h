// The document's image list as readers of packaged pictures fill it: the
// stored bytes of a picture become an asset whose format and pixel size are
// read from the bytes, under one byte budget for the whole document.
#pragma once

#include "core/src/document/document.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zarn::core {

// An asset for the stored bytes of a picture: the format they sniff as
// (Raw when none), the pixel size where the format tells it (0 by 0
// otherwise) and 8 bits per component.
ImageAsset image_asset_from_bytes(std::vector<std::uint8_t> bytes);

// Sum of the data lengths of the document's images.
std::uint64_t image_bytes_total(const Document& document);

// Appends image_asset_from_bytes(bytes) to the document's images and
// returns its position. Returns nothing and appends nothing when the images
// would then hold more than limits::max_document_image_bytes bytes; the
// caller warns, naming the picture it leaves out.
std::optional<std::uint64_t> push_image_asset(Document& document, std::vector<std::uint8_t> bytes);

}  // namespace zarn::core
