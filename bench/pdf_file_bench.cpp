// Reading a large real PDF the way the reader will: the file structure, then
// every object at its cross-reference offset, then every stream decoded
// through its filters. The file comes from ZARN_BENCH_PDF, or the one that
// `make bench` writes with bench/make_large_pdf.py.
#include "pdf/src/object/stream_filters.h"
#include "pdf/src/parse/document_parser.h"
#include "pdf/src/parse/lexer.h"
#include "pdf/src/parse/object_parser.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using namespace zarn::pdf;

// Measures the reading of a PDF in three growing steps over one file held in memory. The file is
// read on the first call and kept; one that cannot be opened gives an empty vector, and the
// benchmarks then skip with a message. parse_document_structure yields the cross-reference rows,
// and read_all follows them to the objects. run_objects holds what the two object benchmarks
// share, with the decode flag as their only difference.
const std::vector<std::uint8_t>& file_bytes() {
    static const std::vector<std::uint8_t> bytes = [] {
        const char* path = std::getenv("ZARN_BENCH_PDF");
        std::ifstream file(path ? path : "/tmp/zarn-bench/large.pdf", std::ios::binary);
        return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }();
    return bytes;
}

// Parses every in-use object; with `decode`, also runs every stream through
// its filters. Returns the number of objects read.
std::size_t read_all(const std::vector<std::uint8_t>& bytes, const DocumentStructure& structure, bool decode) {
    std::size_t count = 0;
    StreamLimits limits;
    // One parser serves the whole pass and is moved from object to object.
    PdfObjectParser parser(std::span<const std::uint8_t>(bytes), nullptr);
    for (const auto& [number, entry] : structure.xref.rows()) {
        // Rows of another kind, such as free numbers, are passed over and not counted.
        const auto* in_use = std::get_if<xref::InUse>(&entry.value);
        if (!in_use)
            continue;
        parser.set_position(in_use->offset);
        // This is the parser's own lexer, so tokens taken from it move the point where
        // parse_object starts. For "12 0 obj << /Type /Page >>" the three calls consume 12, 0 and
        // obj, and parsing begins at <<.
        PdfLexer& lexer = parser.lexer();
        (void)lexer.next_token();  // object number
        (void)lexer.next_token();  // generation
        (void)lexer.next_token();  // obj
        auto object = parser.parse_object();
        if (!object.ok())
            continue;
        // Counted before any decoding, so a stream whose filters fail still counts and both object
        // benchmarks report the same number.
        ++count;
        const auto* stream = std::get_if<PdfStream>(&object.value().value);
        if (decode && stream) {
            // A view of the still encoded bytes, not a copy: offset 1000 and length 250 cover
            // bytes 1000 to 1249.
            std::span<const std::uint8_t> raw(bytes.data() + stream->data_offset, stream->data_length);
            auto decoded = decode_stream_filters(raw, stream->dict, limits, nullptr, stream->data_offset);
            benchmark::DoNotOptimize(decoded);
        }
        benchmark::DoNotOptimize(object);
    }
    return count;
}

void BM_FileStructure(benchmark::State& state) {
    const auto& bytes = file_bytes();
    if (bytes.empty()) {
        state.SkipWithError("no benchmark PDF: run bench/make_large_pdf.py or set ZARN_BENCH_PDF");
        return;
    }
    for (auto _ : state) {
        auto structure = parse_document_structure(bytes, nullptr);
        benchmark::DoNotOptimize(structure);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes.size()));
}

void run_objects(benchmark::State& state, bool decode) {
    const auto& bytes = file_bytes();
    if (bytes.empty()) {
        state.SkipWithError("no benchmark PDF: run bench/make_large_pdf.py or set ZARN_BENCH_PDF");
        return;
    }
    // Parsed once, outside the loop, so the timing covers the objects alone.
    auto structure = parse_document_structure(bytes, nullptr);
    if (!structure.ok()) {
        state.SkipWithError("the benchmark PDF does not parse");
        return;
    }
    // Overwritten by each pass, so the counter shows the objects of one pass.
    std::size_t objects = 0;
    for (auto _ : state)
        objects = read_all(bytes, structure.value(), decode);
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes.size()));
    state.counters["objects"] = double(objects);
}

void BM_AllObjects(benchmark::State& state) { run_objects(state, false); }
void BM_AllObjectsAndStreams(benchmark::State& state) { run_objects(state, true); }

BENCHMARK(BM_FileStructure)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllObjectsAndStreams)->Unit(benchmark::kMillisecond);

}  // namespace
