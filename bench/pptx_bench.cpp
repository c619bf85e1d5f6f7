// Reading a large slide deck: the package opened with every slide, notes
// part and picture read, the opened deck converted to a Document, and the
// whole extraction to plain text the way `zarn deck.pptx` does it. The file
// comes from ZARN_BENCH_PPTX, or the one that `make bench` writes:
// bench/make_large_fodp.py makes a 500-slide flat ODP and LibreOffice
// converts it to PPTX. Bytes per second count the .pptx file.
//   BM_PptxOpen         open_pptx alone
//   BM_PptxToDocument   open_pptx and pptx_to_document
//   BM_PptxSlideText    the page text of every slide of a deck opened once
//   BM_PptxExtractText  the whole run: open, convert, normalise, write
#include "bench/whole_extraction.h"
#include "core/src/diagnostics.h"
#include "pptx/src/convert.h"
#include "pptx/src/document.h"
#include "pptx/src/page.h"

#include <benchmark/benchmark.h>

#include <limits>
#include <memory>

namespace {

using namespace zarn;

const std::string& file_path() {
    static const std::string path = bench::bench_file_path("ZARN_BENCH_PPTX", "build/bench/data/large.pptx");
    return path;
}

const std::vector<std::uint8_t>& file_bytes() {
    static const std::vector<std::uint8_t> bytes = bench::read_bench_file(file_path());
    return bytes;
}

bool skip_without_file(benchmark::State& state) {
    if (!file_bytes().empty())
        return false;
    state.SkipWithError("no benchmark deck: run make bench (needs LibreOffice) or set ZARN_BENCH_PPTX");
    return true;
}

void BM_PptxOpen(benchmark::State& state) {
    if (skip_without_file(state))
        return;
    auto sink = std::make_shared<core::NullDiagnostics>();
    std::size_t slides = 0;
    for (auto _ : state) {
        auto deck = pptx::open_pptx(file_bytes(), sink);
        if (!deck.ok()) {
            state.SkipWithError("deck rejected");
            return;
        }
        slides = deck.value().slides.size();
        benchmark::DoNotOptimize(deck);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * file_bytes().size()));
    state.counters["slides"] = double(slides);
    state.counters["slides_per_s"] = benchmark::Counter(double(slides), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PptxOpen)->Unit(benchmark::kMillisecond);

void BM_PptxToDocument(benchmark::State& state) {
    if (skip_without_file(state))
        return;
    auto sink = std::make_shared<core::NullDiagnostics>();
    for (auto _ : state) {
        auto deck = pptx::open_pptx(file_bytes(), sink);
        if (!deck.ok()) {
            state.SkipWithError("deck rejected");
            return;
        }
        auto document =
            pptx::pptx_to_document(std::move(deck).value(), *sink, std::numeric_limits<std::uint64_t>::max());
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * file_bytes().size()));
}
BENCHMARK(BM_PptxToDocument)->Unit(benchmark::kMillisecond);

void BM_PptxSlideText(benchmark::State& state) {
    if (skip_without_file(state))
        return;
    auto deck = pptx::open_pptx(file_bytes(), std::make_shared<core::NullDiagnostics>());
    if (!deck.ok()) {
        state.SkipWithError("deck rejected");
        return;
    }
    std::size_t text = 0;
    for (auto _ : state)
        for (const pptx::PptxSlide& slide : deck.value().slides)
            text += pptx::pptx_slide_text(slide).size();
    state.counters["text_mb"] = double(text) / double(state.iterations()) / 1e6;
}
BENCHMARK(BM_PptxSlideText)->Unit(benchmark::kMillisecond);

void BM_PptxExtractText(benchmark::State& state) {
    if (skip_without_file(state))
        return;
    bench::run_extract_text(state, file_path(), file_bytes().size());
}
BENCHMARK(BM_PptxExtractText)->Unit(benchmark::kMillisecond);

}  // namespace
