// Reading large OpenDocument files: the package opened with its body read,
// and the whole extraction to plain text the way `zarn file.odt` does it,
// for a text document, a spreadsheet and a presentation. The files come
// from ZARN_BENCH_ODT, ZARN_BENCH_ODS and ZARN_BENCH_ODP, or the ones that
// `make bench` writes: LibreOffice converts large.docx, large.xlsx and
// large.fodp. Bytes per second count the package file.
//   BM_OdfOpen/{odt,ods,odp}         open_odf alone
//   BM_OdfToDocument/{odt,ods,odp}   open_odf and odf_to_document
//   BM_OdfExtractText/{odt,ods,odp}  the whole run: open, convert, normalise, write
#include "bench/whole_extraction.h"
#include "core/src/diagnostics.h"
#include "odf/src/convert.h"
#include "odf/src/document.h"

#include <benchmark/benchmark.h>

#include <array>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zarn;

struct BenchFile {
    const char* env;
    const char* fallback;
    std::string path;
    std::vector<std::uint8_t> bytes;
};

// One entry per kind, read once; the benchmark's argument picks it.
BenchFile& bench_file(std::int64_t kind) {
    static std::array<BenchFile, 3> files = [] {
        std::array<BenchFile, 3> made = {BenchFile{"ZARN_BENCH_ODT", "build/bench/data/large.odt", {}, {}},
                                         BenchFile{"ZARN_BENCH_ODS", "build/bench/data/large.ods", {}, {}},
                                         BenchFile{"ZARN_BENCH_ODP", "build/bench/data/large.odp", {}, {}}};
        for (BenchFile& file : made) {
            file.path = bench::bench_file_path(file.env, file.fallback);
            file.bytes = bench::read_bench_file(file.path);
        }
        return made;
    }();
    return files[std::size_t(kind)];
}

const BenchFile* file_or_skip(benchmark::State& state) {
    const BenchFile& file = bench_file(state.range(0));
    if (!file.bytes.empty())
        return &file;
    state.SkipWithError((std::string("no benchmark file: run make bench (needs LibreOffice) or set ") + file.env)
                            .c_str());
    return nullptr;
}

void kinds(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgName("kind")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
}

void BM_OdfOpen(benchmark::State& state) {
    const BenchFile* file = file_or_skip(state);
    if (file == nullptr)
        return;
    auto sink = std::make_shared<core::NullDiagnostics>();
    std::uint64_t pages = 0;
    for (auto _ : state) {
        auto document = odf::open_odf(file->bytes, sink);
        if (!document.ok()) {
            state.SkipWithError("document rejected");
            return;
        }
        pages = odf::odf_page_count(document.value());
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * file->bytes.size()));
    state.SetLabel(file->path);
    state.counters["pages"] = double(pages);
}
BENCHMARK(BM_OdfOpen)->Apply(kinds);

void BM_OdfToDocument(benchmark::State& state) {
    const BenchFile* file = file_or_skip(state);
    if (file == nullptr)
        return;
    auto sink = std::make_shared<core::NullDiagnostics>();
    for (auto _ : state) {
        auto document = odf::open_odf(file->bytes, sink);
        if (!document.ok()) {
            state.SkipWithError("document rejected");
            return;
        }
        auto converted = odf::odf_to_document(document.value(), *sink, std::numeric_limits<std::uint64_t>::max());
        benchmark::DoNotOptimize(converted);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * file->bytes.size()));
    state.SetLabel(file->path);
}
BENCHMARK(BM_OdfToDocument)->Apply(kinds);

void BM_OdfExtractText(benchmark::State& state) {
    const BenchFile* file = file_or_skip(state);
    if (file == nullptr)
        return;
    bench::run_extract_text(state, file->path, file->bytes.size());
}
BENCHMARK(BM_OdfExtractText)->Apply(kinds);

}  // namespace
