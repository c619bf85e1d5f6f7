// Parsing a font program, then outlining and measuring every glyph of it,
// as the renderer's font cache does for a whole font: LiberationSans and
// DejaVuSans (TrueType), NimbusSans (Type 1) and Noto Sans CJK (CID-keyed
// CFF, 65,535 glyphs), plus the /W check of a composite font whose widths
// cover every CID of the CJK font. The fonts come from Debian packages
// (fonts-liberation2, fonts-dejavu-core, fonts-urw-base35, fonts-noto-cjk); a
// missing one is skipped. bench/font_programs_fonttools.py does the same work
// with python3-fonttools. Reports glyphs and allocations per glyph.
#include "bench/allocation_counter.h"
#include "font/src/cff/cff_font.h"
#include "font/src/cff/type2_charstring.h"
#include "font/src/ttf/truetype_font.h"
#include "font/src/ttf/truetype_outline.h"
#include "font/src/type1/type1_font.h"
#include "font/src/type1/type1_glyphs.h"
#include "pdf/src/font/loader/width_check.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace zarn;
using Bytes = std::vector<std::uint8_t>;

constexpr const char* liberation_sans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
constexpr const char* dejavu_sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* nimbus_sans = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
constexpr const char* noto_sans_cjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

std::optional<Bytes> read_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t be32(const Bytes& data, std::size_t at) {
    return at + 4 <= data.size() ? std::uint32_t(data[at]) << 24 | data[at + 1] << 16 | data[at + 2] << 8 | data[at + 3]
                                 : 0;
}

// The 'CFF ' table of a collection's first face (table offsets in a
// collection count from the start of the file).
std::optional<Bytes> first_face_cff(const Bytes& data) {
    const std::size_t face = be32(data, 12);
    const std::size_t tables = face + 6 <= data.size() ? std::size_t(data[face + 4] << 8 | data[face + 5]) : 0;
    for (std::size_t i = 0; i < tables; ++i) {
        const std::size_t record = face + 12 + 16 * i;
        if (record + 16 <= data.size() && std::memcmp(&data[record], "CFF ", 4) == 0) {
            const std::size_t offset = be32(data, record + 8);
            const std::size_t length = be32(data, record + 12);
            if (offset + length <= data.size())
                return Bytes(data.begin() + offset, data.begin() + offset + length);
        }
    }
    return std::nullopt;
}

template <class Work>
void run(benchmark::State& state, const std::optional<Bytes>& program, Work work) {
    if (!program) {
        state.SkipWithError("font not installed");
        return;
    }
    std::size_t glyphs = 0;
    const std::size_t allocations_before = bench::allocation_count.load();
    for (auto _ : state)
        glyphs = work(*program);
    const double runs = double(state.iterations());
    state.counters["glyphs"] = double(glyphs);
    state.counters["allocs/glyph"] = double(bench::allocation_count.load() - allocations_before) / runs / double(glyphs);
    state.SetItemsProcessed(std::int64_t(runs * double(glyphs)));
}

std::size_t outline_truetype(const Bytes& program) {
    auto font = font::parse_truetype(program);
    if (!font.ok())
        return 1;
    for (std::uint32_t glyph = 0; glyph < font.value().num_glyphs; ++glyph) {
        benchmark::DoNotOptimize(font::truetype_glyph_outline(font.value(), std::uint16_t(glyph)));
        benchmark::DoNotOptimize(font::truetype_advance_width(font.value(), std::uint16_t(glyph)));
    }
    return font.value().num_glyphs;
}

std::size_t outline_type1(const Bytes& program) {
    auto font = font::parse_type1(program);
    if (!font.ok())
        return 1;
    for (const std::string& name : font.value().glyph_names) {
        benchmark::DoNotOptimize(font::type1_glyph_outline(font.value(), name));
        benchmark::DoNotOptimize(font::type1_glyph_advance_by_name(font.value(), name));
    }
    return font.value().glyph_names.size();
}

std::size_t outline_cff(const Bytes& program) {
    auto font = font::parse_cff(program);
    if (!font.ok())
        return 1;
    for (std::size_t glyph = 0; glyph < font.value().num_glyphs; ++glyph) {
        benchmark::DoNotOptimize(font::cff_glyph_outline(font.value(), std::uint16_t(glyph)));
        benchmark::DoNotOptimize(font::cff_glyph_advance(font.value(), std::uint16_t(glyph)));
    }
    return font.value().num_glyphs;
}

void BM_LiberationSans(benchmark::State& state) { run(state, read_file(liberation_sans), outline_truetype); }
void BM_DejaVuSans(benchmark::State& state) { run(state, read_file(dejavu_sans), outline_truetype); }
void BM_NimbusSansType1(benchmark::State& state) { run(state, read_file(nimbus_sans), outline_type1); }

void BM_NotoSansCjkCff(benchmark::State& state) {
    auto file = read_file(noto_sans_cjk);
    run(state, file ? first_face_cff(*file) : std::nullopt, outline_cff);
}

// The /W check's side of the work: the program's advance for every CID the
// widths name, here all of them.
void BM_CjkWidthCheck(benchmark::State& state) {
    auto file = read_file(noto_sans_cjk);
    std::vector<font::CidWidth> pairs;
    for (std::uint32_t cid = 0; cid < 65'535; ++cid)
        pairs.push_back({cid, 1000});
    run(state, file ? first_face_cff(*file) : std::nullopt, [&](const Bytes& program) {
        benchmark::DoNotOptimize(pdf::embedded_advances(program, font::ProgramKind::FontFile3, pairs));
        return pairs.size();
    });
}

}  // namespace

BENCHMARK(BM_LiberationSans)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DejaVuSans)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NimbusSansType1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NotoSansCjkCff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CjkWidthCheck)->Unit(benchmark::kMillisecond);
