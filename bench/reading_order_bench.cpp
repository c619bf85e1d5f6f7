// The reading order of one synthetic page of 50,000 spans in a few layouts:
// a column in stream order (kept as painted), the same column shuffled, two
// columns shuffled and a dense grid of short words shuffled, which all go
// through layout analysis (full-width lines, XY-cut with both column gap
// searches, block order, line building). Every grouping, gap search and cut
// must stay near linear so that such a page orders in well under 100 ms.
#include "pdf/src/text/block_order.h"
#include "pdf/src/text/order.h"
#include "pdf/src/text/xy_cut.h"
#include "pdf/tests/text/span_builder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace zarn::pdf;
using zarn::pdf::testing::span;

constexpr std::size_t span_count = 50'000;

// `columns` columns of lines of ten words, 12 units apart, each word a span
// of up to seven characters; the columns 400 units apart, so that a column
// gap stands out between the words of a row.
std::vector<PdfTextSpan> columns_page(std::size_t columns) {
    std::vector<PdfTextSpan> spans;
    spans.reserve(span_count);
    std::size_t lines = span_count / (10 * columns);
    for (std::size_t column = 0; column < columns; ++column)
        for (std::size_t line = 0; line < lines; ++line)
            for (std::size_t word = 0; word < 10; ++word) {
                double x = 72.0 + 400.0 * double(column) + 30.0 * double(word);
                // Appended piece by piece: g++ 12 warns falsely on a chain of
                // string additions at -O3.
                std::string text = "w";
                text += std::to_string(line % 1000);
                text += 'x';
                text += std::to_string(word);
                spans.push_back(span(std::move(text)).at(x, 700.0 - 12.0 * double(line)).width(25));
            }
    return spans;
}

// 250 x 200 cells of one short word each, 10 units apart both ways.
std::vector<PdfTextSpan> grid_page() {
    std::vector<PdfTextSpan> spans;
    spans.reserve(span_count);
    for (std::size_t row = 0; row < 200; ++row)
        for (std::size_t column = 0; column < 250; ++column)
            spans.push_back(span("ab").at(10.0 * double(column), 10.0 * double(row)).width(8).size(6));
    return spans;
}

std::vector<PdfTextSpan> shuffled(std::vector<PdfTextSpan> spans) {
    std::mt19937 random(42);
    std::shuffle(spans.begin(), spans.end(), random);
    return spans;
}

void order_page(benchmark::State& state, const std::vector<PdfTextSpan>& page) {
    std::size_t lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<PdfTextSpan> spans = page;
        state.ResumeTiming();
        auto result = compute_reading_order(std::move(spans), {}, nullptr);
        lines = result.size();
        benchmark::DoNotOptimize(result);
        state.PauseTiming();
        result = {};
        state.ResumeTiming();
    }
    state.counters["lines"] = double(lines);
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(page.size()));
}

void cut_and_sort(benchmark::State& state, const std::vector<PdfTextSpan>& page) {
    std::size_t partitions = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<PdfTextSpan> spans = page;
        state.ResumeTiming();
        auto result = reading_order_sort(xy_cut(std::move(spans), 0, nullptr), nullptr);
        partitions = result.size();
        benchmark::DoNotOptimize(result);
        state.PauseTiming();
        result = {};
        state.ResumeTiming();
    }
    state.counters["partitions"] = double(partitions);
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(page.size()));
}

void BM_OneColumnInStreamOrder(benchmark::State& state) {
    static const auto page = columns_page(1);
    order_page(state, page);
}

void BM_OneColumnShuffled(benchmark::State& state) {
    static const auto page = shuffled(columns_page(1));
    order_page(state, page);
}

void BM_TwoColumnsShuffled(benchmark::State& state) {
    static const auto page = shuffled(columns_page(2));
    order_page(state, page);
}

void BM_DenseGridShuffled(benchmark::State& state) {
    static const auto page = shuffled(grid_page());
    order_page(state, page);
}

void BM_CutAndSortTwoColumnsShuffled(benchmark::State& state) {
    static const auto page = shuffled(columns_page(2));
    cut_and_sort(state, page);
}

void BM_CutAndSortDenseGridShuffled(benchmark::State& state) {
    static const auto page = shuffled(grid_page());
    cut_and_sort(state, page);
}

BENCHMARK(BM_OneColumnInStreamOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneColumnShuffled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoColumnsShuffled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DenseGridShuffled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CutAndSortTwoColumnsShuffled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CutAndSortDenseGridShuffled)->Unit(benchmark::kMillisecond);

}  // namespace
