/*
 * Checks how the styles of an ODF styles part are read into a map from name to OdfStyle, and how
 * the resolvers then combine a style with its ancestors. Parser tests build XML text, run
 * parse_odf_styles and compare the resulting styles. Resolver tests mainly fill the map by hand,
 * linking styles by parent name, and ask for one name. An unset optional is a result of its own
 * throughout: it means that nothing was said, so a parent may still decide, whereas false or 0 is
 * an answer that ends the search for that field.
 */
#include "odf/src/styles.h"

#include "core/src/diagnostics.h"
#include "core/src/format.h"
#include "odf/tests/odf_xml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::odf {

// Readable failures: each set field by name. Static, so that other test files
// may print the records their own way.
template <class T>
static void print_field(std::ostream* out, std::string_view name, const std::optional<T>& value) {
    // Tests whether the optional is set, not its value, so false and 0 are still printed and only
    // unset fields are left out.
    if (value)
        *out << name << "=" << ::testing::PrintToString(*value) << " ";
}

// Preferred over the template for colours, because a non-template function wins an equal match.
// The channels are widened to int since a byte would stream as a character.
static void print_field(std::ostream* out, std::string_view name, const std::optional<core::Color>& color) {
    if (color)
        *out << name << "=rgb(" << int(color->r) << "," << int(color->g) << "," << int(color->b) << ") ";
}

// GoogleTest finds PrintTo by argument-dependent lookup, which is why it stands in this namespace
// and not in styles_test below. Without it a failed comparison of styles would not show the fields
// by name.
static void PrintTo(const OdfStyle& style, std::ostream* out) {
    *out << "{ ";
    print_field(out, "parent", style.parent);
    print_field(out, "font_size", style.font_size);
    print_field(out, "font_name", style.font_name);
    print_field(out, "color", style.color);
    print_field(out, "background_color", style.background_color);
    print_field(out, "bold", style.bold);
    print_field(out, "italic", style.italic);
    print_field(out, "underline", style.underline);
    print_field(out, "strikethrough", style.strikethrough);
    print_field(out, "margin_top", style.margin_top);
    print_field(out, "margin_bottom", style.margin_bottom);
    print_field(out, "margin_left", style.margin_left);
    print_field(out, "margin_right", style.margin_right);
    print_field(out, "text_align", style.text_align);
    // Written out here rather than through print_field so that the level can be widened to int; a
    // byte-sized level would stream as a character.
    if (style.outline_level)
        *out << "outline_level=" << int(*style.outline_level) << " ";
    *out << "}";
}

namespace styles_test {

using testing::odf_bytes;
using testing::odf_styles_part;

// Spelled-out infinities count as numbers to both the length and the font-size reader, so the
// tables of both need this value.
constexpr double infinity = std::numeric_limits<double>::infinity();

// Wraps the fragment in a styles part and parses it, for inputs that must succeed. A failure is
// recorded against the running test and an empty map returned. The check is an EXPECT because a
// fatal ASSERT can't be used in a function that returns a value; the error is read only when there
// is one.
OdfStyleMap parse_styles_body(std::string_view body) {
    const std::string xml = odf_styles_part(body);
    auto parsed = parse_odf_styles(odf_bytes(xml), std::make_shared<core::DiagnosticsCollector>());
    EXPECT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.error().text());
    return parsed.ok() ? std::move(parsed).value() : OdfStyleMap{};
}

// The one style "S" of a part whose style S holds `content`.
OdfStyle style_with_content(std::string_view content) {
    // The style has a fixed name and family, so a row of a table need only supply the child
    // elements it is about.
    const OdfStyleMap styles =
        parse_styles_body(core::format("<style:style style:name=\"S\" style:family=\"text\">{}</style:style>", content));
    // Also catches a failed parse, whose empty map has size 0. That matters for rows that expect
    // an empty style: the fallback below would equal their expected value, and only these recorded
    // failures tell the two apart.
    EXPECT_EQ(styles.size(), 1u);
    auto found = styles.find("S");
    return found == styles.end() ? OdfStyle{} : found->second;
}

// A map from (name, style) pairs, written directly so that the resolvers are
// tested apart from the parser.
OdfStyleMap style_map(std::vector<std::pair<std::string, OdfStyle>> entries) {
    // The pairs are taken by value, so each style can be moved out of them. If a name comes twice
    // the later pair wins, as it does for styles read by the parser below its limit.
    OdfStyleMap styles;
    for (auto& [name, style] : entries)
        styles.insert_or_assign(name, std::move(style));
    return styles;
}

// A style that sets nothing but its parent. Tests add just the fields that should override an
// ancestor, and all the rest stay open to inheritance.
OdfStyle child_of(std::string parent) {
    OdfStyle style;
    style.parent = std::move(parent);
    return style;
}

// A length is an optional sign, a number and one of the units pt, cm, mm or in, converted to
// points: 0.5in is 0.5 * 72 = 36. Blanks are dropped around the whole text but not inside it, and
// a number without a unit is refused.
TEST(ParseOdfLength, UnitsSpellingsAndRejects) {
    struct Case {
        std::string_view text;
        // Empty where the text must be refused, which is not the same as a length of 0.
        std::optional<double> points;
    };
    const Case cases[] = {
        {"12pt", 12.0},
        {"1cm", 28.3465},
        {"0.5in", 36.0},
        {"10mm", 28.3465},
        {"  2pt\n", 2.0},   // trimmed at both ends
        {"-1cm", -28.3465},  // negative lengths are lengths
        {"+3pt", 3.0},
        {"1e1pt", 10.0},
        {".5in", 36.0},
        {"INFpt", infinity},
        {"-Infinitycm", -infinity},
        {"12 pt", std::nullopt},  // the number must touch its unit
        {"12px", std::nullopt},
        {"50%", std::nullopt},
        {"14", std::nullopt},
        {"12PT", std::nullopt},  // units are case-sensitive
        {"pt", std::nullopt},
        {"p", std::nullopt},
        {"", std::nullopt},
        {"+-3pt", std::nullopt},
        {"--3pt", std::nullopt},
        {"0x10pt", std::nullopt},
        {"1e pt", std::nullopt},
        {"twelvept", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The comparison is exact, with no tolerance: 1cm and 10mm must both give the very double
        // written as 28.3465. A change to the conversion factors or to the order of the arithmetic
        // can fail here by one last bit.
        EXPECT_EQ(parse_odf_length(c.text), c.points);
    }
    // Kept out of the table because NaN is unequal to itself, so an expected NaN could never
    // match. The ASSERT comes first since the next check dereferences the result.
    const auto nan = parse_odf_length("nanmm");
    ASSERT_TRUE(nan.has_value());
    EXPECT_TRUE(std::isnan(*nan));
}

// Font sizes follow other rules than lengths. A bare 14 is accepted here while parse_odf_length
// refuses it, and -3pt is refused here though it is a valid length. Infinity passes the test for 0
// or more, but NaN fails it.
TEST(ParseOdfStyles, FontSizes) {
    struct Case {
        std::string_view value;
        std::optional<double> size;
    };
    const Case cases[] = {
        {"12pt", 12.0},
        {" 9.5pt ", 9.5},
        {"1cm", 28.3465},
        {"0.5in", 36.0},
        {"10mm", 10 * 2.83465},
        {"14", 14.0},  // a bare number counts as points
        {"0pt", 0.0},
        {"inf", infinity},
        {"120%", std::nullopt},
        {"-3pt", std::nullopt},  // negative sizes are dropped
        {"-2", std::nullopt},
        {"NaN", std::nullopt},  // not a size of 0 or more
        {"12px", std::nullopt},
        {"12 pt", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const OdfStyle style =
            style_with_content(core::format("<style:text-properties fo:font-size=\"{}\"/>", c.value));
        // Only the size is compared; a refused value must leave it unset, so that a size from a
        // parent style can still apply.
        EXPECT_EQ(style.font_size, c.size);
    }
}

// Each row compares the whole style, so an attribute that also touched another field would fail.
// Flags have three states: an attribute that is present but holds some other keyword gives false,
// as weight 700 does for bold, while an absent attribute leaves the flag unset.
TEST(ParseOdfStyles, TextProperties) {
    struct Case {
        std::string_view name;
        std::string_view content;
        OdfStyle expected;
    };
    // Builds an expected style inside the table: the setter names the fields that should be set,
    // and all others stay unset and are compared as such.
    auto style = [](auto set) {
        OdfStyle result;
        set(result);
        return result;
    };
    const Case cases[] = {
        {"bold keyword", "<style:text-properties fo:font-weight=\"bold\"/>", style([](OdfStyle& s) { s.bold = true; })},
        {"numeric weight is not bold", "<style:text-properties fo:font-weight=\"700\"/>",
         style([](OdfStyle& s) { s.bold = false; })},
        {"weight compared case-sensitively", "<style:text-properties fo:font-weight=\"Bold\"/>",
         style([](OdfStyle& s) { s.bold = false; })},
        {"italic", "<style:text-properties fo:font-style=\"italic\"/>", style([](OdfStyle& s) { s.italic = true; })},
        {"oblique is not italic", "<style:text-properties fo:font-style=\"oblique\"/>",
         style([](OdfStyle& s) { s.italic = false; })},
        {"display none hides", "<style:text-properties text:display=\"none\"/>",
         style([](OdfStyle& s) { s.hidden = true; })},
        {"display true shows", "<style:text-properties text:display=\"true\"/>",
         style([](OdfStyle& s) { s.hidden = false; })},
        {"underline and strike", "<style:text-properties style:text-underline-style=\"solid\" "
                                 "style:text-line-through-style=\"none\"/>",
         style([](OdfStyle& s) {
             // Both attributes are present, so both flags are set: solid turns its flag on and
             // none turns its flag off, rather than leaving it unset.
             s.underline = true;
             s.strikethrough = false;
         })},
        {"only exact none clears", "<style:text-properties style:text-underline-style=\"None\" "
                                   "style:text-line-through-style=\"\"/>",
         style([](OdfStyle& s) {
             // Neither None with a capital nor the empty text equals none, so both lines count as
             // drawn.
             s.underline = true;
             s.strikethrough = true;
         })},
        {"colours", "<style:text-properties fo:color=\" #FF8000 \" fo:background-color=\"#00ff00\"/>",
         style([](OdfStyle& s) {
             // Each pair of hex digits is one channel: FF is 255, 80 is 128 and 00 is 0. The
             // blanks around the first value are trimmed, and the digits may be in either case.
             s.color = core::Color{255, 128, 0};
             s.background_color = core::Color{0, 255, 0};
         })},
        {"unreadable colours", "<style:text-properties fo:color=\"red\" fo:background-color=\"transparent\"/>",
         OdfStyle{}},
        {"single-quoted family", "<style:text-properties fo:font-family=\"'Liberation Serif'\"/>",
         style([](OdfStyle& s) { s.font_name = "Liberation Serif"; })},
        {"double-quoted family, trimmed first", "<style:text-properties fo:font-family=\" &quot;DejaVu Sans&quot; \"/>",
         style([](OdfStyle& s) { s.font_name = "DejaVu Sans"; })},
        {"unmatched quotes stay", "<style:text-properties fo:font-family=\"'Mixed&quot;\"/>",
         style([](OdfStyle& s) { s.font_name = "'Mixed\""; })},
        {"a lone quote stays", "<style:text-properties fo:font-family=\"'\"/>",
         style([](OdfStyle& s) { s.font_name = "'"; })},
        {"blank family ignored", "<style:text-properties fo:font-family=\"  \"/>", OdfStyle{}},
        {"font name after family wins", "<style:text-properties fo:font-family=\"Arial\" style:font-name=\" Carlito \"/>",
         style([](OdfStyle& s) { s.font_name = "Carlito"; })},
        {"font name before family wins", "<style:text-properties style:font-name=\"Carlito\" fo:font-family=\"Arial\"/>",
         style([](OdfStyle& s) { s.font_name = "Carlito"; })},
        {"font name of an earlier element wins", "<style:text-properties style:font-name=\"Carlito\"/>"
                                                 "<style:text-properties fo:font-family=\"Arial\"/>",
         style([](OdfStyle& s) { s.font_name = "Carlito"; })},
        {"blank font name keeps the family", "<style:text-properties fo:font-family=\"Arial\" style:font-name=\" \"/>",
         style([](OdfStyle& s) { s.font_name = "Arial"; })},
        {"later properties element replaces", "<style:text-properties fo:font-weight=\"bold\" fo:color=\"#000000\"/>"
                                              "<style:text-properties fo:font-weight=\"normal\" fo:color=\"x\"/>",
         style([](OdfStyle& s) { s.bold = false; })},
        {"attributes of the wrong namespace", "<style:text-properties style:font-weight=\"bold\" fo:font-name=\"X\" "
                                              "text:font-style=\"italic\"/>",
         OdfStyle{}},
        {"text attributes on paragraph properties", "<style:paragraph-properties fo:font-weight=\"bold\"/>", OdfStyle{}},
        {"properties nested deeper still count",
         "<style:unknown><style:text-properties fo:font-style=\"italic\"/></style:unknown>",
         style([](OdfStyle& s) { s.italic = true; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Where a row holds two properties elements they feed the same style in document order. In
        // the replacing row the second element turns bold to false and its unreadable colour
        // clears the black set by the first.
        EXPECT_EQ(style_with_content(c.content), c.expected);
    }
}

// Margins and alignment treat a bad later value differently: an unreadable margin unsets the one
// before it, while a blank alignment leaves the earlier one standing.
TEST(ParseOdfStyles, ParagraphProperties) {
    struct Case {
        std::string_view name;
        std::string_view content;
        // The rows fill this by position, and the four margins share a type, so values in the
        // wrong order would still compile.
        OdfParagraphProps expected;  // margins left, right, top, bottom; alignment
    };
    const Case cases[] = {
        {"margins in each unit", "<style:paragraph-properties fo:margin-top=\"0.5in\" fo:margin-bottom=\"12pt\" "
                                 "fo:margin-left=\"-1cm\" fo:margin-right=\"10mm\"/>",
         {-28.3465, 28.3465, 36.0, 12.0, std::nullopt}},
        {"alignment trimmed, not translated", "<style:paragraph-properties fo:text-align=\" start \"/>",
         {std::nullopt, std::nullopt, std::nullopt, std::nullopt, "start"}},
        {"blank alignment keeps the earlier one", "<style:paragraph-properties fo:text-align=\"center\"/>"
                                                  "<style:paragraph-properties fo:text-align=\" \"/>",
         {std::nullopt, std::nullopt, std::nullopt, std::nullopt, "center"}},
        {"an unreadable margin clears the earlier one", "<style:paragraph-properties fo:margin-top=\"6pt\"/>"
                                                        "<style:paragraph-properties fo:margin-top=\"6px\"/>",
         {}},
        {"paragraph attributes on text properties", "<style:text-properties fo:margin-top=\"6pt\"/>", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OdfStyle style = style_with_content(c.content);
        // Gathers the paragraph fields of the parsed style in the member order that the table
        // uses; text fields are not looked at in this test.
        const OdfParagraphProps props{style.margin_left, style.margin_right, style.margin_top, style.margin_bottom,
                                      style.text_align};
        EXPECT_EQ(props, c.expected);
    }
}

// Styles are found at any depth, even below an element of another namespace, but a default-style
// is not recorded, and text properties outside a style are dropped. Attributes of the style
// element itself match by local name alone, as s2:name and the unprefixed parent-style-name show,
// unlike the namespaced attributes of the properties elements.
TEST(ParseOdfStyles, FindsStylesAnywhereAndReadsTheirAttributes) {
    const OdfStyleMap styles = parse_styles_body(
        "<style:default-style style:family=\"paragraph\"><style:text-properties fo:font-weight=\"bold\"/>"
        "</style:default-style>"
        "<style:text-properties fo:font-style=\"italic\"/>"
        "<office:styles><style:style style:name=\"Heading\" style:default-outline-level=\"+2\">"
        "<style:text-properties fo:font-weight=\"bold\"/></style:style></office:styles>"
        "<office:automatic-styles><unknown xmlns=\"urn:x\"><style:style style:name=\"P1\" "
        "style:parent-style-name=\" Heading \" style:default-outline-level=\"256\"/></unknown>"
        "</office:automatic-styles>"
        "<style:style xmlns:s2=\"urn:other\" s2:name=\"Bare\" parent-style-name=\"P1\" "
        "default-outline-level=\"x\"/>"
        "<style:style/>");
    // The level +2 reads as 2. The other two written levels leave the field unset: 256 is one more
    // than a byte can hold, and x is no number.
    OdfStyle heading;
    heading.outline_level = 2;
    heading.bold = true;
    OdfStyle p1;
    p1.parent = " Heading ";  // as written
    OdfStyle bare;
    bare.parent = "P1";
    // Comparing the whole map also proves that nothing else was stored. The style without any
    // attribute is kept under the empty name.
    const OdfStyleMap expected = style_map({{"Heading", heading}, {"P1", p1}, {"Bare", bare}, {"", OdfStyle{}}});
    EXPECT_EQ(styles, expected);
}

// Names share one map across families, so the text style X takes the place of the paragraph style
// X.
TEST(ParseOdfStyles, LaterStyleOfTheSameNameReplacesWhateverItsFamily) {
    const OdfStyleMap styles = parse_styles_body(
        "<style:style style:name=\"X\" style:family=\"paragraph\"><style:paragraph-properties fo:text-align=\"end\"/>"
        "<style:text-properties fo:font-weight=\"bold\"/></style:style>"
        "<style:style style:name=\"X\" style:family=\"text\"><style:text-properties fo:font-style=\"italic\"/>"
        "</style:style>");
    // Only italic is expected: the earlier style is replaced whole and not merged, so its
    // alignment and bold must be gone.
    OdfStyle later;
    later.italic = true;
    EXPECT_EQ(styles, style_map({{"X", later}}));
}

// The map holds at most 50000 styles and parsing goes on past that without an error. Each refused
// style warns, but the collector folds equal warnings into one with a count: 50005 distinct names
// leave 5 over, hence one warning repeated 5 times.
TEST(ParseOdfStyles, StyleLimitWarnsForEachStylePastIt) {
    struct Case {
        // Names run from S0 to S(distinct - 1), so S50000 is the first that cannot be stored.
        std::uint64_t distinct;
        std::string_view tail;  // written after the distinct styles
        std::string_view message;
    };
    const Case cases[] = {
        {50'001, "", "style definition limit (50000) exceeded, truncating"},
        {50'005, "", "style definition limit (50000) exceeded, truncating (repeated 5 times)"},
        // A full map refuses a redefinition of a name it holds.
        {50'000, "<style:style style:name=\"S0\"><style:text-properties fo:font-weight=\"bold\"/></style:style>",
         "style definition limit (50000) exceeded, truncating"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distinct);
        std::string body;
        for (std::uint64_t i = 0; i < c.distinct; ++i)
            body.append(core::format("<style:style style:name=\"S{}\"/>", i));
        body.append(c.tail);
        const std::string xml = odf_styles_part(body);
        auto sink = std::make_shared<core::DiagnosticsCollector>();
        auto parsed = parse_odf_styles(odf_bytes(xml), sink);
        ASSERT_TRUE(parsed.ok());
        EXPECT_EQ(parsed.value().size(), 50'000u);
        // In the last row the tail writes S0 again in bold. An S0 that is still empty shows that
        // the first definition was kept.
        EXPECT_EQ(parsed.value().at("S0"), OdfStyle{});
        EXPECT_EQ(parsed.value().count("S50000"), 0u);
        const auto warnings = sink->take_warnings();
        // Fatal, because the checks below index the first warning.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(core::warning_kind_name(warnings[0].kind), "OdfMaxStyles");
        EXPECT_EQ(warnings[0].message, c.message);
    }
}

// Malformed XML fails the whole parse, and the error names the loop that was reading at the time.
// The unquoted attribute value in b=c is the fault used; where it stands decides which loop meets
// it.
TEST(ParseOdfStyles, XmlFailuresCarryTheContextOfTheirWalk) {
    std::string full_then_broken;
    for (int i = 0; i < 50'000; ++i)
        full_then_broken.append(core::format("<style:style style:name=\"S{}\"/>", i));
    // The map is already full when the last style begins, so its content is skipped and not
    // parsed. The fault inside it must still be reported, now with the context of the skipping
    // loop.
    full_then_broken = odf_styles_part(full_then_broken + "<style:style><a b=c/></style:style>");
    struct Case {
        std::string_view name;
        std::string xml;
        std::string_view context;
    };
    const Case cases[] = {
        {"invalid UTF-8", odf_styles_part("<style:style style:name=\"\xff\"/>"), "initializing XML parser for styles"},
        {"outside a style", odf_styles_part("<style:style style:name=\"A\"/><a b=c/>"), "parsing styles"},
        {"inside a style", odf_styles_part("<style:style style:name=\"A\"><a b=c/></style:style>"),
         "parsing style:style"},
        {"inside a style past the limit", full_then_broken, "skipping element"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = parse_odf_styles(odf_bytes(c.xml), std::make_shared<core::DiagnosticsCollector>());
        ASSERT_FALSE(parsed.ok());
        // Compares the whole list, so exactly one context entry is allowed; an outer loop that
        // added its own as well would fail here.
        EXPECT_EQ(parsed.error().context(), std::vector<std::string>{std::string(c.context)});
    }
}

// Missing end tags are not an error: a style still open when the input ends is stored with what
// was read so far. The prefixes s and f show that elements and properties are matched by namespace
// and not by the usual prefix.
TEST(ParseOdfStyles, EndOfInputInsideAStyleKeepsIt) {
    // A part cut off inside its first style, under prefixes of its own.
    const std::string xml = core::format("<s:style xmlns:s=\"{}\" xmlns:f=\"{}\" s:name=\"Cut\">"
                                         "<s:text-properties f:font-style=\"italic\"/>",
                                         style_ns, fo_ns);
    // Passes no collector, so this also shows that a parse which succeeds in this way can do
    // without one.
    auto parsed = parse_odf_styles(odf_bytes(xml), nullptr);
    ASSERT_TRUE(parsed.ok());
    OdfStyle cut;
    cut.italic = true;
    EXPECT_EQ(parsed.value(), style_map({{"Cut", cut}}));
}

// The walk goes from the named style towards the root, and each property takes the first set value
// it meets. For Leaf, bold is false from Leaf itself, underline is false from Middle, and italic
// comes from Root.
TEST(OdfResolveStyle, PropertiesInheritIndependentlyFromTheNearestStyle) {
    OdfStyle root;
    root.bold = true;
    root.italic = true;
    root.underline = true;
    OdfStyle middle = child_of("Root");
    middle.underline = false;
    OdfStyle leaf = child_of("Middle");
    leaf.bold = false;  // normal weight under a bold parent stays normal
    const OdfStyleMap styles = style_map({{"Root", root}, {"Middle", middle}, {"Leaf", leaf}});

    struct Case {
        std::string_view name;
        OdfEmphasis expected;  // bold, italic, underline, strikethrough
    };
    // No style in the chain sets strikethrough, so it stays unset in every row. An unknown name
    // gives the same empty result as a chain that sets nothing.
    const Case cases[] = {
        {"Leaf", {false, true, false, std::nullopt}},
        {"Middle", {true, true, false, std::nullopt}},
        {"Root", {true, true, true, std::nullopt}},
        {"Missing", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(odf_resolve_style(styles, c.name), c.expected);
    }
    EXPECT_EQ(odf_resolve_style(OdfStyleMap{}, "Leaf"), OdfEmphasis{});
}

// The limit counts the starting style too, so a root can be at most nine parent steps away.
TEST(OdfResolveStyle, ChainStopsAfterTenStyles) {
    // Chain S0 <- S1 <- ... where only the root S0 is bold: the root is found
    // from S9 (the tenth style on the walk) but not from S10 or S11.
    std::vector<std::pair<std::string, OdfStyle>> entries;
    OdfStyle root;
    root.bold = true;
    entries.emplace_back("S0", root);
    // Adds S1 to S11, each naming the one before it as parent and setting nothing itself, so any
    // bold found must have come from S0.
    for (int i = 1; i < 12; ++i)
        entries.emplace_back(core::format("S{}", i), child_of(core::format("S{}", i - 1)));
    const OdfStyleMap styles = style_map(std::move(entries));
    struct Case {
        std::string_view name;
        std::optional<bool> bold;
    };
    const Case cases[] = {{"S0", true}, {"S9", true}, {"S10", std::nullopt}, {"S11", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(odf_resolve_style(styles, c.name).bold, c.bold);
        // The text-property resolver is held to the same limit as the emphasis one, so that both
        // agree on how far a style inherits.
        EXPECT_EQ(odf_resolve_text_props(styles, c.name).bold, c.bold);
    }
}

// Parent links come from the document and may form a loop. Fields met on the way must still be
// returned, and a field that no style in the loop sets ends as unset instead of keeping the walk
// going.
TEST(OdfResolveStyle, CyclesEndAtTheVisitLimit) {
    OdfStyle self = child_of("Self");
    self.italic = true;
    OdfStyle a = child_of("B");
    a.bold = true;
    OdfStyle b = child_of("A");
    b.underline = true;
    // Its parent is not in the map, which ends the walk there; what the style sets itself still
    // counts.
    OdfStyle dangling = child_of("Nowhere");
    dangling.strikethrough = true;
    const OdfStyleMap styles = style_map({{"Self", self}, {"A", a}, {"B", b}, {"Dangling", dangling}});
    EXPECT_EQ(odf_resolve_style(styles, "Self"), (OdfEmphasis{std::nullopt, true, std::nullopt, std::nullopt}));
    // A gives bold, and its parent B gives underline; B leads back to A, which adds nothing new.
    EXPECT_EQ(odf_resolve_style(styles, "A"), (OdfEmphasis{true, std::nullopt, true, std::nullopt}));
    // Neither style of the loop has a level, so this walk ends only by the limit and gives 0, the
    // result for no level.
    EXPECT_EQ(odf_resolve_outline_level(styles, "B"), 0);
    EXPECT_EQ(odf_resolve_paragraph_props(styles, "A"), OdfParagraphProps{});
    EXPECT_EQ(odf_resolve_style(styles, "Dangling"), (OdfEmphasis{std::nullopt, std::nullopt, std::nullopt, true}));
}

// One result may mix three styles: for Span, colour, bold and underline are its own, size 14,
// background and italic come from Emphasis, and the font name comes from Base.
TEST(OdfResolveTextProps, FillsEachFieldFromTheNearestStyleThatSetsIt) {
    OdfStyle base;
    base.font_name = "Liberation Serif";
    base.font_size = 12.0;
    base.color = core::Color{0, 0, 0};
    // An explicit false two levels up must arrive as false, not as unset.
    base.strikethrough = false;
    OdfStyle emphasis = child_of("Base");
    emphasis.font_size = 14.0;
    emphasis.background_color = core::Color{255, 255, 0};
    emphasis.italic = true;
    OdfStyle span = child_of("Emphasis");
    span.color = core::Color{255, 0, 0};
    span.bold = true;
    span.underline = true;
    const OdfStyleMap styles = style_map({{"Base", base}, {"Emphasis", emphasis}, {"Span", span}});
    const OdfTextProps expected{.font_size = 14.0,
                                .font_name = "Liberation Serif",
                                .color = core::Color{255, 0, 0},
                                .background_color = core::Color{255, 255, 0},
                                .bold = true,
                                .italic = true,
                                .underline = true,
                                .strikethrough = false};
    EXPECT_EQ(odf_resolve_text_props(styles, "Span"), expected);
    EXPECT_EQ(odf_resolve_text_props(styles, "Missing"), OdfTextProps{});
}

// Zero margins are real values here. Tight sets its bottom margin to 0, which must hide the 6 of
// Body, while the top margin of 0 is inherited from Body through Quote.
TEST(OdfResolveParagraphProps, FillsEachFieldFromTheNearestStyleThatSetsIt) {
    OdfStyle body;
    body.margin_top = 0.0;
    body.margin_bottom = 6.0;
    body.margin_left = 0.0;
    body.text_align = "start";
    OdfStyle quote = child_of("Body");
    quote.margin_left = 28.3465;
    quote.margin_right = 28.3465;
    quote.text_align = "justify";
    OdfStyle tight = child_of("Quote");
    tight.margin_bottom = 0.0;
    const OdfStyleMap styles = style_map({{"Body", body}, {"Quote", quote}, {"Tight", tight}});
    const OdfParagraphProps expected{.margin_left = 28.3465,
                                     .margin_right = 28.3465,
                                     .margin_top = 0.0,
                                     .margin_bottom = 0.0,
                                     .text_align = "justify"};
    EXPECT_EQ(odf_resolve_paragraph_props(styles, "Tight"), expected);
}

// A level that is set is clamped to 1..6, so 0 gives 1 and 255 gives 6. The result 0 is thereby
// free to mean that no level was found, as for -1, x, 256 and the empty text.
TEST(OdfResolveOutlineLevel, NearestLevelClampedToHeadingLevels) {
    struct Case {
        std::string_view written;  // default-outline-level of the parent style
        std::uint8_t level;
    };
    const Case cases[] = {{"0", 1}, {"1", 1}, {"3", 3}, {"6", 6}, {"9", 6}, {"255", 6},
                          {"-1", 0}, {"x", 0}, {"256", 0}, {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        // Goes through the parser because the written form matters: 255 still fits a byte and is
        // clamped later, while 256 never becomes a level. Asking for Child also shows that the
        // level is inherited.
        const OdfStyleMap styles = parse_styles_body(
            core::format("<style:style style:name=\"Heading\" style:default-outline-level=\"{}\"/>"
                         "<style:style style:name=\"Child\" style:parent-style-name=\"Heading\"/>",
                         c.written));
        EXPECT_EQ(odf_resolve_outline_level(styles, "Child"), c.level);
    }

    // The nearest style with a level decides, even when an ancestor has another.
    OdfStyle top;
    top.outline_level = 1;
    OdfStyle second = child_of("Top");
    second.outline_level = 2;
    // Leaf has no level of its own, so the walk stops at Second with 2 and never gets to the 1 of
    // Top.
    const OdfStyleMap styles = style_map({{"Top", top}, {"Second", second}, {"Leaf", child_of("Second")}});
    EXPECT_EQ(odf_resolve_outline_level(styles, "Leaf"), 2);
    EXPECT_EQ(odf_resolve_outline_level(styles, "Missing"), 0);
}

}  // namespace styles_test
}  // namespace zarn::odf
