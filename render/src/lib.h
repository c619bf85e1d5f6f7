// Rendering one page of a document's presentation layer into RGB pixels.
#pragma once

#include "core/src/document/document.h"
#include "core/src/result.h"
#include "render/src/font_cache.h"

#include <cstdint>
#include <vector>

namespace zarn::render {

// Width × height pixels of three bytes (R, G, B), rows from the top, after
// the page's rotation.
struct RenderedPage {
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

core::Result<RenderedPage> render_page(const core::Document& document, std::uint64_t page_index, std::uint32_t dpi,
                                       FontCache& font_cache, bool snap);

}  // namespace zarn::render
