// The content interpreter over a synthetic 1 MB page content stream: text
// objects with font selection, positioning, TJ arrays and shown strings,
// saved states, matrices, rectangles and fills, as text-heavy pages are
// written. Operands live on the run's stack, so the state and positioning
// operators must not allocate; shown strings copy their bytes once.
#include "bench/allocation_counter.h"
#include "pdf/src/content/interpreter/content_interpreter.h"
#include "pdf/src/parse/document_parser.h"
#include "pdf/tests/support/mini_pdf.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace zarn::pdf;

constexpr std::size_t content_size = 1 << 20;

std::string make_text_content() {
    static const char* const words[] = {"Lorem", "ipsum", "dolor", "sit", "amet,", "consectetur", "adipiscing",
                                        "elit", "sed", "do", "eiusmod", "tempor", "incididunt", "ut", "labore"};
    std::string out;
    out.reserve(content_size + 4096);
    std::uint32_t seed = 7;
    auto next = [&seed](std::uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    while (out.size() < content_size) {
        out += "q 1 0 0 1 36 36 cm 0.9 0.9 0.9 rg 0 0 540 14 re f Q\n";
        out += "BT /F1 10 Tf 12 TL 72 " + std::to_string(700 - next(600)) + " Td\n";
        for (int line = 0; line < 8; ++line) {
            out += "[(";
            for (int w = 0; w < 6; ++w) {
                out += words[next(15)];
                out += w % 2 ? ") -250 (" : " ";
            }
            out += ")] TJ T*\n";
            // Appended piece by piece: g++ 12 warns falsely about a chain of
            // string additions at -O3.
            out += "(";
            out += words[next(15)];
            out += " \\(cont.\\) line) Tj 0 -12 Td\n";
        }
        out += "0 Tc 100 Tz (last) ' ET\n";
    }
    return out;
}

// The same layout with no strings shown: only operand reading and dispatch.
std::string make_graphics_content() {
    std::string out;
    out.reserve(content_size + 256);
    int i = 0;
    while (out.size() < content_size) {
        out += "q 1 0 0 1 " + std::to_string(i % 500) + " 20 cm 0.5 w [3 1] 0 d 10 10 100 20 re S "
               "BT 72 700 Td 12 TL T* 1.5 Tc 0 Tw ET Q\n";
        ++i;
    }
    return out;
}

// A file with the page's one font, a standard Type 1 font in WinAnsi.
PdfResolver font_file_resolver() {
    zarn::pdf::testing::MiniPdf pdf;
    pdf.object("<< /Type /Catalog >>");
    pdf.object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    pdf.xref_table();
    const std::string& bytes = pdf.bytes();
    auto structure = parse_document_structure(zarn::pdf::testing::as_bytes(bytes), nullptr);
    return new_resolver(std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
                        structure.ok() ? std::move(structure).value() : DocumentStructure{}, nullptr);
}

void interpret(benchmark::State& state, const std::string& content) {
    PdfResolver resolver = font_file_resolver();
    std::size_t allocations = 0;
    std::size_t spans = 0;
    for (auto _ : state) {
        ContentInterpreter run;
        run.environment.resolver = &resolver;
        run.resources.named.fonts["F1"] = ObjRef{2, 0};
        std::size_t before = zarn::bench::allocation_count.load();
        interpret_content(run, content);
        allocations += zarn::bench::allocation_count.load() - before;
        spans += run.output.spans.size();
        benchmark::DoNotOptimize(run.output.spans);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * content.size()));
    state.counters["spans_per_pass"] = double(spans) / double(state.iterations());
    state.counters["allocations_per_pass"] = double(allocations) / double(state.iterations());
}

void BM_InterpretTextContent(benchmark::State& state) {
    static const std::string content = make_text_content();
    interpret(state, content);
}
BENCHMARK(BM_InterpretTextContent)->Unit(benchmark::kMillisecond);

void BM_InterpretGraphicsContent(benchmark::State& state) {
    static const std::string content = make_graphics_content();
    interpret(state, content);
}
BENCHMARK(BM_InterpretGraphicsContent)->Unit(benchmark::kMillisecond);

}  // namespace
