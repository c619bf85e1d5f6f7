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
#include <optional>

namespace {

using namespace zarn;

const bench::BenchFile& input() {
    static const bench::BenchFile file = bench::load_bench_file(
        "ZARN_BENCH_XLS", "/tmp/zarn-bench/large.xls",
        "no benchmark XLS: run make bench (bench/make_large_xls.py) or set ZARN_BENCH_XLS");
    return file;
}

void BM_XlsOpen(benchmark::State& state) {
    bench::run_open(state, input(), [](const std::vector<std::uint8_t>& bytes, const auto& sink) {
        return xls::xls_open(bytes, sink);
    });
}

void BM_XlsSheetText(benchmark::State& state) {
    bench::run_open_and_use(
        state, input(),
        [](const std::vector<std::uint8_t>& bytes, const auto& sink) { return xls::xls_open(bytes, sink); },
        [](const auto& document) -> std::optional<std::size_t> {
            std::size_t made = 0;
            for (std::size_t index = 0; index < document.sheets.size(); ++index) {
                auto view = xls::xls_load_sheet(document, index);
                if (!view.ok())
                    return std::nullopt;
                auto text = xls::xls_sheet_text(view.value());
                if (text.ok())
                    made += text.value().size();
                benchmark::DoNotOptimize(text);
            }
            return made;
        });
}

void BM_XlsExtractText(benchmark::State& state) { bench::run_extract_text(state, input()); }

}  // namespace

BENCHMARK(BM_XlsOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsSheetText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsExtractText)->Unit(benchmark::kMillisecond);
