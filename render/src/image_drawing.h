// Drawing one image placement: the page pixels the placement covers are
// mapped back to image samples and written into the page, through the
// placement's own soft mask when it has one, and only where its clip
// covers. Stencil masks paint their mask colour where a sample is dark.
//
// Never fails and reports nothing: a missing asset, an image that does not
// decode or lacks samples for its size, a singular matrix, an unsupported
// format or an empty box leaves the page as it was.
#pragma once

#include "core/src/document/metadata.h"
#include "core/src/document/paint.h"
#include "render/src/compositor.h"
#include "render/src/image_decode.h"
#include "render/src/page_geometry.h"

#include <span>

namespace zarn::render {

void draw_image_placement(PageBuffer& page, const core::ImagePlacement& placement,
                          std::span<const core::ImageAsset> images, const PageGeometry& geometry,
                          ImageDecodeCache& decode_cache);

}  // namespace zarn::render
