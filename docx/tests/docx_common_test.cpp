/*
 * Drives an XML reader by hand over literal strings to see where skipping an element leaves it,
 * and checks how elements are matched to WordprocessingML and how a custom warning is filled. The
 * skip tests first read up to the start tag of the element, because the skip begins just inside
 * it, and then judge the result by the next event or by the error text.
 */
#include "docx/src/docx_common.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace zarn::docx {
namespace docx_common_test {

using containers::XmlEndElement;
using containers::XmlStartElement;

// The name of the next start or end event, "<x" or "/x", or "eof".
std::string next_name(containers::XmlReader& reader) {
    auto event = containers::next_element(reader);
    if (!event.ok())
        return "error";
    if (const auto* start = std::get_if<XmlStartElement>(&event.value().value))
        return "<" + std::string(start->name);
    if (const auto* end = std::get_if<XmlEndElement>(&event.value().value))
        return "/" + std::string(end->name);
    return "eof";
}

TEST(DocxSkipElement, ConsumesThroughTheMatchingEndTag) {
    struct Case {
        const char* name;
        const char* xml;
        const char* after;  // the event after the skip
    };
    const Case cases[] = {
        {"nested elements of the same name", "<r><a><a><a/></a>text</a><b/></r>", "<b"},
        {"an empty element", "<r><a></a><b/></r>", "<b"},
        {"the end of the input inside the element", "<r><a><c>", "eof"},
    };
    // In the first case the skip has to pass two inner starts and their ends before the end that
    // closes the outer a; stopping at the first end of that name would make "/a" the next event
    // instead of "<b". Input that ends inside the element is no error: the skip succeeds and "eof"
    // follows.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto reader = containers::xml_reader_new(std::string_view(c.xml));
        ASSERT_TRUE(reader.ok());
        ASSERT_EQ(next_name(reader.value()), "<r");
        ASSERT_EQ(next_name(reader.value()), "<a");
        ASSERT_TRUE(docx_skip_element(reader.value()).ok());
        EXPECT_EQ(next_name(reader.value()), c.after);
    }
}

TEST(DocxSkipElement, MalformedXmlIsAnErrorWithItsContext) {
    auto reader = containers::xml_reader_new(std::string_view("<r><a><b x=></a></r>"));
    ASSERT_TRUE(reader.ok());
    ASSERT_EQ(next_name(reader.value()), "<r");
    ASSERT_EQ(next_name(reader.value()), "<a");
    // The attribute without a value lies inside the skipped element, so the skip itself has to
    // report it.
    auto skipped = docx_skip_element(reader.value());
    ASSERT_FALSE(skipped.ok());
    EXPECT_NE(skipped.error().text().find("skipping element subtree"), std::string::npos) << skipped.error().text();
}

TEST(DocxNamespace, ElementsCountByNamespaceNotPrefix) {
    const char* xml =
        "<doc xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main'"
        " xmlns:x='http://purl.oclc.org/ooxml/wordprocessingml/main' xmlns:o='urn:other'>"
        "<w:p/><x:p/><o:p/><p/></doc>";
    auto reader = containers::xml_reader_new(std::string_view(xml));
    ASSERT_TRUE(reader.ok());
    std::string seen;
    while (true) {
        auto event = containers::next_element(reader.value());
        ASSERT_TRUE(event.ok());
        if (std::holds_alternative<containers::XmlEof>(event.value().value))
            break;
        if (const auto* start = std::get_if<XmlStartElement>(&event.value().value))
            seen += is_wordml_element(*start, "p") ? "W" : "-";
    }
    // One mark for each start tag: doc is "-", w:p and x:p are "W" through the transitional and
    // strict URIs, and o:p and the bare p are "-", as no default namespace is declared.
    EXPECT_EQ(seen, "-WW--");
}

TEST(DocxWarning, IsACustomWarningOfTheGivenKind) {
    core::Warning warning = docx_warning("DocxMissingStyles", "no styles");
    EXPECT_EQ(warning.kind.code, core::WarningKindCode::Custom);
    EXPECT_EQ(warning.kind.custom_name, "DocxMissingStyles");
    EXPECT_EQ(warning.message, "no styles");
    EXPECT_EQ(warning.level, core::WarningLevel::Warning);
}

}  // namespace docx_common_test
}  // namespace zarn::docx
