// Rasterisation alone: the PDF named by ZARN_BENCH_RENDER_PDF (by default
// the libtasn1 manual that libtasn1-doc installs) is opened and extracted
// once, with its font programs as the render command asks for them; then
// render_page draws every page at 150 dpi without writing anything, and
// encode_png turns one drawn page into a PNG file's bytes.
#include "app/src/format/extract.h"
#include "app/src/format/open.h"
#include "core/src/open_options.h"
#include "render/src/font_cache.h"
#include "render/src/lib.h"
#include "render/src/png.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

using namespace zarn;

constexpr std::uint32_t bench_dpi = 150;

std::string input_path() {
    const char* path = std::getenv("ZARN_BENCH_RENDER_PDF");
    return path ? path : "/usr/share/doc/libtasn1-doc/libtasn1.pdf";
}

// The extracted document, or nothing when the file cannot be opened.
const std::optional<core::Document>& document() {
    static const std::optional<core::Document> extracted = []() -> std::optional<core::Document> {
        core::OpenOptions options = core::default_open_options();
        options.font_assets = true;
        auto opened = app::open_document(input_path(), std::move(options));
        if (!opened.ok())
            return std::nullopt;
        auto document = app::extract_document(std::move(opened).value());
        if (!document.ok())
            return std::nullopt;
        return std::move(document).value();
    }();
    return extracted;
}

std::size_t page_count(const core::Document& document) {
    return document.presentation ? document.presentation->pages.size() : 0;
}

void BM_RenderPages(benchmark::State& state) {
    const auto& doc = document();
    if (!doc || page_count(*doc) == 0) {
        state.SkipWithError("no document to render: install libtasn1-doc or set ZARN_BENCH_RENDER_PDF");
        return;
    }
    render::FontCache font_cache = render::new_font_cache(*doc);
    std::uint64_t pixels = 0;
    for (auto _ : state) {
        for (std::size_t index = 0; index < page_count(*doc); ++index) {
            auto page = render::render_page(*doc, index, bench_dpi, font_cache, false);
            if (!page.ok()) {
                state.SkipWithError("a page failed to render");
                return;
            }
            pixels += std::uint64_t(page.value().width) * page.value().height;
            benchmark::DoNotOptimize(page);
        }
    }
    state.counters["pages"] = double(page_count(*doc));
    state.SetItemsProcessed(std::int64_t(pixels));
}

void BM_EncodePng(benchmark::State& state) {
    const auto& doc = document();
    if (!doc || page_count(*doc) == 0) {
        state.SkipWithError("no document to render: install libtasn1-doc or set ZARN_BENCH_RENDER_PDF");
        return;
    }
    render::FontCache font_cache = render::new_font_cache(*doc);
    auto page = render::render_page(*doc, 0, bench_dpi, font_cache, false);
    if (!page.ok()) {
        state.SkipWithError("the first page failed to render");
        return;
    }
    std::size_t written = 0;
    for (auto _ : state) {
        std::vector<std::uint8_t> png = render::encode_png(page.value());
        written = png.size();
        benchmark::DoNotOptimize(png);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * page.value().pixels.size()));
    state.counters["png_kb"] = double(written) / 1024.0;
}

}  // namespace

BENCHMARK(BM_RenderPages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodePng)->Unit(benchmark::kMillisecond);
