// Page rendering of PDF files of any bytes. The first byte picks the
// resolution; the rest is the file, opened and converted with its font
// programs as the render command does, then every page is rendered and
// written as PNG. Rendering may refuse a page with an error, but a page it
// renders must hold exactly width × height RGB pixels and encode to a PNG.
#include "app/src/format/extract.h"
#include "app/src/format/open.h"
#include "core/src/open_options.h"
#include "pdf/tests/support/fuzz_entries.h"
#include "render/src/font_cache.h"
#include "render/src/lib.h"
#include "render/src/png.h"

#include <array>
#include <cstdint>
#include <vector>

namespace {

// Paint work for all pages of one input, about 20 ms in a release build.
constexpr std::uint64_t fuzz_paint_work = 20'000'000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zarn;
    if (size == 0)
        return 0;
    pdf::fuzzing::DrainFlatePoolOnExit drain;
    // Low resolutions keep each input fast; 72 still draws a page point a pixel.
    constexpr std::array<std::uint32_t, 4> dpis = {1, 9, 36, 72};
    const std::uint32_t dpi = dpis[data[0] % dpis.size()];
    core::OpenOptions options = core::default_open_options();
    options.max_pages = pdf::fuzzing::max_fuzz_pages;
    options.font_assets = true;
    auto opened = app::open_bytes_document(std::vector<std::uint8_t>(data + 1, data + size), core::Format::Pdf, options);
    if (!opened.ok())
        return 0;
    auto extracted = app::extract_document(std::move(opened).value());
    if (!extracted.ok())
        return 0;
    const core::Document& document = extracted.value();
    render::FontCache font_cache = render::new_font_cache(document);
    const std::size_t pages = document.presentation ? document.presentation->pages.size() : 0;
    // One budget for all pages: the instrumented build runs tens of times
    // slower than a release one, and a run must stay within seconds however
    // many pages repeat their drawing.
    render::PaintBudget budget{fuzz_paint_work, 0};
    for (std::size_t index = 0; index < pages; ++index) {
        auto page = render::render_page(document, index, dpi, font_cache, false, &budget);
        if (!page.ok())
            continue;
        const render::RenderedPage& rendered = page.value();
        if (rendered.pixels.size() != std::size_t(rendered.width) * rendered.height * 3)
            __builtin_trap();
        if (render::encode_png(rendered).empty())
            __builtin_trap();
    }
    return 0;
}
