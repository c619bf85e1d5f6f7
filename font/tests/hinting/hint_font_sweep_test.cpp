// A sweep of whole installed fonts through the machine: every simple glyph at
// every text size, the font and control value programs at more sizes. It
// takes minutes, so it runs only when ZARN_TT_HINT_SWEEP is set, and prints
// per font what failed, the longest glyph program and the points hinting
// moved farthest; it fails on any failing program.
#include "font/src/hinting/vm/hint_interpreter.h"
#include "font/src/hinting/vm/hint_vm.h"
#include "font/src/ttf/truetype_font.h"
#include "font/src/ttf/truetype_hinting_glyph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <variant>
#include <iterator>
#include <string>
#include <vector>

namespace zarn::font {
namespace hint_font_sweep_test {

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// vector, not an error, and the caller's parse has to deal with it.
std::vector<std::uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> sweep_fonts() {
    std::vector<std::string> paths;
    for (const char* dir : {"/usr/share/fonts/truetype/liberation2", "/usr/share/fonts/truetype/dejavu"}) {
        // With the error code passed in, a missing directory gives an empty iteration instead of
        // an exception, so a machine with just one of the two font sets still gets swept.
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
            if (entry.path().extension() == ".ttf")
                paths.push_back(entry.path().string());
    }
    // Directory order is unspecified; sorting makes the report come out in the same order on each
    // run. The Noto fonts are appended afterwards in the order listed.
    std::sort(paths.begin(), paths.end());
    for (const char* name : {"NotoSans-Regular", "NotoSerif-Regular", "NotoSans-Bold", "NotoSansMono-Regular"}) {
        std::string path = std::string("/usr/share/fonts/truetype/noto/") + name + ".ttf";
        if (std::filesystem::exists(path))
            paths.push_back(path);
    }
    return paths;
}

// One point's distance from its unhinted, scaled position, in pixels. distance is the larger of
// |dx| and |dy|, not the diagonal length, while dx and dy keep their signs.
struct Deviation {
    double distance = 0;
    std::uint16_t glyph = 0;
    std::uint16_t ppem = 0;
    std::size_t point = 0;
    double dx = 0;
    double dy = 0;
};

// Sweeps one font; returns the number of failing programs. A failing prep
// shows only in its debug line, which is captured per size.
int sweep_font(const std::string& path) {
    auto parsed = parse_truetype(read_file(path));
    if (!parsed.ok()) {
        std::printf("%s: not parsed\n", path.c_str());
        // A font that does not parse counts as one failure, so the test cannot pass by skipping
        // it. The same holds below when the font program fails.
        return 1;
    }
    const TrueTypeFont& font = parsed.value();
    std::vector<std::pair<std::uint16_t, HintGlyph>> glyphs;
    // Glyphs for which no hinting outline is returned are left out here, so the loops over sizes
    // run on a list prepared once.
    for (std::uint16_t id = 0; id < font.num_glyphs; ++id)
        if (auto glyph = truetype_glyph_for_hinting(font, id))
            glyphs.emplace_back(id, std::move(*glyph));
    auto created = hint_vm_new(font);
    if (!created.ok()) {
        std::printf("%s: font program failed: %s\n", path.c_str(), hint_error_text(created.error()).c_str());
        return 1;
    }
    HintVm vm = std::move(created).value();
    int failures = 0;
    int font_faults = 0;
    std::uint64_t longest = 0;
    std::uint16_t longest_glyph = 0;
    std::vector<Deviation> worst;  // the worst per glyph
    // The control value program runs at all 67 sizes from 6 to 72 ppem, the glyph programs only at
    // the 40 sizes from 9 to 48.
    for (std::uint16_t ppem = 6; ppem <= 72; ++ppem) {
        ::testing::internal::CaptureStderr();
        (void)hint_vm_set_size(vm, ppem, font.units_per_em);
        std::string prep_line = ::testing::internal::GetCapturedStderr();
        // Any captured output counts as a failed prep. The capture has already ended here, so
        // debug lines of the glyph programs below reach the real standard error.
        if (!prep_line.empty()) {
            ++failures;
            std::printf("%s: at %u ppem %s", path.c_str(), ppem, prep_line.c_str());
        }
        if (ppem < 9 || ppem > 48)
            continue;
        // Converts font units to pixels: at 12 ppem with 2048 units per em, 1024 units become 6
        // pixels.
        const double scale = double(ppem) / font.units_per_em;
        for (const auto& [id, glyph] : glyphs) {
            // The machine is shared by all glyphs of a size, so the zone must be loaded with this
            // glyph's points before its program runs.
            setup_glyph_zone(vm, glyph);
            if (glyph.instructions.empty())
                continue;
            auto run = hint_vm_execute(vm, glyph.instructions);
            if (!run.ok()) {
                // Faults of the fonts' own programs (checked by hand with
                // the trace below) keep their moves; any other failure is
                // the machine's.
                bool kept = std::holds_alternative<StackOverflowOrUnderflow>(run.error().value) ||
                            std::holds_alternative<InvalidReference>(run.error().value);
                if (kept)
                    ++font_faults;
                else
                    ++failures;
                // The cap of 12 lines per font covers both kinds of fault together, and failed
                // preps use it up as well. Counting goes on after the printing stops.
                if (font_faults + failures <= 12)
                    std::printf("%s: glyph %u at %u ppem failed: %s\n", path.c_str(), id, ppem,
                                hint_error_text(run.error()).c_str());
            } else if (vm.instruction_count > longest) {
                // The count has to be read before hint_vm_hint_glyph uses the same machine again.
                // Failed runs do not compete for the longest program.
                longest = vm.instruction_count;
                longest_glyph = id;
            }
            // The run above gave the error and the instruction count; this call gives the final
            // positions in pixels. It is reached after a failed run too, so the moves of faulty
            // programs are measured as well.
            HintedGlyph hinted = hint_vm_hint_glyph(vm, glyph);
            for (std::size_t i = 0; i < glyph.points.size(); ++i) {
                double dx = hinted.points[i].x - glyph.points[i].x * scale;
                double dy = hinted.points[i].y - glyph.points[i].y * scale;
                double d = std::max(std::abs(dx), std::abs(dy));
                // Each point that moved more than a pixel along one axis is recorded. A move of
                // (0.9, 0.9) is not, although its diagonal is about 1.27.
                if (d > 1.0)
                    worst.push_back({d, id, ppem, i, dx, dy});
            }
        }
    }
    std::sort(worst.begin(), worst.end(), [](const Deviation& a, const Deviation& b) { return a.distance > b.distance; });
    std::size_t sizes_beyond_pixel = 0;
    {
        // Counts distinct pairs of glyph and size: three far points of one glyph at 12 ppem count
        // once, the same glyph at 13 ppem counts again. The sort is needed because std::unique
        // only merges neighbours.
        std::vector<std::pair<std::uint16_t, std::uint16_t>> seen;
        for (const Deviation& d : worst)
            seen.emplace_back(d.glyph, d.ppem);
        std::sort(seen.begin(), seen.end());
        sizes_beyond_pixel = std::size_t(std::unique(seen.begin(), seen.end()) - seen.begin());
    }
    std::printf("%s: %zu simple glyphs, %d failing glyph programs, %d font faults, longest glyph program %llu "
                "instructions (glyph %u), %zu glyph sizes with a point beyond a pixel, worst %.2f\n",
                path.c_str(), glyphs.size(), failures, font_faults, static_cast<unsigned long long>(longest),
                longest_glyph, sizes_beyond_pixel, worst.empty() ? 0.0 : worst[0].distance);
    // The worst point of the eight worst glyphs.
    std::vector<std::uint16_t> shown;
    // The list is sorted by falling distance, so the first entry met for a glyph is its worst, and
    // later ones for that glyph can be skipped.
    for (const Deviation& d : worst) {
        if (shown.size() == 8)
            break;
        if (std::find(shown.begin(), shown.end(), d.glyph) != shown.end())
            continue;
        shown.push_back(d.glyph);
        std::printf("  glyph %u at %u ppem point %zu moved (%.2f, %.2f)\n", d.glyph, d.ppem, d.point, d.dx, d.dy);
    }
    // Font faults are printed but left out of the result, so they do not fail the test.
    return failures;
}

TEST(HintFontSweep, EveryGlyphOfTheInstalledFonts) {
    if (!std::getenv("ZARN_TT_HINT_SWEEP"))
        GTEST_SKIP() << "set ZARN_TT_HINT_SWEEP to sweep the installed fonts";
    std::vector<std::string> fonts = sweep_fonts();
    if (fonts.empty())
        GTEST_SKIP() << "no Debian TrueType fonts installed";
    // The debug lines of glyph programs go to standard error (the failures
    // are counted above); those of prep are captured per size.
    ::setenv("ZARN_TT_HINT_DEBUG", "1", 1);
    // sweep_font recognises a failed prep by its debug line, so the variable set above has to stay
    // set until the last font is done.
    int failures = 0;
    for (const std::string& path : fonts)
        failures += sweep_font(path);
    ::unsetenv("ZARN_TT_HINT_DEBUG");
    EXPECT_EQ(failures, 0);
}

// With ZARN_TT_HINT_WATCH=n (tn for twilight point n) only the instructions
// that moved that point print, with its position afterwards.
long watched_point = -1;
bool watch_twilight = false;
// Last known position of the watched point, in 64ths of a pixel. print_instruction compares
// against it and updates it when the point moves.
HintPoint watched_position;
// The hook sees a move only when it is called for the following instruction, so the offset, opcode
// and call depth of the one before are kept to name the instruction that caused it.
std::size_t previous_pc = 0;
std::uint8_t previous_opcode = 0;
std::uint32_t previous_depth = 0;

// Installed as hint_trace_hook. With no watched point it prints each instruction and the top of
// the stack; with one it prints only the moves of that point and returns early.
void print_instruction(std::size_t pc, std::uint8_t opcode, const HintVm& vm) {
    if (watched_point >= 0) {
        const HintZone& watched_zone = watch_twilight ? vm.twilight : vm.glyph;
        // The bounds check lets a watched number beyond the zone pass silently instead of reading
        // outside the array.
        if (std::size_t(watched_point) < watched_zone.size() &&
            !(watched_zone.cur[watched_point] == watched_position)) {
            watched_position = watched_zone.cur[watched_point];
            const HintZone& z0 = vm.gs.zp0 == 0 ? vm.twilight : vm.glyph;
            // A program may leave rp0 at a number the zone does not have; the position then prints
            // from a default point.
            HintPoint rp0 = vm.gs.rp0 < z0.size() ? z0.cur[vm.gs.rp0] : HintPoint{};
            // The "%*s" with an empty string indents by two spaces per call level. Positions are
            // divided by 64 to print pixels: 96 becomes 1.5.
            std::printf("%*s%4zu %02X moved it to (%.3f, %.3f); rp0 %zu in zone %zu at (%.3f, %.3f), rp1 %zu, rp2 %zu\n",
                        int(previous_depth) * 2, "", previous_pc, previous_opcode, watched_position.x / 64.0,
                        watched_position.y / 64.0, vm.gs.rp0, vm.gs.zp0, rp0.x / 64.0, rp0.y / 64.0, vm.gs.rp1,
                        vm.gs.rp2);
        }
        // Updated whether or not the point moved, since the next call may have to blame this
        // instruction.
        previous_pc = pc;
        previous_opcode = opcode;
        previous_depth = vm.call_depth;
        return;
    }
    std::printf("%*s%4zu %02X  [%zu]", int(vm.call_depth) * 2, "", pc, opcode, vm.stack.size());
    // Prints at most the 12 topmost values, with the top of the stack last. A stack of 15 starts
    // at index 3.
    for (std::size_t i = vm.stack.size() > 12 ? vm.stack.size() - 12 : 0; i < vm.stack.size(); ++i)
        std::printf(" %d", vm.stack[i]);
    std::printf("\n");
}

// ZARN_TT_HINT_TRACE=path:glyph:ppem prints every instruction of one glyph's
// program with the stack's top, then each point's move.
TEST(HintFontSweep, TraceOneGlyph) {
    const char* what = std::getenv("ZARN_TT_HINT_TRACE");
    if (!what)
        GTEST_SKIP() << "set ZARN_TT_HINT_TRACE to path:glyph:ppem";
    std::string text = what;
    // Splitting from the right lets the path itself contain colons. For "a.ttf:36:12", second is 8
    // and first is 5, which gives the path "a.ttf", glyph 36 and 12 ppem.
    std::size_t second = text.rfind(':');
    std::size_t first = text.rfind(':', second - 1);
    std::string path = text.substr(0, first);
    auto id = std::uint16_t(std::stoi(text.substr(first + 1, second - first - 1)));
    auto ppem = std::uint16_t(std::stoi(text.substr(second + 1)));
    auto parsed = parse_truetype(read_file(path));
    ASSERT_TRUE(parsed.ok());
    const TrueTypeFont& font = parsed.value();
    auto glyph = truetype_glyph_for_hinting(font, id);
    ASSERT_TRUE(glyph.has_value());
    HintVm vm = hint_vm_new(font).value();
    // ZARN_TT_HINT_TRACE_PREP traces the control value program as well.
    if (std::getenv("ZARN_TT_HINT_TRACE_PREP"))
        hint_trace_hook = print_instruction;
    (void)hint_vm_set_size(vm, ppem, font.units_per_em);
    // Cleared whether or not prep was traced, so that tracing starts afresh with the glyph
    // program. The watch is read after this point, which is why a traced prep prints in full.
    hint_trace_hook = nullptr;
    setup_glyph_zone(vm, *glyph);
    if (const char* watch = std::getenv("ZARN_TT_HINT_WATCH")) {
        // "t5" watches twilight point 5.
        watch_twilight = watch[0] == 't';
        watched_point = std::stol(watch + (watch_twilight ? 1 : 0));
        const HintZone& zone = watch_twilight ? vm.twilight : vm.glyph;
        // Takes the position before the program starts as the baseline. Without it the first hook
        // call would report the starting position as a move.
        if (std::size_t(watched_point) < zone.size())
            watched_position = zone.cur[std::size_t(watched_point)];
    }
    hint_trace_hook = print_instruction;
    auto run = hint_vm_execute(vm, glyph->instructions);
    // The hook is global, so leaving it set would trace programs run later in the same process.
    hint_trace_hook = nullptr;
    std::printf("%s\n", run.ok() ? "ok" : hint_error_text(run.error()).c_str());
    const double scale = double(ppem) / font.units_per_em;
    for (std::size_t i = 0; i < vm.glyph.size(); ++i) {
        // The zone can hold more points than the outline, such as TrueType's phantom points. Those
        // have no font-unit source here, so their start comes from the zone's original position.
        double x = i < glyph->points.size() ? glyph->points[i].x * scale : vm.glyph.org[i].x / 64.0;
        double y = i < glyph->points.size() ? glyph->points[i].y * scale : vm.glyph.org[i].y / 64.0;
        // "tx" and "ty" mark the axes on which the program touched the point, which tells direct
        // moves from those of interpolation.
        std::printf("point %zu (%.2f, %.2f) -> (%.2f, %.2f)%s%s\n", i, x, y, vm.glyph.cur[i].x / 64.0,
                    vm.glyph.cur[i].y / 64.0, vm.glyph.touched_x[i] ? " tx" : "", vm.glyph.touched_y[i] ? " ty" : "");
    }
}

}  // namespace hint_font_sweep_test
}  // namespace zarn::font
