// The machine on the programs of real fonts: the committed Liberation Sans
// subset always, and whole Debian fonts when they are installed.
#include "font/src/hinting/vm/hint_vm.h"
#include "font/src/ttf/truetype_cmap.h"
#include "font/src/ttf/truetype_font.h"
#include "font/src/ttf/truetype_hinting_glyph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zarn::font {
namespace {

std::vector<std::uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The glyphs to hint: every simple glyph of a subset, the printable ASCII
// characters' glyphs of a whole font.
std::vector<HintGlyph> glyphs_of(const TrueTypeFont& font, bool whole_font) {
    std::vector<HintGlyph> glyphs;
    if (!whole_font) {
        for (std::uint16_t id = 0; id < font.num_glyphs; ++id)
            if (auto glyph = truetype_glyph_for_hinting(font, id))
                glyphs.push_back(std::move(*glyph));
        return glyphs;
    }
    for (char32_t c = 0x21; c < 0x7F; ++c)
        if (auto id = truetype_glyph_for_char(font.cmap, c))
            if (auto glyph = truetype_glyph_for_hinting(font, *id))
                glyphs.push_back(std::move(*glyph));
    return glyphs;
}

struct FontCase {
    std::string path;
    bool whole_font;
    // How far a hinted point may lie from its unhinted position, in pixels.
    double max_deviation;
    // Whether on-curve points on the baseline land on whole pixels at 12 to
    // 24 ppem; not so in fonts that leave some baseline points to IUP.
    bool baseline_on_grid;
};

// Runs the font's programs at every size and every glyph at the text sizes,
// with the debug lines on so that any failing program shows, and checks
// where the hinted points land.
void check_font(const FontCase& c) {
    SCOPED_TRACE(c.path);
    auto parsed = parse_truetype(read_file(c.path));
    ASSERT_TRUE(parsed.ok());
    const TrueTypeFont& font = parsed.value();
    ASSERT_FALSE(font.prep.empty());
    std::vector<HintGlyph> glyphs = glyphs_of(font, c.whole_font);
    ASSERT_FALSE(glyphs.empty());

    ::setenv("ZARN_TT_HINT_DEBUG", "1", 1);
    testing::internal::CaptureStderr();
    auto created = hint_vm_new(font);
    ASSERT_TRUE(created.ok()) << hint_error_text(created.error());
    HintVm vm = std::move(created).value();
    double worst = 0;
    for (std::uint16_t ppem = 6; ppem <= 72; ++ppem) {
        EXPECT_EQ(hint_vm_set_size(vm, ppem, font.units_per_em), hint_vm_size_set);
        if (ppem < 9 || ppem > 48)
            continue;
        const double scale = double(ppem) / font.units_per_em;
        for (const HintGlyph& glyph : glyphs) {
            HintedGlyph hinted = hint_vm_hint_glyph(vm, glyph);
            ASSERT_EQ(hinted.points.size(), glyph.points.size() + 4);
            for (std::size_t i = 0; i < glyph.points.size(); ++i) {
                const OutlinePoint& original = glyph.points[i];
                const OutlinePoint& p = hinted.points[i];
                worst = std::max({worst, std::abs(p.x - original.x * scale), std::abs(p.y - original.y * scale)});
                if (c.baseline_on_grid && ppem >= 12 && ppem <= 24 && original.on_curve && original.y == 0) {
                    EXPECT_EQ(p.y, std::round(p.y)) << "point " << i << " at ppem " << ppem;
                }
            }
        }
    }
    std::string failures = testing::internal::GetCapturedStderr();
    ::unsetenv("ZARN_TT_HINT_DEBUG");
    EXPECT_EQ(failures, "");
    EXPECT_LE(worst, c.max_deviation);
}

// The fonts move the advance phantom point by whole pixels at chosen sizes
// (Liberation with DELTAP, DejaVu with SHPIX) and interpolate glyph points
// against it, so points may move by a pixel or two beyond rounding. Liberation
// Sans widens 'W' by three pixels at 37 ppem (a DELTAP2 of +3 on its advance
// point, on top of the advance rounded from 34.92 to 35 pixels).
TEST(HintRealFonts, LiberationSansSubset) {
    check_font({ZARN_SOURCE_DIR "/font/tests/data/truetype/liberation_sans_subset.ttf", false, 2.0, true});
}

TEST(HintRealFonts, InstalledFonts) {
    const FontCase cases[] = {
        {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", true, 3.1, true},
        {"/usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf", true, 3.0, true},
        {"/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf", true, 2.0, false},
        // Diagonal stems of 'M' move its middle vertex along the edges by
        // almost four pixels at some sizes.
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", true, 4.0, false},
        // Scales its glyphs by the ratio of twilight distances (MD over GC).
        {"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", true, 2.0, false},
    };
    bool any = false;
    for (const FontCase& c : cases) {
        if (!std::ifstream(c.path))
            continue;
        any = true;
        check_font(c);
    }
    if (!any)
        GTEST_SKIP() << "no Debian TrueType fonts installed";
}

}  // namespace
}  // namespace zarn::font
