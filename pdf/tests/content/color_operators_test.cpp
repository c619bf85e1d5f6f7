#include "pdf/src/content/interpreter/color_operators.h"

#include "pdf/src/content/new_content_interpreter.h"
#include "pdf/tests/content/color_printing.h"
#include "pdf/tests/content/content_test_support.h"
#include "pdf/tests/support/dictionary_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarn::pdf {
namespace {

using testing::ContentRun;
using testing::MiniPdf;
using testing::RecordingSink;

std::string reference(std::uint32_t object) { return std::to_string(object) + " 0 R"; }

// Colour spaces of every kind the operators tell apart, and one font.
struct ColorFile {
    MiniPdf pdf;
    std::uint32_t catalog = pdf.object("<< /Type /Catalog >>");
    std::uint32_t cmyk_profile = pdf.stream("", "/N 4");
    std::uint32_t gray_profile = pdf.stream("", "/N 1");
    std::uint32_t icc_space = pdf.object("[/ICCBased " + reference(cmyk_profile) + "]");
    std::uint32_t pattern_with_base = pdf.object("[/Pattern /DeviceRGB]");
    std::uint32_t bare_pattern = pdf.object("/Pattern");
    std::uint32_t device_cmyk = pdf.object("/DeviceCMYK");
    std::uint32_t helvetica =
        pdf.object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");

    ColorFile() { pdf.xref_table(); }

    // The page resources: indirect and direct colour spaces, names that
    // resolve to nothing, and the font as F1.
    std::string resources() const {
        return "<< /Font << /F1 " + reference(helvetica) + " >> /ColorSpace << /Cs1 " + reference(icc_space) +
               " /Cs4 [/ICCBased " + reference(cmyk_profile) + "] /Gray [/ICCBased " + reference(gray_profile) +
               "] /Idx [/Indexed /DeviceRGB 1 <FF000000FF00>] /Sep [/Separation /Spot /DeviceCMYK " +
               reference(device_cmyk) + "] /PatDirect [/Pattern /DeviceRGB] /PatBare /Pattern /CS1 " +
               reference(pattern_with_base) + " /PatRef " + reference(bare_pattern) + " /Cmyk " +
               reference(device_cmyk) + " /Missing 90 0 R >> >>";
    }
};

// A run over the colour file with its page resources loaded as a page run
// loads them.
struct ColorRun {
    explicit ColorRun(std::string extra_resources = "") {
        RecordingSink tables_sink;
        std::string text = file.resources();
        if (!extra_resources.empty())
            text = "<< " + extra_resources + " >>";
        content.run.resources = load_resource_tables(testing::dictionary_from_text(text), content.resolver, tables_sink,
                                                    *content.run.fonts.direct);
    }
    ColorRun& interpret(std::string_view text) {
        content.interpret(text);
        return *this;
    }
    const GraphicsState& state() const { return content.run.graphics.state; }

    ColorFile file;
    ContentRun content{file.pdf.bytes()};
};

struct Fill {
    Fill(core::Color rgb_, std::uint8_t components_, bool pattern_ = false,
         std::optional<std::string> pattern_name_ = std::nullopt)
        : rgb(rgb_), components(components_), pattern(pattern_), pattern_name(std::move(pattern_name_)) {}

    core::Color rgb;
    std::uint8_t components;
    bool pattern;
    std::optional<std::string> pattern_name;
};

struct Stroke {
    core::Color rgb;
    std::uint8_t components = 3;
};

void expect_fill(const GraphicsState& state, const Fill& fill) {
    EXPECT_EQ(state.fill_rgb, fill.rgb);
    EXPECT_EQ(int(state.fill_components), int(fill.components));
    EXPECT_EQ(state.fill_is_pattern, fill.pattern);
    EXPECT_EQ(state.fill_pattern_name, fill.pattern_name);
}

void expect_stroke(const GraphicsState& state, const Stroke& stroke) {
    EXPECT_EQ(state.stroke_rgb, stroke.rgb);
    EXPECT_EQ(int(state.stroke_components), int(stroke.components));
}

const core::Color black{0, 0, 0};
const core::Color red{255, 0, 0};
const core::Color blue{0, 0, 255};
const core::Color cyan{0, 255, 255};
const core::Color gray{128, 128, 128};

TEST(FillColorOperators, SetColourCountAndPatternSelection) {
    struct Case {
        std::string_view content;
        Fill fill;
    };
    const Case cases[] = {
        {"", {black, 3}},
        {"0.5 g", {gray, 1}},
        {"2 g", {{255, 255, 255}, 1}},
        {"-1 g", {black, 1}},
        {"1 0 0 rg", {red, 3}},
        {"1 0 0 0 k", {cyan, 4}},
        {"1 1 1 rg 0 0 0 1 k", {black, 4}},
        {"1.5 1.5 1.5 1.5 k", {{64, 64, 64}, 4}},
        {"0.2 0.5 g", {gray, 1}},  // the top operand only
        // Before any cs, sc and scn take three numbers.
        {"0.5 sc", {black, 3}},
        {"1 0 0 sc", {red, 3}},
        {"0 0 1 scn", {blue, 3}},
        {"/DeviceGray cs 0.5 sc", {gray, 1}},
        {"/G cs 0.5 scn", {gray, 1}},
        {"/CalRGB cs 1 0 0 sc", {red, 3}},
        {"/Lab cs 1 0 0 sc", {red, 3}},  // taken as RGB
        {"/DeviceCMYK cs 1 0 0 0 sc", {cyan, 4}},
        // A new colour space brings no colour of its own.
        {"1 0 0 rg /DeviceGray cs", {red, 1}},
        {"1 0 0 rg /Idx cs 0 sc", {red, 0}},
        {"/Idx cs 1 sc", {black, 0}},
        {"/Sep cs 0.5 sc", {black, 0}},
        {"/Unknown cs 1 0 0 sc", {black, 0}},
        {"/Missing cs 1 0 0 sc", {black, 0}},
        // ICC profiles count by /N, direct or behind a reference.
        {"1 1 1 rg /Cs1 cs 0 0 0 1 sc", {black, 4}},
        {"/Cs1 cs 1 0 0 0 scn", {cyan, 4}},
        {"/Cs4 cs 1 0 0 0 sc", {cyan, 4}},
        {"/Gray cs 0.2 scn", {{51, 51, 51}, 1}},
        {"/Cmyk cs 1 0 0 0 sc", {cyan, 4}},
        // Pattern spaces: sc/scn name the pattern; a pattern space counts 0.
        {"/Pattern cs /P0 scn", {black, 0, true, "P0"}},
        {"0 0 1 rg /Pattern cs 1 0 0 /P0 scn", {blue, 0, true, "P0"}},
        {"/Pattern cs /P0 sc", {black, 0, true, "P0"}},
        {"/Pattern cs /P0 scn 5 scn", {black, 0, true, std::nullopt}},
        {"/Pattern cs /P0 scn scn", {black, 0, true, std::nullopt}},
        {"/Pattern cs /P0 scn /P1 scn", {black, 0, true, "P1"}},
        {"/PatDirect cs /P2 scn", {black, 0, true, "P2"}},
        {"/PatBare cs /P2 scn", {black, 0, true, "P2"}},
        {"/CS1 cs /P3 scn", {black, 0, true, "P3"}},
        {"/PatRef cs /P3 scn", {black, 0, true, "P3"}},
        // Choosing a pattern space again keeps the pattern chosen before.
        {"/Pattern cs /P0 scn /CS1 cs", {black, 0, true, "P0"}},
        // Any other space, or a direct colour, ends the selection.
        {"/Pattern cs /P0 scn 0 g", {black, 1}},
        {"/Pattern cs /P0 scn 1 0 0 rg", {red, 3}},
        {"/Pattern cs /P0 scn 0 0 0 1 k", {black, 4}},
        {"/Pattern cs /P0 scn /DeviceRGB cs", {black, 3}},
        {"/Pattern cs /P0 scn /Missing cs", {black, 0}},
        // Without a pattern space a name is not a colour.
        {"/P0 scn", {black, 3}},
        {"1 0 /P0 scn", {black, 3}},
        // Operand faults change nothing.
        {"(x) g", {black, 3}},
        {"g", {black, 3}},
        {"1 0 rg", {black, 3}},
        {"1 (x) 0 rg", {black, 3}},
        {"1 0 0 /x k", {black, 3}},
        {"1 cs 0.5 sc", {black, 3}},
        {"(DeviceGray) cs 0.5 sc", {black, 3}},
        {"[/DeviceGray] cs 0.5 sc", {black, 3}},
        {"1 0 (x) sc", {black, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        ColorRun t;
        t.interpret(c.content);
        expect_fill(t.state(), c.fill);
        expect_stroke(t.state(), {black, 3});
        EXPECT_TRUE(t.content.records().empty());
    }
}

TEST(StrokeColorOperators, SetColourAndCount) {
    struct Case {
        std::string_view content;
        Stroke stroke;
    };
    const Case cases[] = {
        {"0.5 G", {gray, 1}},
        {"1 0 0 RG", {red, 3}},
        {"1 0 0 0 K", {cyan, 4}},
        {"0.5 SC", {black, 3}},
        {"1 0 0 SC", {red, 3}},
        {"1 0 0 SCN", {red, 3}},
        {"/DeviceGray CS 0.5 SC", {gray, 1}},
        {"/Cs1 CS 1 0 0 0 SCN", {cyan, 4}},
        {"/Gray CS 0.5 SCN", {gray, 1}},
        {"1 0 0 RG /DeviceGray CS", {red, 1}},
        {"1 0 0 RG /Idx CS 0 SC", {red, 0}},
        {"/Missing CS", {black, 0}},
        // No stroke patterns: the space counts 0 and names select nothing.
        {"/Pattern CS 1 0 0 SCN", {black, 0}},
        {"/Pattern CS /P0 SCN", {black, 0}},
        {"/CS1 CS 1 0 0 /P0 SCN", {black, 0}},
        {"(x) G", {black, 3}},
        {"1 0 0 /x K", {black, 3}},
        {"1 CS 0.5 SC", {black, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        ColorRun t;
        t.interpret(c.content);
        expect_stroke(t.state(), c.stroke);
        expect_fill(t.state(), {black, 3});
        EXPECT_TRUE(t.content.records().empty());
    }
}

TEST(FillColorOperators, StrokeOperatorsLeaveAPatternFillAlone) {
    ColorRun t;
    t.interpret("1 0 0 rg /Pattern cs /P0 scn 0.5 G /Pattern CS 0 0 1 RG 1 SCN");
    expect_fill(t.state(), {red, 0, true, "P0"});
    expect_stroke(t.state(), {blue, 3});
}

// A resource that names its direct colour space Pattern gives the pattern
// space a count, the way an uncoloured pattern's base space would: the
// numbers below the pattern name then colour it.
TEST(FillColorOperators, NumbersBelowThePatternNameSetTheColour) {
    struct Case {
        std::string_view content;
        Fill fill;
    };
    const Case cases[] = {
        {"/Pattern cs 1 0 0 /P0 scn", {red, 3, true, "P0"}},
        {"/Pattern cs 0 1 0 0 1 0 0 /P0 scn", {red, 3, true, "P0"}},  // the top three only
        {"/Pattern cs 1 0 /P0 scn", {black, 3, true, "P0"}},
        {"/Pattern cs 1 (x) 0 /P0 sc", {black, 3, true, "P0"}},
        {"/Pattern cs 1 0 0 scn", {black, 3, true, std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        ColorRun t("/ColorSpace << /Pattern /DeviceRGB >>");
        t.interpret(c.content);
        expect_fill(t.state(), c.fill);
    }
}

TEST(FillColorOperators, PatternColourByComponentCount) {
    struct Case {
        std::uint8_t components;
        std::string_view content;
        core::Color rgb;
    };
    const Case cases[] = {
        {1, "0.5 /P scn", gray},
        {3, "0 0 1 /P scn", blue},
        {4, "1 0 0 0 /P scn", cyan},
        {2, "1 1 /P scn", black},  // no colour has two components
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        ContentRun content;
        content.run.graphics.state.fill_is_pattern = true;
        content.run.graphics.state.fill_components = c.components;
        content.interpret(c.content);
        EXPECT_EQ(content.run.graphics.state.fill_rgb, c.rgb);
        EXPECT_EQ(content.run.graphics.state.fill_pattern_name, "P");
    }
}

TEST(FillColorOperators, IndirectPatternSpaceIsResolvedWhenSelected) {
    ColorRun t;
    // Not known from the start: cs resolves the entry itself.
    EXPECT_FALSE(t.content.run.resources.color_spaces.direct_patterns.contains("CS1"));
    EXPECT_TRUE(t.content.run.resources.color_spaces.direct_patterns.contains("PatDirect"));
    t.interpret("/CS1 cs /P3 scn");
    expect_fill(t.state(), {black, 0, true, "P3"});
}

TEST(ColorOperators, SaveAndRestoreKeepColoursCountsAndPattern) {
    ColorRun t;
    t.interpret("1 0 0 rg 0 0 1 RG /Pattern cs /P0 scn q 0.5 g /DeviceCMYK CS 1 0 0 0 K");
    expect_fill(t.state(), {gray, 1});
    expect_stroke(t.state(), {cyan, 4});
    t.interpret("Q");
    expect_fill(t.state(), {red, 0, true, "P0"});
    expect_stroke(t.state(), {blue, 3});
    t.interpret("q /Pattern cs /P9 scn Q");
    expect_fill(t.state(), {red, 0, true, "P0"});
}

TEST(ColorOperators, TextSpansTakeTheFillColour) {
    struct Case {
        std::string_view colour;
        std::optional<core::Color> span;
    };
    const Case cases[] = {
        {"1 0 0 rg", red},
        {"0 0 1 RG", std::nullopt},  // the stroke colour does not reach text
        {"0 g", std::nullopt},       // black is no colour of its own
        {"", std::nullopt},
        {"1 0 0 0 k", cyan},
        {"/DeviceGray cs 0.5 sc", gray},
        {"q 1 0 0 rg Q", std::nullopt},
        {"0 0 1 rg /Pattern cs /P0 scn", blue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colour);
        ColorRun t;
        t.interpret(c.colour).interpret(" BT /F1 12 Tf (a) Tj ET");
        ASSERT_EQ(t.content.run.output.spans.size(), 1u);
        EXPECT_EQ(t.content.run.output.spans[0].color, c.span);
    }
}

}  // namespace
}  // namespace zarn::pdf
