// Table detection of one synthetic page, which runs on every page of every
// extraction: a page of 50,000 spans (prose lines with a few aligned blocks
// of figures), a page of 100,000 fill-only rectangles (a dense chart or
// shaded pattern, whose sides become ruling lines) and a ruled grid of
// 100 x 100 cells with a word in each. Each must stay well under 50 ms.
#include "pdf/src/table/extract_tables.h"
#include "pdf/tests/table/table_builders.h"
#include "pdf/tests/text/span_builder.h"

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace zarn::pdf;
using zarn::pdf::testing::rect_item;
using zarn::pdf::testing::span;

class NullSink final : public PdfDiagnosticsSink {
public:
    void warning(PdfWarning) override {}
    void info(PdfWarning) override {}
};

struct Page {
    std::vector<PathItem> paths;
    std::vector<PdfTextSpan> spans;
    TableBox box;
};

std::string word(std::size_t n) {
    std::string text = "w";
    text += std::to_string(n % 997);
    return text;
}

// 50,000 spans on a tall page: blocks of 40 prose lines of ten words at
// ragged positions, and after every fifth block a block of 30 rows of four
// right-aligned figures in columns 90 units apart.
Page prose_and_figures_page() {
    constexpr std::size_t span_count = 50'000;
    Page page;
    page.spans.reserve(span_count);
    double y = 0;
    std::size_t block = 0;
    while (page.spans.size() < span_count) {
        if (block % 5 == 4) {
            for (std::size_t row = 0; row < 30 && page.spans.size() < span_count; ++row, y -= 12)
                for (std::size_t column = 0; column < 4 && page.spans.size() < span_count; ++column) {
                    std::string figure = std::to_string(100 + (row * 37 + column * 11) % 900);
                    page.spans.push_back(span(std::move(figure)).at(160.0 + 90.0 * double(column), y).width(15));
                }
        } else {
            for (std::size_t line = 0; line < 40 && page.spans.size() < span_count; ++line, y -= 12) {
                double x = 72.0 + double(line % 3);
                for (std::size_t n = 0; n < 10 && page.spans.size() < span_count; ++n) {
                    std::string text = word(page.spans.size());
                    const double width = 5.0 * double(text.size());
                    page.spans.push_back(span(std::move(text)).at(x, y).width(width));
                    x += width + 2.5 + double((n + line) % 4);
                }
            }
        }
        y -= 24;
        ++block;
    }
    // Content order runs top down; the page reaches from the last line up.
    for (auto& s : page.spans)
        s.y -= y - 72;
    page.box = TableBox{0, 0, 612, 72 - y + 72};
    return page;
}

// 100,000 fill-only rectangles in rows of 400: every other row of 6 x 6
// cells whose four sides all count as rules (no stroke frames them, so each
// gives four lines, 400,000 in all), the rows between them bars of varied
// heights as a dense chart draws them.
Page filled_rectangles_page() {
    Page page;
    page.paths.reserve(100'000);
    for (std::size_t i = 0; i < 100'000; ++i) {
        const std::size_t row = i / 400;
        const double x = 10.0 + 7.0 * double(i % 400);
        const double y = 10.0 + 8.0 * double(row);
        if (row % 2 == 0)
            page.paths.push_back(rect_item(x, y, 6.0, 6.0, false, true));
        else
            page.paths.push_back(rect_item(x, y, 1.5, 1.0 + double(i % 7), false, true));
    }
    page.box = TableBox{0, 0, 2830, 2030};
    return page;
}

// A grid of 100 x 100 cells, 30 wide and 12 high, stroked rule by rule,
// with one short word in each cell in content order.
Page ruled_grid_page() {
    constexpr std::size_t cells = 100;
    Page page;
    std::vector<double> xs;
    std::vector<double> ys;
    for (std::size_t i = 0; i <= cells; ++i) {
        xs.push_back(30.0 + 30.0 * double(i));
        ys.push_back(30.0 + 12.0 * double(i));
    }
    page.paths = zarn::pdf::testing::grid_items(xs, ys);
    for (std::size_t row = 0; row < cells; ++row)
        for (std::size_t column = 0; column < cells; ++column) {
            const double bottom = ys[cells - 1 - row];
            page.spans.push_back(span(word(row * cells + column)).at(xs[column] + 4, bottom + 3).width(18).size(8));
        }
    page.box = TableBox{0, 0, 3090, 1290};
    return page;
}

void detect(benchmark::State& state, const Page& page) {
    NullSink sink;
    std::size_t tables = 0;
    for (auto _ : state) {
        auto result = extract_tables(page.paths, page.spans, page.box, sink);
        tables = result.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["tables"] = double(tables);
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(page.paths.size() + page.spans.size()));
}

void BM_ProseAndFiguresPage(benchmark::State& state) {
    static const Page page = prose_and_figures_page();
    detect(state, page);
}

void BM_FilledRectanglesPage(benchmark::State& state) {
    static const Page page = filled_rectangles_page();
    detect(state, page);
}

void BM_RuledGridPage(benchmark::State& state) {
    static const Page page = ruled_grid_page();
    detect(state, page);
}

BENCHMARK(BM_ProseAndFiguresPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilledRectanglesPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RuledGridPage)->Unit(benchmark::kMillisecond);

}  // namespace
