/*
 * Runs parse_odf_list_styles over small inline styles parts and compares the map it returns, keyed
 * by style name, with the expected level formats. The `parse` helper wraps a body in a styles root
 * and unwraps the result, so the first two tests state only XML and expectations. The malformed
 * case calls the parser directly, because there a failure is the expected outcome.
 */
#include "odf/src/list_styles.h"

#include "odf/tests/odf_xml.h"

#include <gtest/gtest.h>

#include <string>

namespace zarn::odf {
namespace list_styles_test {

using core::ListKind;
using core::ListNumbering;
using testing::odf_bytes;
using testing::odf_styles_part;

// A failed parse is reported through EXPECT, which does not end the test, so an empty map is
// returned in place of a value that does not exist. The callers' ASSERT on the map's contents then
// stops them before at() could throw.
OdfListStyleMap parse(const std::string& body) {
    const std::string xml = odf_styles_part(body);
    auto parsed = parse_odf_list_styles(odf_bytes(xml), nullptr);
    EXPECT_TRUE(parsed.ok());
    return parsed.ok() ? std::move(parsed).value() : OdfListStyleMap{};
}

TEST(OdfListStyles, LevelsByKindFormatAndStart) {
    const OdfListStyleMap styles = parse(
        "<office:styles><text:list-style style:name=\"L\">"
        "<text:list-level-style-number text:level=\"1\" style:num-format=\"1\"/>"
        "<text:list-level-style-number text:level=\"2\" style:num-format=\"a\" text:start-value=\"3\"/>"
        "<text:list-level-style-number text:level=\"3\" style:num-format=\"I\"/>"
        "<text:list-level-style-bullet text:level=\"4\" text:bullet-char=\"-\"/>"
        "<text:list-level-style-number text:level=\"5\" style:num-format=\"\"/>"
        "<text:list-level-style-number text:level=\"6\" style:num-format=\"A\" text:start-value=\"x\"/>"
        "<text:list-level-style-number text:level=\"7\" style:num-format=\"i\"/>"
        "<text:list-level-style-number text:level=\"11\" style:num-format=\"1\"/>"
        "<text:list-level-style-number text:level=\"0\" style:num-format=\"1\"/>"
        "</text:list-style></office:styles>");
    ASSERT_EQ(styles.count("L"), 1u);
    const OdfListStyle& style = styles.at("L");
    struct Case {
        std::size_t level;  // zero-based
        core::ListLevelFormat format;
    };
    // The attribute counts levels from 1 and the array from 0, so text:level="2" with start 3 is
    // the row {1, ...}. The start value "x" at level 6 is no number, and the level is expected to
    // start at 1.
    const Case cases[] = {
        {0, {ListKind::Ordered, ListNumbering::Decimal, 1}},
        {1, {ListKind::Ordered, ListNumbering::LowerLetter, 3}},
        {2, {ListKind::Ordered, ListNumbering::UpperRoman, 1}},
        {3, {}},
        // An empty format shows no number: the level is a plain list.
        {4, {}},
        {5, {ListKind::Ordered, ListNumbering::UpperLetter, 1}},
        {6, {ListKind::Ordered, ListNumbering::LowerRoman, 1}},
        // Levels 11 and 0 do not exist; level 10 stays as it was.
        {9, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(style.levels[c.level], c.format);
    }
}

TEST(OdfListStyles, OnlyStylesBeforeTheBodyLaterNamesWin) {
    const OdfListStyleMap styles = parse(
        "<office:automatic-styles><text:list-style style:name=\"L\">"
        "<text:list-level-style-number text:level=\"1\" style:num-format=\"1\"/></text:list-style>"
        "<text:list-style style:name=\"L\"><text:list-level-style-bullet text:level=\"1\"/></text:list-style>"
        "</office:automatic-styles>"
        "<office:body><text:list-style style:name=\"Late\"/></office:body>");
    // The size shows that "Late", declared inside office:body, was not collected. Both automatic
    // styles share the name "L", and the second one's bullet decides level 1.
    ASSERT_EQ(styles.size(), 1u);
    EXPECT_EQ(styles.at("L").levels[0].kind, ListKind::Unordered);
}

TEST(OdfListStyles, MalformedXmlFails) {
    // The start tag is never closed, so the root's end tag that odf_styles_part appends lands
    // inside it and the markup is not well-formed.
    const std::string xml = odf_styles_part("<text:list-style style:name=\"L\"><text:list-level-style-number");
    EXPECT_FALSE(parse_odf_list_styles(odf_bytes(xml), nullptr).ok());
}

}  // namespace list_styles_test
}  // namespace zarn::odf
