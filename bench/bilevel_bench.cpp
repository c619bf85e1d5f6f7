// Decoding one 300 dpi letter page (2550 x 3300) of text in each bi-level
// coding a PDF carries: Group 4 and one-dimensional Group 3 from the streams
// committed with the image tests, and JBIG2 as one generic region and as a
// symbol dictionary (in globals) with a text region, from the files
// bench/make_bilevel_pages.py writes. The JBIG2 files are looked for in
// ZARN_BENCH_BILEVEL, or build/bench/data/bilevel under the source tree,
// where `make bench` puts them.
#include "bench/whole_extraction.h"
#include "image/src/ccitt.h"
#include "image/src/jbig2/own_decoder.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace zarn;

constexpr std::uint32_t page_width = 2550;
constexpr std::uint32_t page_height = 3300;
constexpr std::uint64_t page_pixels = std::uint64_t(page_width) * page_height;
// Room for the page and what a text region holds beside it.
constexpr std::uint64_t jbig2_max_bytes = 64 * page_pixels;

std::string ccitt_path(const char* name) {
    return std::string(ZARN_SOURCE_DIR) + "/image/tests/data/ccitt/" + name;
}

std::string bilevel_path(const char* name) {
    return bench::bench_file_path("ZARN_BENCH_BILEVEL", ZARN_SOURCE_DIR "/build/bench/data/bilevel") + "/" + name;
}

// Ends a run: pixels as items, and the counter Mpixel, shown per second.
// The time per page is the benchmark's own, in milliseconds.
void report_pages(benchmark::State& state) {
    state.SetItemsProcessed(std::int64_t(state.iterations() * page_pixels));
    state.counters["Mpixel"] =
        benchmark::Counter(double(page_pixels) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// Decodes the page as a facsimile stream with parameter K; the output must
// be the whole page.
void run_ccitt(benchmark::State& state, const char* name, std::int64_t k) {
    const std::vector<std::uint8_t> data = bench::read_bench_file(ccitt_path(name));
    if (data.empty()) {
        state.SkipWithError("no Group 3/4 stream: image/tests/data/ccitt is missing from the source tree");
        return;
    }
    for (auto _ : state) {
        auto pixels = image::decode_ccitt(data, page_width, page_height, k, false);
        if (!pixels || pixels->size() != page_pixels) {
            state.SkipWithError("decoding failed or gave a short page");
            return;
        }
        benchmark::DoNotOptimize(pixels);
    }
    report_pages(state);
}

// Decodes the page as embedded JBIG2, with globals when `globals_name` is
// given; the output must be the whole page.
void run_jbig2(benchmark::State& state, const char* name, const char* globals_name) {
    const std::vector<std::uint8_t> data = bench::read_bench_file(bilevel_path(name));
    const std::vector<std::uint8_t> globals =
        globals_name ? bench::read_bench_file(bilevel_path(globals_name)) : std::vector<std::uint8_t>{};
    if (data.empty() || (globals_name && globals.empty())) {
        state.SkipWithError("no JBIG2 page: run make bench (bench/make_bilevel_pages.py) or set ZARN_BENCH_BILEVEL");
        return;
    }
    std::optional<std::span<const std::uint8_t>> globals_span;
    if (globals_name)
        globals_span = std::span<const std::uint8_t>(globals);
    for (auto _ : state) {
        auto pixels = image::decode_jbig2(data, globals_span, jbig2_max_bytes);
        if (!pixels.ok() || pixels.value().size() != page_pixels) {
            state.SkipWithError("decoding failed or gave a short page");
            return;
        }
        benchmark::DoNotOptimize(pixels);
    }
    report_pages(state);
}

void BM_Group4Page(benchmark::State& state) { run_ccitt(state, "tasn1_p15_300dpi.g4", -1); }
void BM_Group3Page(benchmark::State& state) { run_ccitt(state, "tasn1_p15_300dpi.g3", 0); }
void BM_Jbig2GenericPage(benchmark::State& state) { run_jbig2(state, "page_generic.jb2", nullptr); }
void BM_Jbig2TextPage(benchmark::State& state) { run_jbig2(state, "page_text.jb2", "page_text.globals"); }

}  // namespace

BENCHMARK(BM_Group4Page)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Group3Page)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jbig2GenericPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jbig2TextPage)->Unit(benchmark::kMillisecond);
