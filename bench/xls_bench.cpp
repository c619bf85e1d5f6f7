// Reading a large Excel 97-2003 workbook: the open alone (compound file,
// globals, shared strings), the open with every sheet loaded and given as
// text, and the whole extraction to plain text the way `zarn file.xls` does
// it (read the file, open, convert, normalise, write). The file comes from
// ZARN_BENCH_XLS, or the one `make bench` writes with xlwt (200,000 cells).
#include "bench/whole_extraction.h"
#include "core/src/diagnostics.h"
#include "xls/src/open.h"
#include "xls/src/page.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace zarn;

const std::string& file_path() {
    static const std::string path = bench::bench_file_path("ZARN_BENCH_XLS", "/tmp/zarn-bench/large.xls");
    return path;
}

const std::vector<std::uint8_t>& file_bytes() {
    static const std::vector<std::uint8_t> bytes = bench::read_bench_file(file_path());
    return bytes;
}

constexpr const char* missing_file = "no benchmark XLS: run make bench (bench/make_large_xls.py) or set ZARN_BENCH_XLS";

void BM_XlsOpen(benchmark::State& state) {
    bench::run_open(state, file_bytes(), missing_file,
                    [](const std::vector<std::uint8_t>& bytes, const std::shared_ptr<core::DiagnosticsSink>& sink) {
                        return xls::xls_open(bytes, sink);
                    });
}

void BM_XlsSheetText(benchmark::State& state) {
    const auto& bytes = file_bytes();
    if (bytes.empty()) {
        state.SkipWithError(missing_file);
        return;
    }
    auto sink = std::make_shared<core::NullDiagnostics>();
    std::size_t output = 0;
    for (auto _ : state) {
        auto document = xls::xls_open(bytes, sink);
        if (!document.ok()) {
            state.SkipWithError("opening failed");
            return;
        }
        for (std::size_t index = 0; index < document.value().sheets.size(); ++index) {
            auto view = xls::xls_load_sheet(document.value(), index);
            if (!view.ok()) {
                state.SkipWithError("loading a sheet failed");
                return;
            }
            auto text = xls::xls_sheet_text(view.value());
            if (text.ok())
                output += text.value().size();
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes.size()));
    state.counters["text_mb"] = double(output) / double(state.iterations()) / 1e6;
}

void BM_XlsExtractText(benchmark::State& state) {
    if (file_bytes().empty()) {
        state.SkipWithError(missing_file);
        return;
    }
    bench::run_extract_text(state, file_path(), file_bytes().size());
}

}  // namespace

BENCHMARK(BM_XlsOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsSheetText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsExtractText)->Unit(benchmark::kMillisecond);
