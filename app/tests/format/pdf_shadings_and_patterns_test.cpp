#include "app/src/format/extract.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace zarn::app {
namespace pdf_shadings_and_patterns_test {

std::string fixture(const std::string& name) {
    return std::string(ZARN_SOURCE_DIR) + "/pdf/tests/data/shading/" + name;
}

// The page's shadings and pattern fills reach the presentation layer on
// their page; the rectangles the patterns fill are shapes as well.
TEST(PdfShadingsAndPatterns, ReachThePresentationLayer) {
    auto shadings = open_document_default(fixture("shadings.pdf"));
    ASSERT_TRUE(shadings.ok()) << shadings.error().text();
    ASSERT_TRUE(shadings.value().presentation.has_value());
    const core::Presentation& shaded = *shadings.value().presentation;
    ASSERT_EQ(shaded.shadings.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<core::AxialShading>(shaded.shadings[0].kind.value));
    EXPECT_TRUE(std::holds_alternative<core::RadialShading>(shaded.shadings[1].kind.value));
    for (const core::PaintShading& shading : shaded.shadings)
        EXPECT_EQ(shading.page_index, 0u);

    auto patterns = open_document_default(fixture("patterns.pdf"));
    ASSERT_TRUE(patterns.ok()) << patterns.error().text();
    ASSERT_TRUE(patterns.value().presentation.has_value());
    const core::Presentation& patterned = *patterns.value().presentation;
    ASSERT_EQ(patterned.patterns.size(), 4u);
    for (const core::PaintPattern& pattern : patterned.patterns) {
        EXPECT_EQ(pattern.page_index, 0u);
        EXPECT_EQ(pattern.resource_name, "P1");
    }
    // The shading pattern's fill paints its shading.
    ASSERT_EQ(patterned.shadings.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<core::AxialShading>(patterned.shadings[0].kind.value));
    EXPECT_EQ(patterned.shadings[0].page_index, 0u);
}

}  // namespace pdf_shadings_and_patterns_test
}  // namespace zarn::app
