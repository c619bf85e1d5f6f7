// The XML pull reader over a generated worksheet of 200,000 cells
// (<c r="A1" t="s"><v>123</v></c>, ten to a row), every event pulled, the
// way a spreadsheet reader walks a sheet. Reading must not allocate per
// event: the reader's buffers grow only with the largest tag.
#include "bench/allocation_counter.h"
#include "containers/src/xml/reader.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace zarn::containers;

// The markup written below relies on these two numbers: the dimension A1:J20000 and the spans 1:10
// are literal text that match 200,000 / 10 = 20,000 rows of ten columns, and the column letter is
// 'A' plus the column, which yields a letter only up to 26 columns.
constexpr int cell_count = 200'000;
constexpr int cells_per_row = 10;

std::string make_worksheet() {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<dimension ref=\"A1:J20000\"/><sheetData>";
    for (int row = 1; row <= cell_count / cells_per_row; ++row) {
        out += "<row r=\"" + std::to_string(row) + "\" spans=\"1:10\">";
        for (int column = 0; column < cells_per_row; ++column) {
            std::string reference(1, char('A' + column));
            reference += std::to_string(row);
            // The value cycles through 0 to 999, so cell text varies from one to three digits: A1
            // holds 7, J1 holds 16 and A143 holds 1001 % 1000 = 1.
            out += "<c r=\"" + reference + "\" t=\"s\"><v>" + std::to_string((row * 7 + column) % 1000) + "</v></c>";
        }
        out += "</row>\n";
    }
    out += "</sheetData><pageMargins left=\"0.7\" right=\"0.7\"/></worksheet>";
    return out;
}

const std::string& worksheet() {
    // Built on the first call and kept, so the timed loop, which takes its reference beforehand,
    // never pays for generating the text.
    static const std::string xml = make_worksheet();
    return xml;
}

template <ContainerResult<XmlEvent> (*Pull)(XmlReader&)>
void pull_every_event(benchmark::State& state) {
    const std::string& input = worksheet();
    std::size_t events = 0;
    std::size_t attributes = 0;
    std::size_t allocations = 0;
    for (auto _ : state) {
        // Read before the reader is made, so the buffers it sets up count towards the pass as well
        // as what the events allocate.
        std::size_t before = zarn::bench::allocation_count.load();
        auto reader = xml_reader_new(std::string_view(input));
        if (!reader.ok()) {
            state.SkipWithError("worksheet rejected");
            return;
        }
        for (;;) {
            auto event = Pull(reader.value());
            if (!event.ok()) {
                state.SkipWithError("worksheet failed to parse");
                return;
            }
            benchmark::DoNotOptimize(event);
            // Counted before the end test, so the closing XmlEof is one of the events reported.
            ++events;
            const XmlEvent& value = event.value();
            if (const auto* start = std::get_if<XmlStartElement>(&value.value))
                attributes += start->attributes.size();
            if (std::holds_alternative<XmlEof>(value.value))
                break;
        }
        allocations += zarn::bench::allocation_count.load() - before;
    }
    // The totals run over all passes, so dividing by the iteration count gives figures that do not
    // depend on how long the benchmark ran.
    double passes = double(state.iterations());
    state.SetBytesProcessed(std::int64_t(state.iterations() * input.size()));
    state.counters["events_per_pass"] = double(events) / passes;
    state.counters["attributes_per_pass"] = double(attributes) / passes;
    state.counters["allocations_per_pass"] = double(allocations) / passes;
}

void BM_XmlNextEvent(benchmark::State& state) {
    pull_every_event<next_event>(state);
}
BENCHMARK(BM_XmlNextEvent)->Unit(benchmark::kMillisecond);

// Blank text runs (the row line ends) skipped, as the readers pull.
void BM_XmlNextElement(benchmark::State& state) {
    pull_every_event<next_element>(state);
}
BENCHMARK(BM_XmlNextElement)->Unit(benchmark::kMillisecond);

}  // namespace
