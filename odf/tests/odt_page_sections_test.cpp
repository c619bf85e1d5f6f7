/*
 * Checks which running text is taken from the master pages of an ODT styles part. The helper read
 * wraps master-page XML into a whole part, parses it and reduces the header and footer paragraphs
 * to two strings, which the table of cases compares. A broken part is tested on its own, as read
 * expects success.
 */
#include "odf/src/odt/page_sections.h"

#include "odf/tests/odf_xml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::odf {
namespace odt_page_sections_test {

using testing::odf_bytes;
using testing::odf_styles_part;

// Puts a bar between paragraphs, so a split or an extra empty paragraph is visible: H, an empty
// one and cell would read H||cell instead of H|cell.
std::string texts(const std::vector<OdtParagraph>& paragraphs) {
    std::string out;
    for (const OdtParagraph& paragraph : paragraphs) {
        if (!out.empty())
            out += '|';
        for (const OdtRun& run : paragraph.runs)
            out += run.text;
    }
    return out;
}

struct Sections {
    std::string header;
    std::string footer;
};

Sections read(const std::string& master_styles) {
    const std::string xml = odf_styles_part("<office:master-styles>" + master_styles + "</office:master-styles>");
    const OdfStyleMap styles;
    auto parsed = parse_odt_page_sections(odf_bytes(xml), styles, nullptr);
    EXPECT_TRUE(parsed.ok());
    // EXPECT_TRUE does not leave the function, so a failed parse has to be caught before value()
    // is used. The marker text matches none of the expected strings.
    if (!parsed.ok())
        return {"(failed)", "(failed)"};
    return {texts(parsed.value().header), texts(parsed.value().footer)};
}

TEST(OdtPageSections, HeadersAndFootersOfMasterPages) {
    struct Case {
        const char* name;
        std::string master_styles;
        std::string header;
        std::string footer;
    };
    // Header and footer are collected independently of each other. A second page that repeats Same
    // adds nothing to the header but still brings its own footer, Other.
    const Case cases[] = {
        {"header and footer",
         "<style:master-page style:name=\"Standard\"><style:header><text:p>Head</text:p></style:header>"
         "<style:footer><text:p>Foot <text:span>note</text:span></text:p></style:footer></style:master-page>",
         "Head", "Foot note"},
        // Left and first pages repeat the running text with other words.
        {"left and first page variants are passed over",
         "<style:master-page><style:header><text:p>Right</text:p></style:header>"
         "<style:header-left><text:p>Left</text:p></style:header-left>"
         "<style:footer-first><text:p>First</text:p></style:footer-first></style:master-page>",
         "Right", ""},
        {"a master page repeating a header adds nothing",
         "<style:master-page><style:header><text:p>Same</text:p></style:header></style:master-page>"
         "<style:master-page><style:header><text:p>Same</text:p></style:header>"
         "<style:footer><text:p>Other</text:p></style:footer></style:master-page>",
         "Same", "Other"},
        {"headings and nested paragraphs are running text; empty ones are dropped",
         "<style:master-page><style:header><text:h text:outline-level=\"1\">H</text:h><text:p/>"
         "<table:table xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\"><table:table-row>"
         "<table:table-cell><text:p>cell</text:p></table:table-cell></table:table-row></table:table>"
         "</style:header></style:master-page>",
         "H|cell", ""},
        {"a header outside a master page is no page header",
         "<style:header><text:p>Stray</text:p></style:header>", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Sections sections = read(c.master_styles);
        EXPECT_EQ(sections.header, c.header);
        EXPECT_EQ(sections.footer, c.footer);
    }
}

// The XML stops inside a span's start tag, after some header text has been read. The parse must
// fail as a whole instead of returning the text so far.
TEST(OdtPageSections, MalformedXmlFails) {
    const std::string xml =
        odf_styles_part("<office:master-styles><style:master-page><style:header><text:p>x<text:span");
    const OdfStyleMap styles;
    EXPECT_FALSE(parse_odt_page_sections(odf_bytes(xml), styles, nullptr).ok());
}

}  // namespace odt_page_sections_test
}  // namespace zarn::odf
