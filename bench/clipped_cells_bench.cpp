// A letter page at 150 dpi tiled with 5,000 small filled cells, each under
// a clip path of its own and a page-wide clip: the planes of a masked shape
// cover only its box, so the page costs about what its cells cover.
#include "core/src/document/document.h"
#include "render/src/font_cache.h"
#include "render/src/lib.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

using namespace zarn;

core::Document clipped_cells_document() {
    core::Document document = core::new_document();
    core::PageDef page;
    page.width = 612;
    page.height = 792;
    core::Presentation& presentation = core::presentation_mut(document);
    presentation.pages.push_back(page);
    const core::ClipPath page_clip{{{{10, 10}, {602, 10}, {602, 782}, {10, 782}}}, core::ClipFillRule::NonZero};
    for (int i = 0; i < 5000; ++i) {
        const double x = 10 + (i % 50) * 11.8;
        const double y = 10 + (i / 50) * 7.7;
        core::PositionedShape cell;
        cell.kind.value = core::RectShape{x, y, 11, 7};
        cell.filled = true;
        cell.stroked = true;
        cell.line_width = 0.5;
        cell.fill_color = core::Color{200, 220, 240};
        cell.active_clips = {page_clip,
                             core::ClipPath{{{{x + 1, y + 1}, {x + 10, y + 1}, {x + 10, y + 6}, {x + 1, y + 6}}},
                                            core::ClipFillRule::NonZero}};
        presentation.shapes.push_back(std::move(cell));
    }
    return document;
}

void BM_ClippedCells(benchmark::State& state) {
    const core::Document document = clipped_cells_document();
    render::FontCache font_cache;
    for (auto _ : state) {
        auto page = render::render_page(document, 0, 150, font_cache, false);
        if (!page.ok()) {
            state.SkipWithError("the page failed to render");
            return;
        }
        benchmark::DoNotOptimize(page);
    }
    state.counters["cells"] = 5000;
}

}  // namespace

BENCHMARK(BM_ClippedCells)->Unit(benchmark::kMillisecond);
