// What the benchmarks of whole-file extraction share: the input file named by
// an environment variable (or a default path), and the runs of `zarn FILE`
// to plain text and of `zarn -O tsv FILE`: read the file, open, convert,
// normalise, write.
#pragma once

#include "app/src/format/extract.h"
#include "app/src/format/open.h"
#include "app/src/output/text_writer.h"
#include "app/src/output/tsv_writer.h"
#include "core/src/diagnostics.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::bench {

inline std::string bench_file_path(const char* variable, const char* fallback) {
    const char* path = std::getenv(variable);
    return path ? path : fallback;
}

inline std::vector<std::uint8_t> read_bench_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Times `open` (the file's bytes, a sink) over and over; skips with
// `missing` when the file holds nothing and stops at the first failure.
template <typename Open>
void run_open(benchmark::State& state, const std::vector<std::uint8_t>& bytes, const char* missing, Open open) {
    if (bytes.empty()) {
        state.SkipWithError(missing);
        return;
    }
    auto sink = std::make_shared<core::NullDiagnostics>();
    for (auto _ : state) {
        auto document = open(bytes, sink);
        if (!document.ok()) {
            state.SkipWithError("opening failed");
            return;
        }
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes.size()));
}

class CountingSink final : public app::ByteSink {
public:
    core::Result<void> write_all(std::string_view bytes) override {
        count += bytes.size();
        return {};
    }
    std::size_t count = 0;
};

// Times the whole extraction of `path` with `options`, written by `write`
// (document, sink); `size` is the input's size for the bytes-per-second
// figure.
template <typename Write>
void run_extract(benchmark::State& state, const std::string& path, std::size_t size, const core::OpenOptions& options,
                 Write write) {
    std::size_t output = 0;
    for (auto _ : state) {
        auto opened = app::open_document(path, options);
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
        if (!write(document.value(), sink).ok()) {
            state.SkipWithError("writing failed");
            return;
        }
        output += sink.count;
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * size));
    state.counters["text_mb"] = double(output) / double(state.iterations()) / 1e6;
}

// To plain text, without the presentation layer, as `zarn FILE` asks.
inline void run_extract_text(benchmark::State& state, const std::string& path, std::size_t size) {
    core::OpenOptions options = core::default_open_options();
    options.presentation = false;
    options.raw_spans = false;
    options.paint_records = false;
    run_extract(state, path, size, options, [](const core::Document& document, CountingSink& sink) {
        return app::write_document_text(document, sink);
    });
}

// To TSV, with the part of the presentation layer the TSV writer reads (the
// page of each table) and none of the rest, as `zarn -O tsv` asks.
inline void run_extract_tsv(benchmark::State& state, const std::string& path, std::size_t size) {
    core::OpenOptions options = core::default_open_options();
    options.raw_spans = false;
    options.paint_records = false;
    run_extract(state, path, size, options, [](const core::Document& document, CountingSink& sink) {
        return app::write_tables_tsv(document, sink,
                                     document.presentation ? &document.presentation->page_assignments : nullptr);
    });
}

}  // namespace zarn::bench
