// Reading a large RTF document: the parse alone, and the whole extraction to
// plain text the way `zarn file.rtf` does it (read the file, parse, convert,
// normalise, write). The file comes from ZARN_BENCH_RTF, or the one that `make bench`
// writes with bench/make_large_rtf.py.
#include "bench/whole_extraction.h"
#include "rtf/src/parser/parser.h"

#include <benchmark/benchmark.h>

namespace {

using namespace zarn;

const std::string& file_path() {
    static const std::string path = bench::bench_file_path("ZARN_BENCH_RTF", "/tmp/zarn-bench/large.rtf");
    return path;
}

const std::vector<std::uint8_t>& file_bytes() {
    static const std::vector<std::uint8_t> bytes = bench::read_bench_file(file_path());
    return bytes;
}

void BM_RtfParse(benchmark::State& state) {
    const auto& bytes = file_bytes();
    if (bytes.empty()) {
        state.SkipWithError("no benchmark RTF: run bench/make_large_rtf.py or set ZARN_BENCH_RTF");
        return;
    }
    for (auto _ : state) {
        auto document = rtf::rtf_parse(bytes);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes.size()));
}

void BM_RtfExtractText(benchmark::State& state) {
    if (file_bytes().empty()) {
        state.SkipWithError("no benchmark RTF: run bench/make_large_rtf.py or set ZARN_BENCH_RTF");
        return;
    }
    bench::run_extract_text(state, file_path(), file_bytes().size());
}

}  // namespace

BENCHMARK(BM_RtfParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RtfExtractText)->Unit(benchmark::kMillisecond);
