// Decoding shown strings through the glyph-text cache, as the content
// interpreter does for every text-showing operator: 10 million codes through
// a simple WinAnsi font and through an Identity-H composite font with a
// ToUnicode map. A cached code must cost one hash probe and an append, with
// no allocation per code.
#include "bench/allocation_counter.h"
#include "font/src/font_decode.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace zarn::font;

constexpr std::size_t total_codes = 10'000'000;

// Shown strings of 1 to 24 codes, as TJ arrays cut running text into pieces.
std::vector<std::string> make_strings(std::size_t code_bytes, std::size_t distinct_codes) {
    std::vector<std::string> strings;
    std::size_t codes = 0;
    std::uint32_t seed = 12345;
    while (codes < total_codes) {
        seed = seed * 1103515245u + 12345u;
        std::size_t length = 1 + (seed >> 16) % 24;
        length = std::min(length, total_codes - codes);
        std::string s;
        for (std::size_t i = 0; i < length; ++i) {
            seed = seed * 1103515245u + 12345u;
            std::uint32_t code = code_bytes == 1 ? 32 + (seed >> 16) % distinct_codes
                                                 : 0x4E00 + (seed >> 16) % distinct_codes;
            if (code_bytes == 2)
                s += char(code >> 8);
            s += char(code & 0xFF);
        }
        strings.push_back(std::move(s));
        codes += length;
    }
    return strings;
}

PdfFont make_simple_font() {
    SimpleFont font;
    font.base_font = "ABCDEF+Helvetica";
    font.encoding.value = NamedEncoding{BuiltinEncoding::WinAnsiEncoding};
    return PdfFont{std::move(font)};
}

// A ToUnicode map with one bfrange over the CJK block, or, as subsetting
// writers emit them, one single-code bfrange per code.
PdfFont make_composite_font(bool range_per_code) {
    CompositeFont font;
    font.encoding_name = "Identity-H";
    std::string program = "/CIDInit /ProcSet findresource begin begincmap\n"
                          "1 begincodespacerange <0000> <FFFF> endcodespacerange\n";
    if (range_per_code) {
        program += "beginbfrange\n";
        char entry[64];
        for (unsigned code = 0x4E00; code < 0x4E00 + 5000; ++code) {
            std::snprintf(entry, sizeof entry, "<%04X> <%04X> <%04X>\n", code, code, code);
            program += entry;
        }
        program += "endbfrange\n";
    } else {
        program += "1 beginbfrange <4E00> <9FFF> <4E00> endbfrange\n";
    }
    program += "endcmap end\n";
    font.to_unicode = parse_tounicode(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(program.data()), program.size()));
    return PdfFont{std::move(font)};
}

void decode_all(benchmark::State& state, const PdfFont& font, const std::vector<std::string>& strings) {
    std::size_t allocations = 0;
    std::size_t bytes_out = 0;
    {
        // One-time set-up (the predefined CMaps are built on first use).
        GlyphTextCache cache;
        FontDecodeContext context{cache, 12, 0, font};
        benchmark::DoNotOptimize(decode_font_string_cached(context, strings.front()));
    }
    for (auto _ : state) {
        GlyphTextCache cache;
        FontDecodeContext context{cache, 12, 0, font};
        std::string text;
        text.reserve(256);
        std::size_t before = zarn::bench::allocation_count.load();
        for (const auto& shown : strings) {
            text.clear();
            append_font_string_cached(context, shown, text);
            bytes_out += text.size();
        }
        allocations += zarn::bench::allocation_count.load() - before;
        benchmark::DoNotOptimize(text);
    }
    double codes = double(total_codes) * double(state.iterations());
    state.counters["codes_per_second"] = benchmark::Counter(codes, benchmark::Counter::kIsRate);
    state.counters["allocations_per_code"] = double(allocations) / codes;
    state.counters["text_bytes_per_code"] = double(bytes_out) / codes;
}

void BM_DecodeSimpleFont(benchmark::State& state) {
    static const auto strings = make_strings(1, 95);
    static const PdfFont font = make_simple_font();
    decode_all(state, font, strings);
}
BENCHMARK(BM_DecodeSimpleFont)->Unit(benchmark::kMillisecond)->Iterations(3);

// 200 distinct CJK codes: every code after the first of each stays cached.
void BM_DecodeCompositeFont(benchmark::State& state) {
    static const auto strings = make_strings(2, 200);
    static const PdfFont font = make_composite_font(false);
    decode_all(state, font, strings);
}
BENCHMARK(BM_DecodeCompositeFont)->Unit(benchmark::kMillisecond)->Iterations(3);

// 3,000 distinct codes, far more than the cache holds: the cost of misses
// (range lookup, eviction) dominates.
void BM_DecodeCompositeFontManyCodes(benchmark::State& state) {
    static const auto strings = make_strings(2, 3000);
    static const PdfFont font = make_composite_font(false);
    decode_all(state, font, strings);
}
BENCHMARK(BM_DecodeCompositeFontManyCodes)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same misses against 5,000 single-code ranges.
void BM_DecodeCompositeFontManyCodesManyRanges(benchmark::State& state) {
    static const auto strings = make_strings(2, 3000);
    static const PdfFont font = make_composite_font(true);
    decode_all(state, font, strings);
}
BENCHMARK(BM_DecodeCompositeFontManyCodesManyRanges)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
