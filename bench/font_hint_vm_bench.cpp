// The TrueType hinting machine: raw interpreter speed on a counting loop
// (stack, arithmetic, comparison and a backward jump, as font functions
// loop), and hinting the printable ASCII glyphs of LiberationSans,
// DejaVuSans and NotoSans (Debian fonts-liberation2, fonts-dejavu-core,
// fonts-noto-core; a missing font is skipped) at 16 ppem, as the renderer
// does for a page of text. Reports instructions and glyphs per second.
#include "font/src/hinting/vm/hint_vm.h"
#include "font/src/ttf/truetype_cmap.h"
#include "font/src/ttf/truetype_font.h"
#include "font/src/ttf/truetype_hinting_glyph.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace {

using namespace zarn;
using namespace zarn::font;

// Counts storage 0 up to 32,767, twelve instructions per pass: about
// 393,000 instructions per run, below the limit of one run.
std::vector<std::uint8_t> counting_loop() {
    std::vector<std::uint8_t> code = {
        0xB0, 0x00, 0x43,        // RS 0
        0xB0, 0x01, 0x60,        // +1
        0x20,                    // DUP
        0xB0, 0x00, 0x23, 0x42,  // WS 0
        0xB8, 0x7F, 0xFF,        // PUSHW 32767
        0x50,                    // LT
        0xB8, 0xFF, 0xED,        // PUSHW -19: from the JROT back to the start
        0x23,                    // SWAP
        0x78,                    // JROT
    };
    return code;
}

void BM_HintInterpreterLoop(benchmark::State& state) {
    auto created = hint_vm_new({}, {}, {}, MaxpLimits{0, 4, 0, 0});
    HintVm vm = std::move(created).value();
    const std::vector<std::uint8_t> code = counting_loop();
    std::uint64_t instructions = 0;
    for (auto _ : state) {
        vm.storage[0] = 0;
        vm.instruction_count = 0;
        vm.stack.clear();
        auto run = hint_vm_execute(vm, code);
        benchmark::DoNotOptimize(run);
        instructions += vm.instruction_count;
    }
    state.counters["instructions/s"] = benchmark::Counter(double(instructions), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HintInterpreterLoop);

std::optional<std::vector<std::uint8_t>> read_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BM_HintAsciiGlyphs(benchmark::State& state, const char* path) {
    auto bytes = read_file(path);
    if (!bytes) {
        state.SkipWithError("font not installed");
        return;
    }
    TrueTypeFont font = parse_truetype(*bytes).value();
    std::vector<HintGlyph> glyphs;
    for (char32_t c = 0x21; c < 0x7F; ++c)
        if (auto id = truetype_glyph_for_char(font.cmap, c))
            if (auto glyph = truetype_glyph_for_hinting(font, *id))
                glyphs.push_back(std::move(*glyph));
    HintVm vm = hint_vm_new(font).value();
    (void)hint_vm_set_size(vm, 16, font.units_per_em);
    std::uint64_t instructions = 0;
    for (auto _ : state) {
        for (const HintGlyph& glyph : glyphs) {
            HintedGlyph hinted = hint_vm_hint_glyph(vm, glyph);
            instructions += vm.instruction_count;
            benchmark::DoNotOptimize(hinted);
        }
    }
    state.counters["glyphs/s"] =
        benchmark::Counter(double(state.iterations() * glyphs.size()), benchmark::Counter::kIsRate);
    state.counters["instructions/s"] = benchmark::Counter(double(instructions), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_HintAsciiGlyphs, liberation_sans,
                  "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
BENCHMARK_CAPTURE(BM_HintAsciiGlyphs, dejavu_sans, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
// Generated hinting: long glyph programs made mostly of function calls.
BENCHMARK_CAPTURE(BM_HintAsciiGlyphs, noto_sans, "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf");

}  // namespace
