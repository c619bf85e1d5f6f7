// The PDF lexer and object parser over a synthetic file body of 20,000
// objects: page-like dictionaries, number arrays, strings with escapes, hex
// strings, references and streams. Lexing must not allocate per token.
#include "bench/allocation_counter.h"
#include "pdf/src/parse/lexer.h"
#include "pdf/src/parse/object_parser.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace zarn::pdf;

std::string make_pdf_body(int object_count) {
    std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::string data;
    for (int i = 1; i <= object_count; ++i) {
        out += std::to_string(i) + " 0 obj\n";
        switch (i % 4) {
        case 0:
            out += "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 " +
                   std::to_string(i + 1) + " 0 R >> /ProcSet [/PDF /Text] >> /Contents " + std::to_string(i + 2) +
                   " 0 R /Rotate 0 /UserUnit 1.0 >>\n";
            break;
        case 1:
            out += "[";
            for (int k = 0; k < 24; ++k)
                out += std::to_string((i * 37 + k * 101) % 100000) + (k % 3 == 0 ? ".25 " : " ");
            out += "]\n";
            break;
        case 2:
            out += "<< /Title (Chapter " + std::to_string(i) +
                   " \\(draft\\) with an escaped \\n line and \\101\\102) /ID [<4E6F76656C20546578742031> "
                   "<A1B2C3D4E5F60718293A4B5C6D7E8F90>] /Flags 4 /Next " +
                   std::to_string(i + 1) + " 0 R /Name#20Escaped /A#42 /Count -12 >>\n";
            break;
        case 3: {
            data.assign(600 + i % 300, 'x');
            for (std::size_t k = 0; k < data.size(); k += 7)
                data[k] = char('A' + k % 26);
            out += "<< /Length " + std::to_string(data.size()) + " /Filter /FlateDecode >>\nstream\n" + data +
                   "\nendstream\n";
            break;
        }
        }
        out += "endobj\n";
    }
    out += "xref\n0 1\n0000000000 65535 f \ntrailer\n<< /Size 1 /Root 1 0 R >>\nstartxref\n0\n%%EOF\n";
    return out;
}

const std::string& body() {
    static const std::string pdf = make_pdf_body(20'000);
    return pdf;
}

// Token by token to the end, the way a content-stream reader drives it.
// Stream data is lexed as tokens too, which is the harder case.
void BM_LexTokens(benchmark::State& state) {
    const std::string& input = body();
    std::size_t tokens = 0;
    std::size_t allocations = 0;
    for (auto _ : state) {
        std::size_t before = zarn::bench::allocation_count.load();
        PdfLexer lexer(input, nullptr);
        for (;;) {
            Token token = lexer.next_token();
            benchmark::DoNotOptimize(token);
            ++tokens;
            if (token.is<token::Eof>())
                break;
        }
        allocations += zarn::bench::allocation_count.load() - before;
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * input.size()));
    state.counters["tokens_per_pass"] = double(tokens) / double(state.iterations());
    state.counters["allocations_per_pass"] = double(allocations) / double(state.iterations());
}
BENCHMARK(BM_LexTokens)->Unit(benchmark::kMillisecond);

// What the resolver does per object: header, body (streams skipped by
// /Length), endobj.
void BM_ParseObjects(benchmark::State& state) {
    const std::string& input = body();
    std::size_t objects = 0;
    for (auto _ : state) {
        PdfObjectParser parser(input, nullptr);
        PdfLexer& lexer = parser.lexer();  // the header comment lines are skipped as comments
        for (;;) {
            std::uint64_t start = parser.position();
            Token number = lexer.next_token();
            if (!number.is<token::Integer>())
                break;  // the xref section
            (void)lexer.next_token();
            (void)lexer.next_token();
            auto object = parser.parse_object();
            if (!object.ok())
                state.SkipWithError("object failed to parse");
            benchmark::DoNotOptimize(object);
            (void)lexer.next_token();
            ++objects;
            if (parser.position() <= start)
                break;
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * input.size()));
    state.counters["objects_per_pass"] = double(objects) / double(state.iterations());
}
BENCHMARK(BM_ParseObjects)->Unit(benchmark::kMillisecond);

}  // namespace
