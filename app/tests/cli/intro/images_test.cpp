// The images listing on a document made in memory: every image format's
// filter name and file extension, the numbering of extracted files from 1,
// and the text table's columns when values outgrow their width. And on real
// files of every kind, the command's opening without the presentation layer,
// text or tables against the whole extraction: the same images.
#include "app/src/cli/intro/images.h"
#include "app/src/cli/intro/report_output.h"
#include "app/tests/format/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zarn::app::testing {
namespace images_test {

// Checks how a document's images become the images listing. asset() makes an image from whatever
// bytes it is given, with a fixed size unrelated to them; list_images builds the entries and,
// given a directory, writes those bytes to files, and image_listing_text prints the table. The
// last test uses real files instead, opening each one twice and comparing the images found.
core::ImageAsset asset(core::ImageFormat format, std::string bytes) {
    core::ImageAsset image;
    image.data.assign(bytes.begin(), bytes.end());
    image.filter = format;
    image.width = 3;
    image.height = 2;
    image.bits_per_component = 8;
    return image;
}

TEST(ImagesListing, EveryFormatHasItsFilterAndExtension) {
    // The number in each file name is the row's position counted from 1, so a row inserted in the
    // middle renumbers those after it.
    const struct {
        core::ImageFormat format;
        const char* filter;
        const char* file;
    } formats[] = {
        {core::ImageFormat::Jpeg, "jpeg", "image-1.jpg"},      {core::ImageFormat::Jpeg2000, "jpeg2000", "image-2.j2k"},
        {core::ImageFormat::Png, "png", "image-3.png"},        {core::ImageFormat::Tiff, "tiff", "image-4.tiff"},
        {core::ImageFormat::Jbig2, "jbig2", "image-5.jbig2"},  {core::ImageFormat::Ccitt, "ccitt", "image-6.ccitt"},
        {core::ImageFormat::Gif, "gif", "image-7.gif"},        {core::ImageFormat::Bmp, "bmp", "image-8.bmp"},
        {core::ImageFormat::Emf, "emf", "image-9.emf"},        {core::ImageFormat::Wmf, "wmf", "image-10.wmf"},
        {core::ImageFormat::Raw, "raw", "image-11.raw"},
    };
    core::Document document;
    document.metadata.page_count = 4;
    for (const auto& f : formats)
        document.images.push_back(asset(f.format, std::string("bytes of ") + f.filter));

    TempDir dir;
    // A directory as the third argument turns extraction on; the next test passes std::nullopt and
    // gets an entry without a path.
    const ImageListing listing = list_images("doc.pdf", document, dir.path(""));
    EXPECT_EQ(listing.pages, 4u);
    ASSERT_EQ(listing.images.size(), std::size(formats));
    for (std::size_t i = 0; i < std::size(formats); ++i) {
        SCOPED_TRACE(formats[i].filter);
        const ImageEntry& entry = listing.images[i];
        EXPECT_EQ(entry.index, i + 1);
        EXPECT_EQ(entry.filter, formats[i].filter);
        // The prefix "bytes of " is 9 characters with its last space, so jpeg gives 9 + 4 = 13.
        EXPECT_EQ(entry.bytes, 9 + std::string(formats[i].filter).size());
        EXPECT_EQ(entry.extracted_path, dir.path(formats[i].file));
        EXPECT_EQ(read_file(dir.path(formats[i].file)), std::string("bytes of ") + formats[i].filter);
    }
}

TEST(ImagesListing, TextColumnsWidenForLongValuesAndFileLabelIsValidUtf8) {
    core::Document document;
    core::ImageAsset wide = asset(core::ImageFormat::Jpeg2000, "x");
    // Seven digits are one more than the column holds: the number is printed whole, and the rest
    // of the row moves one place to the right of its headings.
    wide.width = 1234567;
    document.images.push_back(std::move(wide));
    // The byte 0xFF cannot occur in UTF-8, so the label carries the three bytes of U+FFFD in its
    // place. With no directory given, the Extracted column stays empty.
    const ImageListing listing = list_images("bad\xff.pdf", document, std::nullopt);
    EXPECT_EQ(listing.file, "bad\xEF\xBF\xBD.pdf");
    EXPECT_FALSE(listing.images[0].extracted_path);
    EXPECT_EQ(image_listing_text(listing),
              "File: bad\xEF\xBF\xBD.pdf (0 pages, 1 images)\n"
              " Idx  Filter       Width  Height  BPC       Bytes  Extracted\n"
              "   1  jpeg2000    1234567       2    8           1  \n");
}

// The command reads the assets and the page count alone; nothing it leaves
// unbuilt may lose an image.
TEST(ImagesListing, OpeningWithoutTheRestListsWhatTheWholeExtractionDoes) {
    const char* files[] = {
        "pdf/tests/data/images/img2pdf_jpeg.pdf",  "pdf/tests/data/images/ps2pdf_inline.pdf",
        "pdf/tests/data/images/soft_mask.pdf",     "pdf/tests/data/images/writer_tagged.pdf",
        "pdf/tests/data/bilevel/g4_tiff2pdf.pdf",  "app/tests/data/pictures/report.docx",
        "app/tests/data/pictures/sheet.xlsx",      "app/tests/data/pictures/slides.pptx",
        "app/tests/data/pictures/report.odt",      "app/tests/data/pictures/sheet.ods",
        "app/tests/data/pictures/slides.odp",      "app/tests/data/pictures/report.rtf",
    };
    for (const char* file : files) {
        SCOPED_TRACE(file);
        auto whole = open_report_document(std::string(ZARN_SOURCE_DIR) + "/" + file, core::default_open_options());
        auto lean = open_report_document(std::string(ZARN_SOURCE_DIR) + "/" + file, image_report_options());
        // A failed ASSERT ends the whole test, so value() below is reached only with both
        // documents open, and the files after a failing one are not tried.
        ASSERT_TRUE(whole.ok()) << whole.error().text();
        ASSERT_TRUE(lean.ok()) << lean.error().text();
        // Without this check two empty lists would compare equal, and a file whose images were
        // lost both ways would pass.
        EXPECT_FALSE(whole.value().images.empty());
        EXPECT_EQ(lean.value().images, whole.value().images);
        EXPECT_EQ(lean.value().metadata.page_count, whole.value().metadata.page_count);
    }
}

}  // namespace images_test
}  // namespace zarn::app::testing
