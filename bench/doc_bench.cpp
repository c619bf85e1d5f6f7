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
#include <optional>

namespace {

using namespace zarn;

const bench::BenchFile& input() {
    static const bench::BenchFile file = bench::load_bench_file(
        "ZARN_BENCH_DOC", "/tmp/zarn-bench/large.doc",
        "no benchmark DOC: run make bench (LibreOffice converts the large DOCX) or set ZARN_BENCH_DOC");
    return file;
}

void BM_DocOpen(benchmark::State& state) {
    bench::run_open(state, input(), [](const std::vector<std::uint8_t>& bytes, const auto& sink) {
        return doc::doc_open(bytes, sink);
    });
}

void BM_DocPageText(benchmark::State& state) {
    bench::run_open_and_use(
        state, input(),
        [](const std::vector<std::uint8_t>& bytes, const auto& sink) { return doc::doc_open(bytes, sink); },
        [](const auto& document) -> std::optional<std::size_t> {
            const std::string text = doc::doc_page_text(document);
            benchmark::DoNotOptimize(text);
            return text.size();
        });
}

void BM_DocExtractText(benchmark::State& state) { bench::run_extract_text(state, input()); }

}  // namespace

BENCHMARK(BM_DocOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocPageText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocExtractText)->Unit(benchmark::kMillisecond);
