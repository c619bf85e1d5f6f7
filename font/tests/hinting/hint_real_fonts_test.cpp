// The machine on the programs of real fonts: the committed Liberation Sans
// subset always, and whole Debian fonts when they are installed.
#include "font/src/hinting/vm/hint_vm.h"
#include "font/src/ttf/truetype_cmap.h"
#include "font/src/ttf/truetype_font.h"
#include "font/src/ttf/truetype_hinting_glyph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zarn::font {
namespace hint_real_fonts_test {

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
    ::testing::internal::CaptureStderr();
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
    std::string failures = ::testing::internal::GetCapturedStderr();
    ::unsetenv("ZARN_TT_HINT_DEBUG");
    EXPECT_EQ(failures, "");
    EXPECT_LE(worst, c.max_deviation);
}

// Good hinting moves a point by about a pixel at most. The bounds below are
// what holds for these fonts, and each case beyond a pixel is the font's own
// doing, found by tracing:
// - Liberation places points from control values and then adds whole-pixel
//   DELTAPs at chosen sizes: the middle of '$' (Sans, 16 ppem) and the cusp
//   of '}' (Mono, 31 ppem) go up, the top of '`' (Serif Bold, 30 ppem, a
//   MIRP from the accent's foot) down, each by almost 2 pixels.
// - DejaVu Sans widens the diagonal stems of 'M' from 2 to 3 pixels at
//   26 ppem, sliding the middle vertex along the other diagonal by almost
//   4 pixels; DejaVu Sans Mono Oblique slides the inner vertex of 'W' by two
//   such fits, 5.2 pixels at 28 ppem. (Its 'A' apex, moved along a stroke
//   almost perpendicular to the distance fitted, once went 50 pixels.)
// - Noto Sans (generated hinting) rounds its x-height up when its fraction is
//   3/8 or more and scales the glyph to match, lifting the dot of 'i' by
//   almost 2 pixels at 41 ppem.
TEST(HintRealFonts, LiberationSansSubset) {
    check_font({ZARN_SOURCE_DIR "/font/tests/data/truetype/liberation_sans_subset.ttf", false, 1.6, true});
}

// The flat tops and bottoms of capitals sit on whole pixels at text sizes:
// the baseline (y = 0) and the cap height (the top of 'H') are the two
// heights every font program fits first.
TEST(HintRealFonts, BaselineAndCapHeightOnThePixelGrid) {
    const char* const paths[] = {
        "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
        "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    };
    bool any = false;
    for (const char* path : paths) {
        if (!std::ifstream(path))
            continue;
        any = true;
        SCOPED_TRACE(path);
        TrueTypeFont font = parse_truetype(read_file(path)).value();
        auto h = truetype_glyph_for_char(font.cmap, U'H');
        ASSERT_TRUE(h.has_value());
        auto cap = truetype_glyph_for_hinting(font, *h);
        ASSERT_TRUE(cap.has_value());
        double cap_height = 0;
        for (const OutlinePoint& p : cap->points)
            cap_height = std::max(cap_height, p.y);
        HintVm vm = hint_vm_new(font).value();
        for (std::uint16_t ppem = 12; ppem <= 24; ++ppem) {
            (void)hint_vm_set_size(vm, ppem, font.units_per_em);
            for (char32_t c : std::u32string(U"EFHILTZ")) {
                auto glyph = truetype_glyph_for_hinting(font, *truetype_glyph_for_char(font.cmap, c));
                ASSERT_TRUE(glyph.has_value());
                HintedGlyph hinted = hint_vm_hint_glyph(vm, *glyph);
                for (std::size_t i = 0; i < glyph->points.size(); ++i) {
                    const OutlinePoint& original = glyph->points[i];
                    if (!original.on_curve || (original.y != 0 && original.y != cap_height))
                        continue;
                    EXPECT_EQ(hinted.points[i].y, std::round(hinted.points[i].y))
                        << char(c) << " point " << i << " at " << ppem << " ppem";
                }
            }
        }
    }
    if (!any)
        GTEST_SKIP() << "no Debian TrueType fonts installed";
}

TEST(HintRealFonts, InstalledFonts) {
    const FontCase cases[] = {
        {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", true, 1.95, true},
        {"/usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf", true, 1.85, true},
        {"/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf", true, 1.95, false},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", true, 3.9, false},
        {"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", true, 1.8, false},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Oblique.ttf", true, 5.2, false},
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

}  // namespace hint_real_fonts_test
}  // namespace zarn::font
