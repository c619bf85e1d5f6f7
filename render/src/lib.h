// Rendering one page of a document's presentation layer into RGB pixels.
#pragma once

#include "core/src/document/document.h"
#include "core/src/result.h"
#include "render/src/font_cache.h"
#include "render/src/paint_budget.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zarn::render {

// Width × height pixels of three bytes (R, G, B), rows from the top, after
// the page's rotation.
struct RenderedPage {
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // What the picture lacks and why, one sentence each.
    std::vector<std::string> warnings = {};
};

// Draws the page within its own paint budget, or, when `shared_budget` is
// given, within what is left of that one (a caller drawing many pages can
// bound them together).
core::Result<RenderedPage> render_page(const core::Document& document, std::uint64_t page_index, std::uint32_t dpi,
                                       FontCache& font_cache, bool snap, PaintBudget* shared_budget = nullptr);

}  // namespace zarn::render
