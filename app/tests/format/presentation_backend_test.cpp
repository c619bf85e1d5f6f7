// The two presentation backends, PPTX and PPT: one page per slide, the
// shared range failure of every page operation, and the selection test on
// the first slide.
#include "app/src/format/adapters/ppt_backend.h"
#include "app/src/format/adapters/pptx_backend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::app {
namespace presentation_backend_test {

// A backend over a document of two empty slides, and its format.
template <class Backend>
struct TwoSlides;

// The primary template is only declared, so a backend listed in Backends without its own
// specialization fails to compile instead of running with wrong data.
template <>
struct TwoSlides<PptxBackend> {
    static constexpr core::Format format = core::Format::Pptx;
    static PptxBackend make() {
        pptx::PptxDocument document;
        document.slides.resize(2);
        document.metadata.page_count = 2;
        return PptxBackend(std::move(document));
    }
};

template <>
struct TwoSlides<PptBackend> {
    static constexpr core::Format format = core::Format::Ppt;
    // Builds the same two slides as the PPTX case from the other reader's document type, so both
    // backends can be held to the same expected values.
    static PptBackend make() {
        ppt::PptDocument document;
        document.slides.resize(2);
        document.metadata.page_count = 2;
        return PptBackend(std::move(document));
    }
};

// The fixture holds no state: each test calls make() for its own backend, so nothing carries over
// between tests.
template <class Backend>
class PresentationBackend : public ::testing::Test {};

using Backends = ::testing::Types<PptxBackend, PptBackend>;
// Each TYPED_TEST below runs once for each type in Backends. Covering another backend takes an
// entry in that list and a TwoSlides specialization.
TYPED_TEST_SUITE(PresentationBackend, Backends);

TYPED_TEST(PresentationBackend, OnePagePerSlideAndItsRangeCheck) {
    TypeParam backend = TwoSlides<TypeParam>::make();
    EXPECT_EQ(backend.page_count(), 2u);
    EXPECT_FALSE(backend.is_encrypted());
    // The format is the one expected answer that differs by backend, so it comes from TwoSlides.
    EXPECT_EQ(backend.format(), TwoSlides<TypeParam>::format);
    EXPECT_EQ(backend.metadata().page_count, 2u);
    EXPECT_TRUE(backend.page_text(1).ok());
    EXPECT_TRUE(backend.page_images(0).ok());

    // One literal serves both backends, so a change of wording in just one of them fails here.
    const std::string past = "opening slide 5: slide index 5 out of range (document has 2 slides)";
    EXPECT_EQ(backend.page_text(5).error().text(), past);
    EXPECT_EQ(backend.page_lines(5).error().text(), past);
    EXPECT_EQ(backend.page_spans(5).error().text(), past);
    EXPECT_EQ(backend.page_tables(5).error().text(), past);
    EXPECT_EQ(backend.page_images(2).error().text(),
              "opening slide 2: slide index 2 out of range (document has 2 slides)");
}

TYPED_TEST(PresentationBackend, SelectionWithoutTheFirstSlideGivesTheMetadataAlone) {
    core::OpenOptions options = core::default_open_options();
    options.pages = std::vector<std::uint64_t>{1};
    // into_document is called on the temporary that make() returns, so no backend is left to query
    // after the conversion.
    auto document = TwoSlides<TypeParam>::make().into_document(options);
    ASSERT_TRUE(document.ok()) << document.error().text();
    EXPECT_TRUE(document.value().content.empty());
    EXPECT_EQ(document.value().metadata.page_count, 2u);
}

}  // namespace presentation_backend_test
}  // namespace zarn::app
