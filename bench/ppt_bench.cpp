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
#include <optional>

namespace {

using namespace zarn;

const bench::BenchFile& input() {
    static const bench::BenchFile file = bench::load_bench_file(
        "ZARN_BENCH_PPT", "/tmp/zarn-bench/large.ppt",
        "no benchmark PPT: run make bench (bench/make_large_fodp.py, converted by LibreOffice) "
        "or set ZARN_BENCH_PPT");
    return file;
}

void BM_PptOpen(benchmark::State& state) {
    bench::run_open(state, input(), [](const std::vector<std::uint8_t>& bytes, const auto& sink) {
        return ppt::open_ppt(bytes, sink);
    });
}

void BM_PptSlideText(benchmark::State& state) {
    bench::run_open_and_use(
        state, input(),
        [](const std::vector<std::uint8_t>& bytes, const auto& sink) { return ppt::open_ppt(bytes, sink); },
        [](const auto& document) -> std::optional<std::size_t> {
            std::size_t made = 0;
            for (const auto& slide : document.slides) {
                auto text = ppt::ppt_slide_text(slide);
                made += text.size();
                benchmark::DoNotOptimize(text);
            }
            return made;
        });
}

void BM_PptExtractText(benchmark::State& state) { bench::run_extract_text(state, input()); }

}  // namespace

BENCHMARK(BM_PptOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PptSlideText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PptExtractText)->Unit(benchmark::kMillisecond);
