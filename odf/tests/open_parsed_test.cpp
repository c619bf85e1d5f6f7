// The opener and the conversion over what the parsers read: these cases
// need the manifest, metadata, style and body parsers.
#include "odf/src/convert.h"
#include "odf/src/document.h"
#include "odf/tests/odf_package.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace zarn::odf {
namespace open_parsed_test {

using testing::build_package;
using testing::ods_type;
using testing::odt_type;
using testing::package_content_xml;
using testing::package_entry;
using testing::package_manifest_xml;
using testing::TestEntry;
using testing::warning_kinds;

using Opened = testing::OpenedPackage;
using testing::open_entries;

// The signature and header chunk of a PNG 1 pixel wide and 2 high: enough
// for its format and size.
std::string png_1x2() {
    static constexpr char bytes[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x02\x08\x02\0\0\0";
    return std::string(bytes, sizeof bytes - 1);
}

TEST(OpenOdfParsed, ManifestDecidesBeforeTheContentScan) {
    Opened opened = open_entries({package_entry("META-INF/manifest.xml", package_manifest_xml(ods_type)),
                                  package_entry("content.xml", package_content_xml("<office:text/>"))});
    ASSERT_TRUE(opened.document.ok()) << opened.document.error().text();
    EXPECT_EQ(odf_kind(opened.document.value()), OdfKind::Text);
    ASSERT_EQ(warning_kinds(opened.warnings), (std::vector<std::string>{"OdfKindMismatch"}));
    EXPECT_EQ(opened.warnings[0].message,
              "package says spreadsheet but content.xml holds a text body; reading the text body");
}

// References are looked up exactly as written: no path clean-up, no URLs,
// no case folding; the same reference twice gives two images.
TEST(OpenOdfParsed, ImagesByExactName) {
    const std::string frames =
        "<office:text><text:p>"
        "<draw:frame><draw:image xlink:href=\"Pictures/a.png\"/></draw:frame>"
        "<draw:frame><draw:image xlink:href=\"Pictures/A.PNG\"/></draw:frame>"
        "<draw:frame><draw:image xlink:href=\"../outside.png\"/></draw:frame>"
        "<draw:frame><draw:image xlink:href=\"http://example.com/x.png\"/></draw:frame>"
        "<draw:frame><draw:image xlink:href=\"Pictures/a.png\"/></draw:frame>"
        "</text:p></office:text>";
    Opened opened = open_entries({package_entry("mimetype", odt_type),
                                  package_entry("content.xml", package_content_xml(frames)),
                                  package_entry("Pictures/a.png", png_1x2())});
    ASSERT_TRUE(opened.document.ok()) << opened.document.error().text();
    // The picture named twice is read once and found by its href.
    const auto& images = opened.document.value().images;
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(opened.document.value().image_of_href,
              (std::unordered_map<std::string, std::size_t>{{"Pictures/a.png", 0}}));
    EXPECT_EQ(images[0].format, core::ImageFormat::Png);
    EXPECT_EQ(images[0].width, 1u);
    EXPECT_EQ(images[0].height, 2u);
    EXPECT_EQ(images[0].bits_per_component, 8u);
    std::vector<std::string> messages;
    for (const core::Warning& warning : opened.warnings)
        messages.push_back(warning.message);
    EXPECT_EQ(messages, (std::vector<std::string>{"image not found in ZIP: Pictures/A.PNG",
                                                  "image not found in ZIP: ../outside.png",
                                                  "image not found in ZIP: http://example.com/x.png"}));
}

// A picture of the package that the body does not name (a header's, a
// master page's) is read after the named ones and counted apart.
TEST(OpenOdfParsed, PicturesTheBodyDoesNotNameAreReadLast) {
    const std::string frames =
        "<office:text><text:p><draw:frame><draw:image xlink:href=\"Pictures/b.png\"/></draw:frame>"
        "</text:p></office:text>";
    Opened opened = open_entries({package_entry("mimetype", odt_type), package_entry("Pictures/a.png", "A"),
                                  package_entry("content.xml", package_content_xml(frames)),
                                  package_entry("Pictures/b.png", png_1x2())});
    ASSERT_TRUE(opened.document.ok()) << opened.document.error().text();
    const OdfDocument& document = opened.document.value();
    ASSERT_EQ(document.images.size(), 2u);
    EXPECT_EQ(document.images[0].format, core::ImageFormat::Png);
    EXPECT_EQ(document.images[1].data, (std::vector<std::uint8_t>{'A'}));
    EXPECT_EQ(document.package_images, 1u);
    EXPECT_EQ(document.image_of_href,
              (std::unordered_map<std::string, std::size_t>{{"Pictures/b.png", 0}, {"Pictures/a.png", 1}}));
    EXPECT_TRUE(opened.warnings.empty());
}

// An XML error between blocks carries the body walk's context and the
// opener's.
TEST(OpenOdfParsed, BodyErrorContexts) {
    Opened opened = open_entries({package_entry("mimetype", odt_type),
                                  package_entry("content.xml", package_content_xml("<office:text><text:p>a</text:p><"))});
    ASSERT_FALSE(opened.document.ok());
    // The body's walk and its caller both name the body; the line says it once.
    EXPECT_EQ(opened.document.error().text().rfind("parsing ODT body: XML error: ", 0), 0u)
        << opened.document.error().text();
}

// content.xml's automatic style wins over the common style of the same name.
TEST(OpenOdfParsed, AutomaticStylesWin) {
    auto styles_part = [](std::string_view weight) {
        return "<office:document-styles xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
               " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
               " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\"><office:styles>"
               "<style:style style:name=\"P1\" style:family=\"paragraph\"><style:text-properties fo:font-weight=\"" +
               std::string(weight) + "\"/></style:style></office:styles></office:document-styles>";
    };
    std::string content = styles_part("bold");
    content.replace(content.find("</office:styles>"), 16, "</office:styles><office:body><office:text/></office:body>");
    Opened opened = open_entries({package_entry("mimetype", odt_type), package_entry("content.xml", content),
                                  package_entry("styles.xml", styles_part("normal"))});
    ASSERT_TRUE(opened.document.ok()) << opened.document.error().text();
    EXPECT_EQ(odf_resolve_style(opened.document.value().styles, "P1").bold, true);
}

OdtRun run(std::string text, std::optional<std::string> style = std::nullopt, std::optional<bool> bold = std::nullopt) {
    OdtRun out;
    out.text = std::move(text);
    out.style_name = std::move(style);
    out.bold = bold;
    return out;
}

// Paragraph styles give heading levels, layout and emphasis defaults; a
// span's own style replaces the paragraph's text properties whole.
TEST(OdfConvertParsed, StylesReachBlocksAndRuns) {
    OdfDocument document;
    OdfStyle heading;
    heading.outline_level = 2;
    OdfStyle spaced;
    spaced.margin_top = 6;
    spaced.bold = true;
    spaced.font_size = 14;
    OdfStyle plain_span;
    plain_span.bold = false;
    plain_span.font_name = "Mono";
    document.styles = {{"H", heading}, {"S", spaced}, {"T", plain_span}};
    OdtBody body;
    body.blocks.push_back(OdtParagraph{{run("heading")}, "H", 0});
    body.blocks.push_back(OdtParagraph{{run("fixed")}, "H", 3});
    body.blocks.push_back(OdtParagraph{{run("bold"), run("plain", "T", false)}, "S", 0});
    document.body = std::move(body);
    core::NullDiagnostics sink;
    auto converted = odf_to_document(document, sink, 1);
    ASSERT_TRUE(converted.ok()) << converted.error().text();
    const core::Document& out = converted.value();
    ASSERT_EQ(out.content.size(), 3u);
    EXPECT_EQ(std::get<core::HeadingBlock>(out.content[0].value).level, 2u);
    EXPECT_EQ(std::get<core::HeadingBlock>(out.content[1].value).level, 3u);
    const auto& paragraph = std::get<core::ParagraphBlock>(out.content[2].value);
    const auto& bold = std::get<core::TextInline>(paragraph.content[0].value);
    const auto& plain = std::get<core::TextInline>(paragraph.content[1].value);
    EXPECT_TRUE(bold.style.bold);
    EXPECT_FALSE(plain.style.bold);
    ASSERT_TRUE(out.presentation);
    const core::BlockLayout* layout = out.presentation->block_layout.get(paragraph.id);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->space_before, 6.0);
    EXPECT_FALSE(layout->alignment);
    EXPECT_EQ(out.presentation->block_layout.get(core::block_id(out.content[0])), nullptr);
    ASSERT_NE(out.presentation->text_styling.get(bold.id), nullptr);
    EXPECT_EQ(out.presentation->text_styling.get(bold.id)->font_size, 14.0);
    ASSERT_NE(out.presentation->text_styling.get(plain.id), nullptr);
    EXPECT_EQ(out.presentation->text_styling.get(plain.id)->font_size, std::nullopt);
    EXPECT_EQ(out.presentation->text_styling.get(plain.id)->font_name, "Mono");
}

}  // namespace open_parsed_test
}  // namespace zarn::odf
