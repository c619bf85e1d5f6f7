// Text normalisation over a large converted document: the ASCII fast path
// (which must not allocate) and text that needs rewriting.
#include "app/src/format/normalize.h"
#include "bench/allocation_counter.h"
#include "bench/synthetic_document.h"

#include <benchmark/benchmark.h>

namespace {

std::size_t text_bytes(const zarn::core::Document& document) {
    std::size_t bytes = 0;
    for (const auto& span : document.presentation->raw_spans)
        bytes += span.text.size();
    return bytes * 4;  // raw spans mirror roughly a quarter of the content text
}

void BM_NormalizeAsciiDocument(benchmark::State& state) {
    zarn::core::Document document = zarn::bench::make_synthetic_document(100'000);
    std::size_t allocations = 0;
    for (auto _ : state) {
        std::size_t before = zarn::bench::allocation_count.load();
        zarn::app::normalize_text_fields(document);
        allocations += zarn::bench::allocation_count.load() - before;
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * text_bytes(document)));
    state.counters["allocations_per_pass"] = double(allocations) / double(state.iterations());
}
BENCHMARK(BM_NormalizeAsciiDocument)->Unit(benchmark::kMillisecond);

void BM_NormalizeStringWithSoftHyphens(benchmark::State& state) {
    std::string text;
    for (int i = 0; i < 10'000; ++i)
        text += "hy\xc2\xad" "phen\xc2\xad" "ated cafe\xcc\x81 ";
    for (auto _ : state)
        benchmark::DoNotOptimize(zarn::app::normalize_string(text));
    state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
}
BENCHMARK(BM_NormalizeStringWithSoftHyphens)->Unit(benchmark::kMicrosecond);

}  // namespace
