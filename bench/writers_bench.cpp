// Every output form written from one large synthetic document (150,000 blocks
// with a presentation layer). Throughput is the output bytes per second; the
// sink counts bytes and drops them, so only the writer is measured.
#include "app/src/output/chunk_writer.h"
#include "app/src/output/json_document.h"
#include "app/src/output/jsonl_writer.h"
#include "app/src/output/markdown_writer.h"
#include "app/src/output/text_writer.h"
#include "app/src/output/tsv_writer.h"
#include "bench/synthetic_document.h"

#include <benchmark/benchmark.h>

namespace {

using namespace zarn;

// Accepts any number of writes and never fails, so a failed result comes from the writer itself.
class CountingSink final : public app::ByteSink {
public:
    core::Result<void> write_all(std::string_view bytes) override {
        count += bytes.size();
        return {};
    }
    std::size_t count = 0;
};

// Built on the first call and then shared by all the benchmarks, which is why it is handed out
// const: a change made by one would alter what the next measures.
const core::Document& document() {
    static const core::Document synthetic = bench::make_synthetic_document(150'000);
    return synthetic;
}

// Fetches the document before the loop, so building it is not timed. `write` is called once per
// iteration and must therefore be reusable.
template <class Write>
void run(benchmark::State& state, Write&& write) {
    const core::Document& doc = document();
    std::size_t bytes = 0;
    for (auto _ : state) {
        CountingSink sink;
        auto result = write(doc, sink);
        if (!result.ok())
            state.SkipWithError("writer failed");
        bytes += sink.count;
    }
    // `bytes` is a sum over all iterations, as the throughput needs, while the counter divides it
    // back to one output: 10 iterations of 50 MB process 500 MB and show 50.
    state.SetBytesProcessed(std::int64_t(bytes));
    state.counters["output_mb"] = double(bytes) / double(state.iterations()) / 1e6;
}

void BM_JsonCompact(benchmark::State& state) {
    run(state, [](const core::Document& doc, CountingSink& sink) {
        return app::write_document_json(doc, sink, {app::JsonStyle::Compact, true, false});
    });
}
// Differs from BM_JsonCompact in the last flag alone, so comparing the two shows what it costs.
// The document holds one raw span per paragraph, seven in every ten blocks, or 105,000.
void BM_JsonCompactRawSpans(benchmark::State& state) {
    run(state, [](const core::Document& doc, CountingSink& sink) {
        return app::write_document_json(doc, sink, {app::JsonStyle::Compact, true, true});
    });
}
void BM_JsonPretty(benchmark::State& state) {
    run(state, [](const core::Document& doc, CountingSink& sink) {
        return app::write_document_json(doc, sink, {app::JsonStyle::Pretty, true, false});
    });
}
void BM_Text(benchmark::State& state) {
    run(state, [](const core::Document& doc, CountingSink& sink) { return app::write_document_text(doc, sink); });
}
// Dereferencing the presentation relies on the builder, which creates it for page 0 whatever the
// block count.
void BM_Tsv(benchmark::State& state) {
    run(state, [](const core::Document& doc, CountingSink& sink) {
        return app::write_tables_tsv(doc, sink, &doc.presentation->page_assignments);
    });
}
void BM_JsonLines(benchmark::State& state) {
    run(state, [](const core::Document& doc, CountingSink& sink) {
        return app::write_jsonl(doc, "Markdown", sink, &doc.presentation->page_assignments, 0);
    });
}
// The writer returns the whole text as one string, so the time includes building and freeing it;
// the sink only adds its length.
void BM_Markdown(benchmark::State& state) {
    run(state, [](const core::Document& doc, CountingSink& sink) {
        std::string text = app::write_markdown(doc, app::Citations::On);
        return sink.write_all(text);
    });
}
void BM_ChunksBySize(benchmark::State& state) {
    run(state, [](const core::Document& doc, CountingSink& sink) {
        return app::write_chunks(doc, app::ChunkBy::Size, 2000, sink);
    });
}
// Passes the same 2000 as BM_ChunksBySize, so only the way of grouping differs.
void BM_ChunksByPage(benchmark::State& state) {
    run(state, [](const core::Document& doc, CountingSink& sink) {
        return app::write_chunks(doc, app::ChunkBy::Page, 2000, sink);
    });
}

// Registration runs before main and does not build the document; that waits for the first
// benchmark that actually runs.
BENCHMARK(BM_JsonCompact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonCompactRawSpans)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonPretty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Text)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Markdown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChunksBySize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChunksByPage)->Unit(benchmark::kMillisecond);

}  // namespace
