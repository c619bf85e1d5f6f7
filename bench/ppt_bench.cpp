// Reading a large PowerPoint 97-2003 presentation: the open alone (compound
// file, newest edit, persist directory, every slide's text and notes), the
// open with every slide given as text, and the whole extraction to plain
// text the way `zarn file.ppt` does it (read the file, open, convert,
// normalise, write). The file comes from ZARN_BENCH_PPT, or the one
// `make bench` converts from its large flat presentation.
#include "bench/whole_extraction.h"
#include "core/src/diagnostics.h"
#include "ppt/src/open.h"
#include "ppt/src/page.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace zarn;

const std::string& file_path() {
    static const std::string path = bench::bench_file_path("ZARN_BENCH_PPT", "/tmp/zarn-bench/large.ppt");
    return path;
}

const std::vector<std::uint8_t>& file_bytes() {
    static const std::vector<std::uint8_t> bytes = bench::read_bench_file(file_path());
    return bytes;
}

constexpr const char* missing_file =
    "no benchmark PPT: run make bench (bench/make_large_fodp.py, converted by LibreOffice) or set ZARN_BENCH_PPT";

void BM_PptOpen(benchmark::State& state) {
    bench::run_open(state, file_bytes(), missing_file,
                    [](const std::vector<std::uint8_t>& bytes, const std::shared_ptr<core::DiagnosticsSink>& sink) {
                        return ppt::open_ppt(bytes, sink);
                    });
}

void BM_PptSlideText(benchmark::State& state) {
    const auto& bytes = file_bytes();
    if (bytes.empty()) {
        state.SkipWithError(missing_file);
        return;
    }
    auto sink = std::make_shared<core::NullDiagnostics>();
    std::size_t output = 0;
    for (auto _ : state) {
        auto document = ppt::open_ppt(bytes, sink);
        if (!document.ok()) {
            state.SkipWithError("opening failed");
            return;
        }
        for (const auto& slide : document.value().slides) {
            auto text = ppt::ppt_slide_text(slide);
            output += text.size();
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes.size()));
    state.counters["text_mb"] = double(output) / double(state.iterations()) / 1e6;
}

void BM_PptExtractText(benchmark::State& state) {
    if (file_bytes().empty()) {
        state.SkipWithError(missing_file);
        return;
    }
    bench::run_extract_text(state, file_path(), file_bytes().size());
}

}  // namespace

BENCHMARK(BM_PptOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PptSlideText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PptExtractText)->Unit(benchmark::kMillisecond);
