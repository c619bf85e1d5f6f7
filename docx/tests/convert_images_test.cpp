/*
 * Checks how pictures travel from a package to the converted document: a run names a relationship,
 * the relationship names a media part, and the part becomes an asset that inline images refer to
 * by index. Each test builds a small package in memory, and convert_package parses and converts it
 * and returns the document with the warnings. The tests then compare the described text, the list
 * of assets and the warnings, since a picture can be listed without being placed.
 */
#include "docx/src/convert_images.h"

#include "docx/src/convert.h"
#include "docx/src/package.h"
#include "docx/tests/convert_fixtures.h"
#include "docx/tests/docx_builder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zarn::docx {
namespace convert_images_test {

using testing::MiniDocx;

// The length is passed because the bytes include NULs; without it the string would end at the
// first one. The same holds for gif_b.
const std::string png_a = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x18\0\0\0\x10\x08\x02\0\0\0", 29);
const std::string gif_b = std::string("GIF89a\x07\0\x05\0", 10);

// A run with one inline drawing. `embed` is the relationship id of the picture and `description`
// becomes its alternative text; both go into the XML unescaped.
std::string picture(std::string_view embed, std::string_view description = "") {
    return "<w:r><w:drawing><wp:inline><wp:docPr id=\"1\" descr=\"" + std::string(description) +
           "\"/><a:graphic><a:graphicData><a:blip r:embed=\"" + std::string(embed) +
           "\"/></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
}

std::string picture_body(std::string_view body) {
    std::string xml = testing::document_xml(body);
    // The drawing prefixes, bound on the root beside w, r and mc.
    const std::string bindings = " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
                                 " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";
    // The bindings go directly behind the tag name, ahead of the attributes already there, which
    // is why each begins with a space.
    xml.insert(xml.find("<w:document") + std::string_view("<w:document").size(), bindings);
    return xml;
}

struct Converted {
    core::Document document;
    std::vector<std::string> warnings;
};

// Parses and converts in one step; a failure of either is reported through the calling test.
Converted convert_package(const MiniDocx& docx) {
    // The sink is shared with the parser and read only after the conversion, so the result holds
    // whatever was reported up to then.
    auto sink = std::make_shared<core::DiagnosticsCollector>();
    auto parsed = parse_docx_package(docx.bytes(), sink);
    EXPECT_TRUE(parsed.ok()) << parsed.error().text();
    auto converted = docx_to_document(parsed.value());
    EXPECT_TRUE(converted.ok()) << converted.error().text();
    return {std::move(converted).value(), testing::warning_texts(*sink)};
}

TEST(DocxConvertPictures, InlineImagesReferToOneAssetPerPart) {
    // rId2 is placed twice and rId3 once. The expected text shows index 0 for both uses of rId2
    // and index 1 for rId3, so three placements share two assets.
    MiniDocx docx = MiniDocx::with_document(
        picture_body("<w:p><w:r><w:t>Before</w:t></w:r>" + picture("rId2", "Gradient") +
                     "<w:r><w:t>after</w:t></w:r></w:p>"
                     "<w:p>" + picture("rId3") + "</w:p>"
                     "<w:p>" + picture("rId2") + "</w:p>"));
    docx.main_relationships(testing::office_relationship("rId2", "image", "media/a.png") +
                            testing::office_relationship("rId3", "image", "media/b.gif"));
    docx.add("word/media/a.png", png_a).add("word/media/b.gif", gif_b);
    const Converted result = convert_package(docx);

    EXPECT_EQ(testing::describe(result.document), "p:Before![Gradient](0)after p:![](1) p:![](0)");
    // An ASSERT, because the lines below index into the list and must not run if it is shorter.
    ASSERT_EQ(result.document.images.size(), 2u);
    // The asset holds the bytes of the part unchanged, while format and size are read from them.
    EXPECT_EQ(std::string(result.document.images[0].data.begin(), result.document.images[0].data.end()), png_a);
    EXPECT_EQ(result.document.images[0].filter, core::ImageFormat::Png);
    EXPECT_EQ(result.document.images[0].width, 24u);
    EXPECT_EQ(result.document.images[0].height, 16u);
    EXPECT_EQ(result.document.images[1].filter, core::ImageFormat::Gif);
    EXPECT_EQ(result.document.images[1].width, 7u);
    EXPECT_TRUE(result.warnings.empty()) << result.warnings[0];
}

TEST(DocxConvertPictures, PicturesThatCannotBeHadWarnAndLeaveNoInline) {
    // Three placements fail in two ways: rId9 has no relationship, and rId2 has one whose part is
    // not in the package. The last paragraph holds nothing but the missing picture, so it leaves
    // no block and the described text ends at "missing part".
    MiniDocx docx = MiniDocx::with_document(
        picture_body("<w:p>" + picture("rId9") + "<w:r><w:t>unknown id</w:t></w:r></w:p>"
                     "<w:p>" + picture("rId2") + "<w:r><w:t>missing part</w:t></w:r></w:p>"
                     "<w:p>" + picture("rId2") + "</w:p>"));
    // rId3 is related and its part exists, but no run uses it. It accounts for the single asset
    // expected below.
    docx.main_relationships(testing::office_relationship("rId2", "image", "media/gone.png") +
                            testing::office_relationship("rId3", "image", "media/b.gif"));
    docx.add("word/media/b.gif", gif_b);
    const Converted result = convert_package(docx);

    // The picture no run places is listed still; the missing part is
    // reported once, though placed twice.
    EXPECT_EQ(testing::describe(result.document), "p:unknown id p:missing part");
    ASSERT_EQ(result.document.images.size(), 1u);
    EXPECT_EQ(result.document.images[0].filter, core::ImageFormat::Gif);
    ASSERT_EQ(result.warnings.size(), 2u);
    EXPECT_EQ(result.warnings[0], "DocxImageRelMissing: picture relationship rId9 not found");
    // Only the start is compared, since the reason for the failed read follows the colon.
    EXPECT_TRUE(result.warnings[1].starts_with("DocxImageMissing: could not read image part word/media/gone.png: "))
        << result.warnings[1];
}

TEST(DocxConvertPictures, PicturesOfOtherPartsAreNotLookedUpInTheMainPart) {
    MiniDocx docx = MiniDocx::with_document(picture_body("<w:p><w:r><w:t>body</w:t></w:r></w:p>"));
    // The id rId2 is bound for the main part only, and the header gets no relationships of its
    // own. Looking the header's rId2 up in the wrong part would therefore find a.png and place it
    // in the header.
    docx.main_relationships(testing::office_relationship("rId2", "image", "media/a.png") +
                            testing::office_relationship("rId5", "header", "header1.xml"));
    // No run of the body places a.png, and no relationship names head.gif, so neither could be
    // listed if assets came from placed pictures alone.
    docx.add("word/media/a.png", png_a).add("word/media/head.gif", gif_b);
    docx.add("word/header1.xml",
             "<w:hdr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
             " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
             " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><w:p><w:r><w:t>head</w:t>"
             "<w:drawing><a:blip r:embed=\"rId2\"/></w:drawing></w:r></w:p></w:hdr>");
    const Converted result = convert_package(docx);

    // rId2 of the header part is not the main part's rId2. The main part's
    // own picture and the header's, known only by the media folder, are
    // listed all the same.
    EXPECT_EQ(testing::describe(result.document), "header:{p:head} p:body");
    ASSERT_EQ(result.document.images.size(), 2u);
    // The related picture comes before the one found only by its folder.
    EXPECT_EQ(result.document.images[0].filter, core::ImageFormat::Png);
    EXPECT_EQ(result.document.images[1].filter, core::ImageFormat::Gif);
    EXPECT_EQ(result.warnings,
              (std::vector<std::string>{"DocxImageOutsideBody: pictures of headers, footers and notes are not placed"}));
}

}  // namespace convert_images_test
}  // namespace zarn::docx
