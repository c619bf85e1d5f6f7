// Reading a large Word 97-2003 document: the open alone (compound file, FIB,
// piece table, stories, runs, fonts, tables), the open with the page's text,
// and the whole extraction to plain text the way `zarn file.doc` does it
// (read the file, open, convert, normalise, write). The file comes from
// ZARN_BENCH_DOC, or the one that `make bench` converts from the large DOCX
// with LibreOffice (about 15 MB).
#include "bench/whole_extraction.h"
#include "core/src/diagnostics.h"
#include "doc/src/open.h"
#include "doc/src/page.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace zarn;

const std::string& file_path() {
    static const std::string path = bench::bench_file_path("ZARN_BENCH_DOC", "/tmp/zarn-bench/large.doc");
    return path;
}

const std::vector<std::uint8_t>& file_bytes() {
    static const std::vector<std::uint8_t> bytes = bench::read_bench_file(file_path());
    return bytes;
}

constexpr const char* missing_file = "no benchmark DOC: run make bench (LibreOffice converts the large DOCX) or set ZARN_BENCH_DOC";

void BM_DocOpen(benchmark::State& state) {
    bench::run_open(state, file_bytes(), missing_file,
                    [](const std::vector<std::uint8_t>& bytes, const std::shared_ptr<core::DiagnosticsSink>& sink) {
                        return doc::doc_open(bytes, sink);
                    });
}

void BM_DocPageText(benchmark::State& state) {
    const auto& bytes = file_bytes();
    if (bytes.empty()) {
        state.SkipWithError(missing_file);
        return;
    }
    auto sink = std::make_shared<core::NullDiagnostics>();
    std::size_t output = 0;
    for (auto _ : state) {
        auto document = doc::doc_open(bytes, sink);
        if (!document.ok()) {
            state.SkipWithError("opening failed");
            return;
        }
        const std::string text = doc::doc_page_text(document.value());
        output += text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes.size()));
    state.counters["text_mb"] = double(output) / double(state.iterations()) / 1e6;
}

void BM_DocExtractText(benchmark::State& state) {
    if (file_bytes().empty()) {
        state.SkipWithError(missing_file);
        return;
    }
    bench::run_extract_text(state, file_path(), file_bytes().size());
}

}  // namespace

BENCHMARK(BM_DocOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocPageText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocExtractText)->Unit(benchmark::kMillisecond);
