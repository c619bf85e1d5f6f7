/*
 * Exercises read_ods_number_styles, which collects data styles and cell styles from XML parts, and
 * ods_cell_number_display, which later follows a cell style's name to the way its numbers are
 * shown. The read helper passes several parts in order into one OdsNumberStyles, because what an
 * earlier part defined takes precedence over a later one. Lookup goes from the cell style to its
 * own data style, or else up through its parents. Unresolved names, loops and overlong chains end
 * in no display rather than an error.
 */
#include "odf/src/ods_number_styles.h"

#include "core/src/limits.h"
#include "odf/src/limits.h"
#include "odf/src/odf_common.h"
#include "odf/tests/odf_xml.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::odf {
namespace ods_number_styles_test {

using core::NumberDisplay;
using core::NumberKind;

// `styles` as the automatic styles of a content.xml that binds the number
// prefix, followed by a body holding `body_styles`, which are not read.
std::string content_with_styles(std::string_view styles, std::string_view body_styles = "") {
    return "<office:document-content xmlns:office=\"" + std::string(office_ns) + "\" xmlns:style=\"" +
           std::string(style_ns) + "\" xmlns:number=\"" + std::string(number_ns) + "\"><office:automatic-styles>" +
           std::string(styles) + "</office:automatic-styles><office:body>" + std::string(body_styles) +
           "</office:body></office:document-content>";
}

// An empty `data_style` or `parent` leaves its attribute out, so the style has no such link
// instead of one to a style with an empty name.
std::string cell_style(std::string_view name, std::string_view data_style, std::string_view parent = "") {
    std::string xml = "<style:style style:name=\"" + std::string(name) + "\" style:family=\"table-cell\"";
    if (!data_style.empty())
        xml += " style:data-style-name=\"" + std::string(data_style) + "\"";
    if (!parent.empty())
        xml += " style:parent-style-name=\"" + std::string(parent) + "\"";
    return xml + "/>";
}

// Holds the styles merged from all the parts of one call, with the warnings of all of them in one
// list.
struct Read {
    OdsNumberStyles styles;
    std::vector<core::Warning> warnings;
};

// The order of `parts` matters: all are read into the same styles, and a name already defined is
// kept. A failed part is reported with EXPECT, since ASSERT can only be used in functions
// returning void, and reading then goes on with the next part.
Read read(const std::vector<std::string>& parts) {
    auto sink = std::make_shared<testing::OdfRecordingSink>();
    Read out;
    for (const std::string& part : parts) {
        auto result = read_ods_number_styles(testing::odf_bytes(part), out.styles, sink);
        EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().text());
    }
    // The warnings are taken out only after the last part, as the sink is shared by all of them.
    out.warnings = std::move(sink->warnings);
    return out;
}

// Every name here is looked up by the tests below. P2 also carries a map to P0, a conditional
// style that must not replace its own two decimals.
constexpr std::string_view data_styles =
    "<number:percentage-style style:name=\"P2\"><number:number number:decimal-places=\"2\"/>"
    "<number:text>%</number:text><style:map style:apply-style-name=\"P0\"/></number:percentage-style>"
    "<number:percentage-style style:name=\"P0\"><number:number number:decimal-places=\"0\"/></number:percentage-style>"
    "<number:percentage-style style:name=\"Pnone\"><number:text>%</number:text></number:percentage-style>"
    "<number:percentage-style style:name=\"Pbad\"><number:number number:decimal-places=\"-1\"/></number:percentage-style>"
    "<number:percentage-style style:name=\"Pmany\"><number:number number:decimal-places=\"99999\"/>"
    "</number:percentage-style>"
    "<number:time-style style:name=\"T\"><number:hours/><number:text>:</number:text><number:minutes/></number:time-style>"
    "<number:time-style style:name=\"E\" number:truncate-on-overflow=\"false\"><number:hours/></number:time-style>"
    "<number:time-style style:name=\"Etrue\" number:truncate-on-overflow=\"true\"><number:hours/></number:time-style>"
    "<number:date-style style:name=\"D\"><number:year/></number:date-style>"
    "<number:number-style style:name=\"N\"><number:number number:decimal-places=\"2\"/></number:number-style>"
    "<number:currency-style style:name=\"C\"><number:currency-symbol>€</number:currency-symbol></number:currency-style>"
    "<number:boolean-style style:name=\"B\"><number:boolean/></number:boolean-style>"
    "<number:text-style style:name=\"X\"><number:text-content/></number:text-style>"
    "<number:unknown-style style:name=\"U\"/>";

TEST(OdsNumberStyles, DataStylesByKind) {
    const Read read_back = read({content_with_styles(data_styles)});
    EXPECT_TRUE(read_back.warnings.empty());
    const auto& styles = read_back.styles.data_styles;
    struct Case {
        const char* name;
        std::optional<NumberDisplay> display;
    };
    // A decimal count that is absent or negative leaves the count unset, while 99999 is cut to the
    // maximum. A time style shows the time of day unless truncate-on-overflow is "false", which
    // makes it elapsed time. The plain number, currency, boolean and text styles are stored with a
    // default display; the unknown element is not stored at all, which is a different result.
    const Case cases[] = {
        {"P2", NumberDisplay{NumberKind::Percent, 2}},
        {"P0", NumberDisplay{NumberKind::Percent, 0}},
        {"Pnone", NumberDisplay{NumberKind::Percent, std::nullopt}},
        {"Pbad", NumberDisplay{NumberKind::Percent, std::nullopt}},
        {"Pmany", NumberDisplay{NumberKind::Percent, core::limits::max_number_format_decimals}},
        {"T", NumberDisplay{NumberKind::TimeOfDay, std::nullopt}},
        {"E", NumberDisplay{NumberKind::Elapsed, std::nullopt}},
        {"Etrue", NumberDisplay{NumberKind::TimeOfDay, std::nullopt}},
        {"D", NumberDisplay{NumberKind::Date, std::nullopt}},
        {"N", NumberDisplay{}},
        {"C", NumberDisplay{}},
        {"B", NumberDisplay{}},
        {"X", NumberDisplay{}},
        {"U", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto found = styles.find(c.name);
        // No expected display means the name must be missing from the map, so there is no entry to
        // compare and the loop moves on.
        if (!c.display) {
            EXPECT_EQ(found, styles.end());
            continue;
        }
        ASSERT_NE(found, styles.end());
        EXPECT_EQ(found->second, *c.display);
    }
}

TEST(OdsNumberStyles, CellStylesResolveThroughTheirParents) {
    // The set covers each way a lookup can end. "child" has no data style and takes its parent's,
    // "own" has one and ignores its parent, "orphan" names a parent that does not exist, and
    // loop_a and loop_b name each other, so the walk has to stop by itself. "para" has a valid
    // data style but belongs to the paragraph family, so it is no cell style.
    const std::string styles = std::string(data_styles) + cell_style("pct", "P2") + cell_style("child", "", "pct") +
                               cell_style("own", "T", "pct") + cell_style("orphan", "", "missing") +
                               cell_style("plain", "") + cell_style("unknown_data", "nowhere") +
                               cell_style("loop_a", "", "loop_b") + cell_style("loop_b", "", "loop_a") +
                               "<style:style style:name=\"para\" style:family=\"paragraph\" "
                               "style:data-style-name=\"P2\"/>";
    // A chain of nine parents above the named style still resolves; ten do not.
    std::string chain = cell_style("c0", "P0");
    // Each style names the one before it, and only c0 has a data style. From c9 the walk passes
    // nine parents, c8 down to c0, and finds P0; from c10 it would need a tenth and gives nothing.
    for (int i = 1; i <= 10; ++i)
        chain += cell_style("c" + std::to_string(i), "", "c" + std::to_string(i - 1));
    const Read read_back = read({content_with_styles(styles + chain)});
    struct Case {
        const char* name;
        std::optional<NumberDisplay> display;
    };
    const Case cases[] = {
        {"pct", NumberDisplay{NumberKind::Percent, 2}},
        {"child", NumberDisplay{NumberKind::Percent, 2}},
        {"own", NumberDisplay{NumberKind::TimeOfDay, std::nullopt}},
        {"orphan", std::nullopt},
        {"plain", std::nullopt},
        {"unknown_data", std::nullopt},
        {"loop_a", std::nullopt},
        {"para", std::nullopt},
        {"absent", std::nullopt},
        {"c9", NumberDisplay{NumberKind::Percent, 0}},
        {"c10", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ods_cell_number_display(read_back.styles, c.name), c.display) << c.name;
}

TEST(OdsNumberStyles, FirstPartWinsAndBodyIsNotRead) {
    // The cell style "a" is written before the data style "P" it names. That works because names
    // are resolved at lookup, after all the parts have been read.
    const std::string content = content_with_styles(
        cell_style("a", "P") + "<number:percentage-style style:name=\"P\"><number:number number:decimal-places=\"1\"/>"
                               "</number:percentage-style>",
        cell_style("late", "P"));
    // This part defines "a" and "P" again and adds "b" and "Q". The two repeated names must lose
    // to the first part, while the new ones must be added.
    const std::string common = testing::odf_styles_part(
        "<office:styles xmlns:number=\"" + std::string(number_ns) + "\">" + cell_style("a", "Q") +
        cell_style("b", "Q") +
        "<number:percentage-style style:name=\"P\"><number:number number:decimal-places=\"3\"/>"
        "</number:percentage-style><number:time-style style:name=\"Q\" number:truncate-on-overflow=\"false\"/>"
        "</office:styles>");
    const Read read_back = read({content, common});
    // One value checks both names: if the later "a" won, the display would be elapsed time through
    // Q, and if the later "P" won, it would have three decimals instead of one.
    EXPECT_EQ(ods_cell_number_display(read_back.styles, "a"), (NumberDisplay{NumberKind::Percent, 1}));
    EXPECT_EQ(ods_cell_number_display(read_back.styles, "b"), (NumberDisplay{NumberKind::Elapsed, std::nullopt}));
    // The map itself is checked here, since a lookup would also give nothing for a style that was
    // stored without a usable data style.
    EXPECT_FALSE(read_back.styles.cell_styles.contains("late"));
}

TEST(OdsNumberStyles, StylesPastTheLimitAreLeftOutWithOneWarning) {
    std::string styles;
    // The loop runs to the limit inclusive, which makes one cell style too many. The data style
    // added after it is left out as well, so cell styles and data styles count toward the same
    // limit.
    for (std::uint64_t i = 0; i <= limits::max_styles_per_part; ++i)
        styles += cell_style("s" + std::to_string(i), "P");
    styles += "<number:percentage-style style:name=\"P\"/>";
    const Read read_back = read({content_with_styles(styles)});
    EXPECT_EQ(read_back.styles.cell_styles.size(), limits::max_styles_per_part);
    EXPECT_TRUE(read_back.styles.data_styles.empty());
    ASSERT_EQ(read_back.warnings.size(), 1u);
    EXPECT_EQ(read_back.warnings[0].message, "style definition limit (50000) exceeded, truncating");
}

TEST(OdsNumberStyles, UnreadableXmlIsAnError) {
    OdsNumberStyles styles;
    // The lone "<" is followed by the closing tag of the automatic styles, and "<<" is not
    // well-formed. The good cell style stands before it, so that something has been read when the
    // fault is met.
    const std::string xml = content_with_styles(cell_style("kept", "P") + "<number:percentage-style><");
    auto result = read_ods_number_styles(testing::odf_bytes(xml), styles, nullptr);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().context(), std::vector<std::string>{"reading number styles"});
    // What was read before the fault stays.
    EXPECT_TRUE(styles.cell_styles.contains("kept"));
}

}  // namespace ods_number_styles_test
}  // namespace zarn::odf
