/*
 * Checks parse_docx_package against small packages that MiniDocx assembles in memory. A case
 * chooses the parts and relationships, parses the bytes with a fresh diagnostics collector, then
 * looks at the returned DocxDocument or at the error text, and mostly at the warnings that reached
 * the collector. The cases draw a line between two kinds of fault: without a readable main part
 * the open ends in an error, while a missing styles or core properties part leaves a usable
 * document with defaults and a warning. Messages are compared literally, so a change of wording in
 * the parser has to be matched here.
 */
#include "docx/src/package.h"

#include "docx/tests/docx_builder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zarn::docx {
namespace package_test {

using testing::document_xml;
using testing::MiniDocx;
using testing::office_relationship;
using testing::warning_texts;

const std::string simple_body = "<w:p><w:r><w:t>Hello</w:t></w:r></w:p>";

// Holds just a title and a creator; the parser hands the creator on as the author field.
const std::string core_xml =
    "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>A title</dc:title><dc:creator>Ann</dc:creator>"
    "</cp:coreProperties>";

// Takes the id rId2 so that it can stand beside the main document's rId1 in the same root
// relationships part.
const std::string core_relationship = testing::relationship(
    "rId2", "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
    "docProps/core.xml");

// Gives the first run's text of the first body element. An empty body gives a text of its own, so
// a failed comparison tells it from a paragraph without runs, which gives "". std::get throws if
// the first element is not a paragraph, so this suits only bodies that start with one.
std::string first_text(const DocxDocument& document) {
    if (document.body.empty())
        return "(no body)";
    const auto& runs = std::get<DocxParagraph>(document.body[0].value).runs;
    return runs.empty() ? "" : runs[0].text;
}

TEST(DocxPackage, PlainDocumentParsesWithoutWarnings) {
    auto sink = std::make_shared<core::DiagnosticsCollector>();
    DocxSharedBytes bytes = MiniDocx::with_document(document_xml(simple_body)).bytes();
    auto document = parse_docx_package(bytes, sink);
    ASSERT_TRUE(document.ok()) << document.error().text();
    EXPECT_EQ(first_text(document.value()), "Hello");
    EXPECT_TRUE(document.value().styles_xml.empty());
    // The package has no core properties relationship at all, which counts as normal: the metadata
    // equals a fresh default and the collector stays empty. A relationship whose part is missing
    // does warn, as UnreadablePartsAreWarnings shows.
    EXPECT_EQ(document.value().core_properties, core::new_metadata());
    EXPECT_TRUE(document.value().image_parts.empty());
    EXPECT_TRUE(document.value().hyperlinks.empty());
    // These are shared pointers, which compare by address: the document must hold the very buffer
    // and sink it was given, not equal copies of them.
    EXPECT_EQ(document.value().package_bytes, bytes);
    EXPECT_EQ(document.value().sink, sink);
    EXPECT_TRUE(sink->take_warnings().empty());
}

// Every way the main part's name is written and typed reaches the same
// part and the same relationships.
TEST(DocxPackage, MainPartByRelationshipTypeAndTarget) {
    struct Case {
        const char* name;
        // The content of the package's root relationships; main_rels below is instead the path of
        // the main part's own relationships part.
        std::string root;
        std::string main_name;
        std::string main_rels;
        std::string wordml;
        std::string styles;  // the main part's styles relationship
    };
    const std::string styles = office_relationship("rId1", "styles", "styles.xml");
    const std::string strict_office = std::string(testing::strict_office_relationships);
    const std::string strict_styles = testing::relationship("rId1", strict_office + "styles", "styles.xml");
    // The first two cases differ only in the leading slash of the target. The strict case changes
    // the relationship types and the XML namespace together, and the last one shows that the
    // folder word/ is not assumed.
    const Case cases[] = {
        {"relative target", office_relationship("rId1", "officeDocument", "word/document.xml"), "word/document.xml",
         "word/_rels/document.xml.rels", std::string(wordml_transitional_uri), styles},
        {"absolute target", office_relationship("rId1", "officeDocument", "/word/document.xml"), "word/document.xml",
         "word/_rels/document.xml.rels", std::string(wordml_transitional_uri), styles},
        {"strict types and namespace",
         testing::relationship("rId1", strict_office + "officeDocument", "word/document.xml"), "word/document.xml",
         "word/_rels/document.xml.rels", std::string(wordml_strict_uri), strict_styles},
        {"another folder", office_relationship("rId1", "officeDocument", "doc/main.xml"), "doc/main.xml",
         "doc/_rels/main.xml.rels", std::string(wordml_transitional_uri), styles},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MiniDocx docx;
        // The styles part is put beside the main part, because its relative target is resolved
        // against the main part's folder. For doc/main.xml the last slash is at index 3, so the
        // first 4 characters, doc/, are kept and the part becomes doc/styles.xml.
        docx.add("_rels/.rels", testing::relationships(c.root))
            .add(c.main_name, document_xml(simple_body, c.wordml))
            .add(c.main_rels, testing::relationships(c.styles))
            .add(c.main_name.substr(0, c.main_name.rfind('/') + 1) + "styles.xml", "<styles/>");
        auto sink = std::make_shared<core::DiagnosticsCollector>();
        auto document = parse_docx_package(docx.bytes(), sink);
        ASSERT_TRUE(document.ok()) << document.error().text();
        EXPECT_EQ(first_text(document.value()), "Hello");
        const auto& styles_xml = document.value().styles_xml;
        EXPECT_EQ(std::string(styles_xml.begin(), styles_xml.end()), "<styles/>");
        EXPECT_TRUE(sink->take_warnings().empty());
    }
}

TEST(DocxPackage, FaultsThatEndTheOpen) {
    struct Case {
        const char* name;
        DocxSharedBytes bytes;
        const char* text;  // the error's text begins so
    };
    // The byte 0xFF never occurs in UTF-8, so that case fails while the XML reader is being set
    // up, whereas the attribute without a value fails only once parsing has passed a good
    // paragraph. The two prefixes, initializing and parsing, keep these stages apart.
    const Case cases[] = {
        {"not a package", std::make_shared<const std::vector<std::uint8_t>>(containers::testing::to_bytes("no zip")),
         "opening OPC package: "},
        {"no main part relationship",
         MiniDocx()
             .add("_rels/.rels", testing::relationships(core_relationship))
             .add("word/document.xml", document_xml(simple_body))
             .bytes(),
         "invalid DOCX structure: no officeDocument relationship in package"},
        {"main part missing",
         MiniDocx()
             .add("_rels/.rels",
                  testing::relationships(office_relationship("rId1", "officeDocument", "word/x.xml")))
             .bytes(),
         "reading document.xml: OPC error: part not found"},
        {"main part not UTF-8", MiniDocx::with_document("<w:document>\xFF</w:document>").bytes(),
         "initializing XML parser for document.xml: XML error"},
        {"malformed main part", MiniDocx::with_document(document_xml("<w:p/><a b=>")).bytes(),
         "parsing document.xml: XML error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = parse_docx_package(c.bytes, std::make_shared<core::DiagnosticsCollector>());
        ASSERT_FALSE(document.ok());
        EXPECT_TRUE(document.error().text().starts_with(c.text)) << document.error().text();
    }
    // The loop compares only the start of each text; this checks that nothing follows the message.
    // The case is picked by its position, so a new case must not be inserted before it.
    auto no_main = parse_docx_package(cases[1].bytes, std::make_shared<core::DiagnosticsCollector>());
    ASSERT_FALSE(no_main.ok());
    EXPECT_EQ(no_main.error().text(), "invalid DOCX structure: no officeDocument relationship in package");
}

TEST(DocxPackage, UnreadablePartsAreWarnings) {
    MiniDocx docx = MiniDocx::with_document(document_xml(simple_body));
    // The first part is the root relationships part. Its whole content is replaced, so the
    // relationship to the main document has to be written again next to the added one.
    docx.parts[0].second =
        testing::relationships(office_relationship("rId1", "officeDocument", "word/document.xml") + core_relationship);
    docx.main_relationships(office_relationship("rId1", "styles", "styles.xml"));
    auto sink = std::make_shared<core::DiagnosticsCollector>();
    auto document = parse_docx_package(docx.bytes(), sink);
    ASSERT_TRUE(document.ok()) << document.error().text();
    EXPECT_EQ(first_text(document.value()), "Hello");
    EXPECT_TRUE(document.value().styles_xml.empty());
    EXPECT_EQ(document.value().core_properties, core::new_metadata());
    // The order is part of the check: the styles warning comes before the one for core properties.
    EXPECT_EQ(warning_texts(*sink),
              (std::vector<std::string>{
                  "DocxMissingStyles: could not read styles.xml: OPC error: part not found: /word/styles.xml",
                  "DocxMetadataReadFailed: could not read docProps/core.xml: OPC error: part not found: "
                  "docProps/core.xml, using defaults"}));
}

TEST(DocxPackage, CorePropertiesHyperlinksAndImages) {
    MiniDocx docx = MiniDocx::with_document(
        document_xml("<w:p><w:hyperlink r:id=\"rIdLink\"><w:r><w:t>site</w:t></w:r></w:hyperlink></w:p>"));
    docx.parts[0].second =
        testing::relationships(office_relationship("rId1", "officeDocument", "word/document.xml") + core_relationship);
    docx.add("docProps/core.xml", core_xml);
    // The id rIdLink appears twice on purpose, and the later target must win. The image targets
    // cover the three ways of writing a path, seen from word/document.xml: below its folder, up
    // out of it with "..", and absolute from the package root.
    docx.main_relationships(
        office_relationship("rIdLink", "hyperlink", "https://old.test/") +
        office_relationship("rIdImage1", "image", "media/image1.png") +
        office_relationship("rIdLink", "hyperlink", "https://new.test/") +
        office_relationship("rIdImage2", "image", "../media/x.png") +
        testing::relationship("rIdImage3", std::string(testing::strict_office_relationships) + "image",
                              "/word/media/strict.png"));
    auto sink = std::make_shared<core::DiagnosticsCollector>();
    auto document = parse_docx_package(docx.bytes(), sink);
    ASSERT_TRUE(document.ok()) << document.error().text();
    EXPECT_EQ(document.value().core_properties.title, "A title");
    EXPECT_EQ(document.value().core_properties.author, "Ann");
    ASSERT_EQ(document.value().hyperlinks.size(), 1u);
    EXPECT_EQ(document.value().hyperlinks.begin()->second, "https://new.test/");
    const auto& runs = std::get<DocxParagraph>(document.value().body.at(0).value).runs;
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].extras->hyperlink, "https://new.test/");
    // Names are resolved and kept in relationship order: media/image1.png becomes
    // word/media/image1.png, ../media/x.png leaves word/ and becomes media/x.png, and the absolute
    // target loses its leading slash. None of these parts is in the package, yet no warning
    // follows, so parsing records the names without reading the images.
    EXPECT_EQ(document.value().image_parts,
              (std::vector<std::string>{"word/media/image1.png", "media/x.png", "word/media/strict.png"}));
    EXPECT_TRUE(sink->take_warnings().empty());
}

// Both runs give a colour and a theme colour, each in its own paragraph. A single warning shows
// that the parser remembers having warned across paragraphs, not just within one.
TEST(DocxPackage, OneThemeColourWarningForTheWholeBody) {
    std::string run = "<w:r><w:rPr><w:color w:val=\"FF0000\" w:themeColor=\"accent1\"/></w:rPr><w:t>x</w:t></w:r>";
    auto sink = std::make_shared<core::DiagnosticsCollector>();
    MiniDocx docx = MiniDocx::with_document(document_xml("<w:p>" + run + "</w:p><w:p>" + run + "</w:p>"));
    auto document = parse_docx_package(docx.bytes(), sink);
    ASSERT_TRUE(document.ok()) << document.error().text();
    EXPECT_EQ(document.value().body.size(), 2u);
    EXPECT_EQ(sink->take_warnings().size(), 1u);
}

}  // namespace package_test
}  // namespace zarn::docx
