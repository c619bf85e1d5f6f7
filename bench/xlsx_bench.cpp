// Reading a large generated workbook: the layers under the XLSX reader
// (the package opened, every part inflated, every XML part pulled to the
// end) and the whole extraction the way `zarn file.xlsx` and
// `zarn -O tsv file.xlsx` do it. The file comes from ZARN_BENCH_XLSX, or the
// one that `make bench` writes with bench/make_large_xlsx.py (200,000 cells
// made by openpyxl).
//   BM_XlsxInflate   MB/s of uncompressed part bytes out of the ZIP layer
//   BM_XlsxXmlPull   MB/s of XML pulled, every part, already inflated
//   BM_XlsxLargestPart  the same over the largest part alone (the sheet),
//                    with next_event and with next_element
//   BM_XlsxExtractText, BM_XlsxExtractTsv  MB/s of the .xlsx file, opened,
//                    converted and written
#include "bench/whole_extraction.h"
#include "containers/src/opc/package.h"
#include "containers/src/xml/reader.h"
#include "containers/src/zip/archive.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace zarn::containers;

const std::string& file_path() {
    static const std::string path = zarn::bench::bench_file_path("ZARN_BENCH_XLSX", "build/bench/data/large.xlsx");
    return path;
}

const std::vector<std::uint8_t>& file_bytes() {
    static const std::vector<std::uint8_t> bytes = zarn::bench::read_bench_file(file_path());
    return bytes;
}

struct XmlPart {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// Every XML part, inflated once.
const std::vector<XmlPart>& xml_parts() {
    static const std::vector<XmlPart> parts = [] {
        std::vector<XmlPart> out;
        auto package = opc_open(file_bytes(), nullptr);
        if (!package.ok())
            return out;
        for (const ZipEntry& entry : package.value().archive.entries()) {
            if (!entry.name.ends_with(".xml") && !entry.name.ends_with(".rels"))
                continue;
            auto bytes = read_part(package.value(), entry.name);
            if (bytes.ok())
                out.push_back({entry.name, std::move(bytes).value()});
        }
        return out;
    }();
    return parts;
}

bool skip_without_file(benchmark::State& state) {
    if (!file_bytes().empty() && !xml_parts().empty())
        return false;
    state.SkipWithError("no benchmark workbook: run bench/make_large_xlsx.py or set ZARN_BENCH_XLSX");
    return true;
}

// Pulls every event; the number of events, or 0 on a parse error.
template <ContainerResult<XmlEvent> (*Pull)(XmlReader&) = next_event>
std::size_t pull(std::span<const std::uint8_t> bytes) {
    auto reader = xml_reader_new(bytes);
    if (!reader.ok())
        return 0;
    std::size_t events = 0;
    for (;;) {
        auto event = Pull(reader.value());
        if (!event.ok())
            return 0;
        ++events;
        benchmark::DoNotOptimize(event);
        if (std::holds_alternative<XmlEof>(event.value().value))
            return events;
    }
}

void BM_XlsxInflate(benchmark::State& state) {
    if (skip_without_file(state))
        return;
    std::uint64_t produced = 0;
    for (auto _ : state) {
        // A fresh archive each pass: every read counts against the archive's
        // 500 MiB lifetime total.
        auto archive = zip_open(file_bytes(), nullptr, default_zip_limits);
        if (!archive.ok()) {
            state.SkipWithError("workbook rejected");
            return;
        }
        for (const ZipEntry& entry : archive.value().entries()) {
            auto bytes = read_entry(archive.value(), entry);
            if (!bytes.ok()) {
                state.SkipWithError("entry failed to inflate");
                return;
            }
            produced += bytes.value().size();
            benchmark::DoNotOptimize(bytes);
        }
    }
    state.SetBytesProcessed(std::int64_t(produced));
    state.counters["compressed_MB"] = double(file_bytes().size()) / 1e6;
}
BENCHMARK(BM_XlsxInflate)->Unit(benchmark::kMillisecond);

void BM_XlsxOpenPackage(benchmark::State& state) {
    if (skip_without_file(state))
        return;
    for (auto _ : state) {
        auto package = opc_open(file_bytes(), nullptr);
        benchmark::DoNotOptimize(package);
    }
}
BENCHMARK(BM_XlsxOpenPackage)->Unit(benchmark::kMicrosecond);

void BM_XlsxXmlPull(benchmark::State& state) {
    if (skip_without_file(state))
        return;
    std::uint64_t bytes = 0;
    std::uint64_t events = 0;
    for (auto _ : state) {
        for (const XmlPart& part : xml_parts()) {
            events += pull(part.bytes);
            bytes += part.bytes.size();
        }
    }
    state.SetBytesProcessed(std::int64_t(bytes));
    state.counters["events_per_pass"] = double(events) / double(state.iterations());
}
BENCHMARK(BM_XlsxXmlPull)->Unit(benchmark::kMillisecond);

template <ContainerResult<XmlEvent> (*Pull)(XmlReader&)>
void pull_largest_part(benchmark::State& state) {
    if (skip_without_file(state))
        return;
    const XmlPart* largest = &xml_parts().front();
    for (const XmlPart& part : xml_parts())
        if (part.bytes.size() > largest->bytes.size())
            largest = &part;
    state.SetLabel(largest->name);
    for (auto _ : state)
        benchmark::DoNotOptimize(pull<Pull>(largest->bytes));
    state.SetBytesProcessed(std::int64_t(state.iterations() * largest->bytes.size()));
}

void BM_XlsxLargestPart(benchmark::State& state) {
    pull_largest_part<next_event>(state);
}
BENCHMARK(BM_XlsxLargestPart)->Unit(benchmark::kMillisecond);

// Blank text skipped, as the readers pull.
void BM_XlsxLargestPartElements(benchmark::State& state) {
    pull_largest_part<next_element>(state);
}
BENCHMARK(BM_XlsxLargestPartElements)->Unit(benchmark::kMillisecond);

void BM_XlsxExtractText(benchmark::State& state) {
    if (skip_without_file(state))
        return;
    zarn::bench::run_extract_text(state, file_path(), file_bytes().size());
}
BENCHMARK(BM_XlsxExtractText)->Unit(benchmark::kMillisecond);

void BM_XlsxExtractTsv(benchmark::State& state) {
    if (skip_without_file(state))
        return;
    zarn::bench::run_extract_tsv(state, file_path(), file_bytes().size());
}
BENCHMARK(BM_XlsxExtractTsv)->Unit(benchmark::kMillisecond);

}  // namespace
