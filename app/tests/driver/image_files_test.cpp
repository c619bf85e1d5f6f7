/*
 * Checks which images of a document are collected for export and how they land on disk. Blocks and
 * inlines refer to an image by its position in document.images; collecting walks the content and
 * the footnotes for those positions, and writing turns the result into files. The helpers build
 * small documents around a fixed list of four images, so a case needs to state nothing but where
 * the references sit.
 */
#include "app/src/driver/image_files.h"

#include "app/tests/format/temp_dir.h"
#include "core/src/document/builders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zarn::app {
namespace image_files_test {

using core::Block;
using core::Inline;

// The index is not checked against the image list, which lets a case refer to a position that does
// not exist.
Block image_block(std::uint64_t index) { return Block{core::ImageBlock{0, core::ImageRef{index}, std::nullopt}}; }
Inline inline_image(std::uint64_t index) { return Inline{core::InlineImage{0, core::ImageRef{index}, std::nullopt}}; }
Block paragraph(std::vector<Inline> content) { return Block{core::ParagraphBlock{0, std::move(content)}}; }

// The bytes are not real image data but short marks, so a written file can be matched to the asset
// it came from.
core::ImageAsset asset(core::ImageFormat filter, std::string bytes) {
    core::ImageAsset image;
    image.filter = filter;
    image.data.assign(bytes.begin(), bytes.end());
    return image;
}

// A document of four images whose content is `content`.
core::Document with_content(std::vector<Block> content) {
    core::Document document = core::new_document();
    document.images = {asset(core::ImageFormat::Png, "png0"), asset(core::ImageFormat::Jpeg, "jpeg1"),
                       asset(core::ImageFormat::Jpeg2000, "jp2-2"), asset(core::ImageFormat::Emf, "emf3")};
    document.content = std::move(content);
    return document;
}

TEST(ReferencedImages, EveryPlaceTheWritersReach) {
    core::Table table;
    // The picture sits three levels down, from table to row to cell, so finding it proves that
    // cells are searched as block lists of their own.
    table.rows.push_back(core::TableRow{0, {core::TableCell{0, {image_block(2)}, 1, 1, std::nullopt}}, false});
    struct Case {
        const char* name;
        std::vector<Block> content;
        std::vector<std::uint64_t> expected;
    };
    // In the second row the walk meets 3, 1, 3, 1 and the result is {1, 3}: sorted and without
    // repeats. With four images the valid positions are 0 to 3, so 4 is the first one to be
    // dropped.
    const Case cases[] = {
        {"no pictures", {paragraph({})}, {}},
        {"blocks and inlines, sorted, each once",
         {image_block(3), paragraph({inline_image(1), inline_image(3)}), image_block(1)},
         {1, 3}},
        {"inside a link", {paragraph({Inline{core::LinkInline{0, "u", {inline_image(0)}}}})}, {0}},
        {"inside a table cell", {Block{core::TableBlock{0, table}}}, {2}},
        {"inside list items, sections and shapes",
         {Block{core::ListBlock{0, {core::ListItem{0, {image_block(0)}}}, core::ListKind::Unordered, 1}},
          Block{core::SectionBlock{0, std::nullopt, {image_block(1)}}},
          Block{core::ShapeBlock{0, core::ShapeKind{}, {image_block(2)}, std::nullopt}}},
         {0, 1, 2}},
        {"a position past the list is left out", {image_block(4), image_block(99)}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(referenced_images(with_content(c.content)), c.expected);
    }
}

TEST(ReferencedImages, FootnotesCount) {
    // The body is empty, so the picture can be found only through the footnote.
    core::Document document = with_content({});
    (void)core::insert_footnote(core::relationships_mut(document), "1",
                          core::Footnote{"1", {paragraph({inline_image(3)})}});
    EXPECT_EQ(referenced_images(document), std::vector<std::uint64_t>{3});
}

TEST(WriteReferencedImages, FilesNamedAsTheLinksNameThem) {
    testing::TempDir dir;
    // Neither directory exists yet, so writing has to create the parent as well.
    const std::string out = dir.path("nested/images");
    // The number in a file name is the position in document.images, not a running count:
    // references to 2 and 0 give image-2 and image-0, with a gap at 1. The links use the same
    // numbers, so renumbering the files would break them.
    const core::Document document = with_content({image_block(2), paragraph({inline_image(0)})});
    ASSERT_TRUE(write_referenced_images(document, out).ok());
    // JPEG 2000 is linked with the JPEG extension; unreferenced images are
    // not written.
    EXPECT_EQ(testing::read_file(out + "/image-0.png"), "png0");
    EXPECT_EQ(testing::read_file(out + "/image-2.jpg"), "jp2-2");
    EXPECT_FALSE(std::filesystem::exists(out + "/image-1.jpg"));
    EXPECT_FALSE(std::filesystem::exists(out + "/image-3.emf"));
}

TEST(WriteReferencedImages, FailuresNameTheStep) {
    testing::TempDir dir;
    // A plain file at the output path makes creating the directory fail, before any image is
    // written.
    const std::string file = dir.write("plain", "x");
    {
        SCOPED_TRACE("the directory is a file");
        auto written = write_referenced_images(with_content({image_block(0)}), file);
        ASSERT_FALSE(written.ok());
        // Just the prefix is compared here, which leaves the wording of the system's reason open.
        EXPECT_TRUE(written.error().text().starts_with("creating image dir '" + file + "': ")) << written.error().text();
    }
    {
        SCOPED_TRACE("an image's name is taken by a directory");
        // A directory that already has the image's name lets the first step succeed and makes
        // opening the file fail, so the message comes from the writing step and names the full
        // path.
        std::filesystem::create_directories(dir.path("out/image-0.png"));
        auto written = write_referenced_images(with_content({image_block(0)}), dir.path("out"));
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.error().text(), "writing image '" + dir.path("out/image-0.png") + "': Is a directory");
    }
    {
        SCOPED_TRACE("nothing referenced: no directory made");
        ASSERT_TRUE(write_referenced_images(with_content({paragraph({})}), dir.path("unused")).ok());
        EXPECT_FALSE(std::filesystem::exists(dir.path("unused")));
    }
}

}  // namespace image_files_test
}  // namespace zarn::app
