/*
 * Checks PptxBackend over a document assembled in memory, so no presentation is parsed. One test
 * questions the backend page by page, the other converts the whole document under a page
 * selection.
 */
#include "app/src/format/adapters/pptx_backend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::app {
namespace {

// Resizing the slides leaves the metadata alone, so page_count is set to match by hand.
pptx::PptxDocument two_slides() {
    pptx::PptxDocument document;
    document.slides.resize(2);
    document.metadata.page_count = 2;
    return document;
}

TEST(PptxBackend, OnePagePerSlideAndItsRangeCheck) {
    PptxBackend backend(two_slides());
    EXPECT_EQ(backend.page_count(), 2u);
    EXPECT_FALSE(backend.is_encrypted());
    EXPECT_EQ(backend.format(), core::Format::Pptx);
    EXPECT_EQ(backend.metadata().page_count, 2u);
    EXPECT_TRUE(backend.page_text(1).ok());
    EXPECT_TRUE(backend.page_images(0).ok());

    const std::string past = "opening slide 5: slide index 5 out of range (document has 2 slides)";
    EXPECT_EQ(backend.page_text(5).error().text(), past);
    EXPECT_EQ(backend.page_lines(5).error().text(), past);
    EXPECT_EQ(backend.page_spans(5).error().text(), past);
    EXPECT_EQ(backend.page_tables(5).error().text(), past);
    // Indices count from 0, so 2 is the first one past two slides.
    EXPECT_EQ(backend.page_images(2).error().text(),
              "opening slide 2: slide index 2 out of range (document has 2 slides)");
}

// Page 1 exists, yet selecting it without page 0 leaves the content empty while page_count stays
// 2.
TEST(PptxBackend, SelectionWithoutTheFirstSlideGivesTheMetadataAlone) {
    core::OpenOptions options = core::default_open_options();
    options.pages = std::vector<std::uint64_t>{1};
    auto document = PptxBackend(two_slides()).into_document(options);
    ASSERT_TRUE(document.ok()) << document.error().text();
    EXPECT_TRUE(document.value().content.empty());
    EXPECT_EQ(document.value().metadata.page_count, 2u);
}

}  // namespace
}  // namespace zarn::app
