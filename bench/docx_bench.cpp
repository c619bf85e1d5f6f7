// Reading a large DOCX document: the package and body parse alone, and the
// whole extraction to plain text the way `zarn file.docx` does it. The file
// comes from ZARN_BENCH_DOCX, or the one that `make bench` writes with
// bench/make_large_docx.py (20,000 paragraphs, about 11 MB of document.xml).
// Bytes per second count the .docx file; the document.xml is about 50 times
// larger.
#include "bench/whole_extraction.h"
#include "core/src/diagnostics.h"
#include "docx/src/package.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace zarn;

const std::string& file_path() {
    static const std::string path = bench::bench_file_path("ZARN_BENCH_DOCX", "/tmp/zarn-bench/large.docx");
    return path;
}

const std::shared_ptr<const std::vector<std::uint8_t>>& file_bytes() {
    static const auto bytes = std::make_shared<const std::vector<std::uint8_t>>(bench::read_bench_file(file_path()));
    return bytes;
}

void BM_DocxParse(benchmark::State& state) {
    const auto& bytes = file_bytes();
    if (bytes->empty()) {
        state.SkipWithError("no benchmark DOCX: run bench/make_large_docx.py or set ZARN_BENCH_DOCX");
        return;
    }
    auto sink = std::make_shared<core::NullDiagnostics>();
    for (auto _ : state) {
        auto document = docx::parse_docx_package(bytes, sink);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes->size()));
}

void BM_DocxExtractText(benchmark::State& state) {
    if (file_bytes()->empty()) {
        state.SkipWithError("no benchmark DOCX: run bench/make_large_docx.py or set ZARN_BENCH_DOCX");
        return;
    }
    bench::run_extract_text(state, file_path(), file_bytes()->size());
}

}  // namespace

BENCHMARK(BM_DocxParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocxExtractText)->Unit(benchmark::kMillisecond);
