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
namespace color_operators_test {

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
    // A spot orange over CMYK, and two inks that become cyan and magenta.
    std::uint32_t orange = pdf.object(
        "[/Separation /Orange /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.5 1 0] /N 1 >>]");
    std::uint32_t cyan_magenta = pdf.stream("{ 0 0 }", "/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1]");

    ColorFile() { pdf.xref_table(); }

    // The page resources: indirect and direct colour spaces, names that
    // resolve to nothing, and the font as F1.
    std::string resources() const {
        return "<< /Font << /F1 " + reference(helvetica) + " >> /ColorSpace << /Cs1 " + reference(icc_space) +
               " /Cs4 [/ICCBased " + reference(cmyk_profile) + "] /Gray [/ICCBased " + reference(gray_profile) +
               "] /Idx [/Indexed /DeviceRGB 1 <FF000000FF00>] /Sep [/Separation /Spot /DeviceCMYK " +
               reference(device_cmyk) + "] /PatDirect [/Pattern /DeviceRGB] /PatBare /Pattern /CS1 " +
               reference(pattern_with_base) + " /PatRef " + reference(bare_pattern) + " /Cmyk " +
               reference(device_cmyk) + " /Missing 90 0 R /Spot " + reference(orange) +
               " /Duo [/DeviceN [/Cyan /Magenta] /DeviceCMYK " + reference(cyan_magenta) +
               "] /PatSpot [/Pattern " + reference(orange) + "] >> >>";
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
const core::Color green{0, 255, 0};
const core::Color white{255, 255, 255};
const core::Color orange{255, 128, 0};
const core::Color light_orange{255, 191, 128};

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
        {"/Lab cs 100 0 0 sc", {white, 3}},  // L* a* b*, not RGB
        {"/DeviceCMYK cs 1 0 0 0 sc", {cyan, 4}},
        // A new colour space brings its initial colour: black, or entry 0
        // of an indexed table.
        {"1 0 0 rg /DeviceGray cs", {black, 1}},
        {"1 0 0 rg /DeviceCMYK cs", {black, 4}},
        {"1 0 0 rg /Lab cs", {black, 3}},
        {"0 0 1 rg /Idx cs", {red, 1}},
        {"/Idx cs 1 sc", {green, 1}},
        {"/Idx cs 7 sc", {green, 1}},  // the index is held to the table
        {"/Idx cs 1 0 sc", {red, 1}},  // the top operand only
        // Spot colours run their tint transform: a new space starts at full
        // ink.
        {"/Spot cs", {orange, 1}},
        {"/Spot cs 0.5 scn", {light_orange, 1}},
        {"/Spot cs 0 sc", {white, 1}},
        {"/Spot cs 2 sc", {orange, 1}},  // the tint is held to [0 1]
        {"/Duo cs", {blue, 2}},
        {"/Duo cs 1 0 scn", {cyan, 2}},
        {"/Duo cs 0 1 scn", {{255, 0, 255}, 2}},
        {"/Duo cs 1 scn", {blue, 2}},  // too few operands
        // An uncoloured pattern's components go through its base space.
        {"/PatSpot cs 0.5 /P0 scn", {light_orange, 1, true, "P0"}},
        {"/Unknown cs 1 0 0 sc", {black, 0}},
        {"1 0 0 rg /Unknown cs", {red, 0}},
        {"/Missing cs 1 0 0 sc", {black, 0}},
        // ICC profiles count by /N, direct or behind a reference.
        {"1 1 1 rg /Cs1 cs 0 0 0 1 sc", {black, 4}},
        {"/Cs1 cs 1 0 0 0 scn", {cyan, 4}},
        {"/Cs4 cs 1 0 0 0 sc", {cyan, 4}},
        {"/Gray cs 0.2 scn", {{51, 51, 51}, 1}},
        {"/Cmyk cs 1 0 0 0 sc", {cyan, 4}},
        // Pattern spaces: sc/scn name the pattern; a bare pattern space
        // counts 0, one with a base space counts the base's components.
        {"/Pattern cs /P0 scn", {black, 0, true, "P0"}},
        {"0 0 1 rg /Pattern cs 1 0 0 /P0 scn", {blue, 0, true, "P0"}},
        {"/Pattern cs /P0 sc", {black, 0, true, "P0"}},
        {"/Pattern cs /P0 scn 5 scn", {black, 0, true, std::nullopt}},
        {"/Pattern cs /P0 scn scn", {black, 0, true, std::nullopt}},
        {"/Pattern cs /P0 scn /P1 scn", {black, 0, true, "P1"}},
        {"/PatDirect cs /P2 scn", {black, 3, true, "P2"}},  // [/Pattern /DeviceRGB]: its base counts
        {"/PatBare cs /P2 scn", {black, 0, true, "P2"}},
        {"/CS1 cs /P3 scn", {black, 3, true, "P3"}},
        {"/PatRef cs /P3 scn", {black, 0, true, "P3"}},
        // Choosing a pattern space again keeps the pattern chosen before.
        {"/Pattern cs /P0 scn /CS1 cs", {black, 3, true, "P0"}},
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
        {"1 0 0 RG /DeviceGray CS", {black, 1}},
        {"0 0 1 RG /Idx CS 1 SC", {green, 1}},
        {"/Spot CS 0.5 SCN", {light_orange, 1}},
        {"/Duo CS 0 1 SCN", {{255, 0, 255}, 2}},
        {"/Missing CS", {black, 0}},
        // Pattern stroke spaces: SCN names the pattern; the numbers below
        // the name colour an uncoloured pattern in the space's base.
        {"/Pattern CS 1 0 0 SCN", {black, 0}},
        {"/Pattern CS /P0 SCN", {black, 0}},
        {"/CS1 CS 1 0 0 /P0 SCN", {red, 3}},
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

// A resource that is no usable colour space leaves the colour as it was and
// is reported once per run, however often it is named.
TEST(ColorOperators, UnusableColourSpaceIsReportedOnce) {
    ColorRun t;
    t.interpret("1 0 0 rg /Sep cs 0.5 sc /Sep cs /Sep CS 1 SC");
    expect_fill(t.state(), {red, 0});
    expect_stroke(t.state(), {black, 0});
    EXPECT_EQ(t.content.records(),
              std::vector<testing::RunRecord>{testing::run_warning_record(
                  "cs: /ColorSpace /Sep cannot be used: tint transform cannot be read")});
}

// Spaces written in place in the resources are read like referenced ones.
TEST(ColorOperators, DirectSpotSpaceInResources) {
    ColorRun t("/ColorSpace << /CS0 [/Separation /Green /DeviceRGB << /FunctionType 2 /C0 [1 1 1] /C1 [0 1 0] >>] "
               "/CS1 [/Indexed [/Separation /Green /DeviceRGB << /FunctionType 2 /C0 [1 1 1] /C1 [0 1 0] >>] 1 "
               "<00FF>] >>");
    t.interpret("/CS0 cs /CS1 CS 1 SC");
    expect_fill(t.state(), {green, 1});
    expect_stroke(t.state(), {green, 1});
    t.interpret("0 SC");
    expect_stroke(t.state(), {white, 1});
    EXPECT_TRUE(t.content.records().empty());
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
    expect_fill(t.state(), {black, 3, true, "P3"});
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

}  // namespace color_operators_test
}  // namespace zarn::pdf
