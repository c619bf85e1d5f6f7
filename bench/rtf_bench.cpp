// Reading a large RTF document: the parse alone, and the whole extraction to
// plain text the way `zarn file.rtf` does it (read the file, parse, convert,
// normalise, write). The file comes from ZARN_BENCH_RTF, or the one that `make bench`
// writes with bench/make_large_rtf.py.
#include "app/src/format/extract.h"
#include "app/src/format/open.h"
#include "app/src/output/text_writer.h"
#include "rtf/src/parser/parser.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace zarn;

std::string file_path() {
    const char* path = std::getenv("ZARN_BENCH_RTF");
    return path ? path : "/tmp/zarn-bench/large.rtf";
}

const std::vector<std::uint8_t>& file_bytes() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::ifstream file(file_path(), std::ios::binary);
        return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }();
    return bytes;
}

class CountingSink final : public app::ByteSink {
public:
    core::Result<void> write_all(std::string_view bytes) override {
        count += bytes.size();
        return {};
    }
    std::size_t count = 0;
};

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
    const auto& bytes = file_bytes();
    if (bytes.empty()) {
        state.SkipWithError("no benchmark RTF: run bench/make_large_rtf.py or set ZARN_BENCH_RTF");
        return;
    }
    std::size_t output = 0;
    for (auto _ : state) {
        auto opened = app::open_document(file_path(), core::default_open_options());
        if (!opened.ok()) {
            state.SkipWithError("opening failed");
            return;
        }
        auto document = app::extract_document(std::move(opened).value());
        if (!document.ok()) {
            state.SkipWithError("extraction failed");
            return;
        }
        CountingSink sink;
        if (!app::write_document_text(document.value(), sink).ok()) {
            state.SkipWithError("writing failed");
            return;
        }
        output += sink.count;
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes.size()));
    state.counters["text_mb"] = double(output) / double(state.iterations()) / 1e6;
}

}  // namespace

BENCHMARK(BM_RtfParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RtfExtractText)->Unit(benchmark::kMillisecond);
