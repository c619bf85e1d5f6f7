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
#include <optional>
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

// A benchmark's input: the file named by an environment variable (or a
// default path), its bytes, and what to say when it holds nothing.
struct BenchFile {
    std::string path;
    std::vector<std::uint8_t> bytes;
    const char* missing = "";
};

inline BenchFile load_bench_file(const char* variable, const char* fallback, const char* missing) {
    BenchFile file{bench_file_path(variable, fallback), {}, missing};
    file.bytes = read_bench_file(file.path);
    return file;
}

// Times `open` (the file's bytes, a sink) and then `use` (the opened
// document), which gives the bytes of text it made, or nothing when it
// failed. Skips when the file holds nothing and stops at the first failure.
template <typename Open, typename Use>
void run_open_and_use(benchmark::State& state, const BenchFile& file, Open open, Use use) {
    if (file.bytes.empty()) {
        state.SkipWithError(file.missing);
        return;
    }
    auto sink = std::make_shared<core::NullDiagnostics>();
    std::size_t output = 0;
    for (auto _ : state) {
        auto document = open(file.bytes, sink);
        if (!document.ok()) {
            state.SkipWithError("opening failed");
            return;
        }
        const std::optional<std::size_t> made = use(document.value());
        if (!made) {
            state.SkipWithError("reading the opened document failed");
            return;
        }
        output += *made;
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * file.bytes.size()));
    if (output > 0)
        state.counters["text_mb"] = double(output) / double(state.iterations()) / 1e6;
}

// Times `open` alone.
template <typename Open>
void run_open(benchmark::State& state, const BenchFile& file, Open open) {
    run_open_and_use(state, file, open, [](const auto&) { return std::optional<std::size_t>(0); });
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

// The same for a benchmark's input, skipping when the file holds nothing.
inline void run_extract_text(benchmark::State& state, const BenchFile& file) {
    if (file.bytes.empty()) {
        state.SkipWithError(file.missing);
        return;
    }
    run_extract_text(state, file.path, file.bytes.size());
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
