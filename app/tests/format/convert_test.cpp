/*
 * Calls convert_with_options with two callables, one for the metadata and one for the converted
 * document, and checks which of them shaped the result. A selection that includes no existing page
 * gives the metadata alone; otherwise the document is converted and loses the parts that the
 * options switch off.
 */
#include "app/src/format/convert.h"

#include "core/src/document/builders.h"

#include <gtest/gtest.h>

namespace zarn::app {
namespace convert_test {

core::Document converted_document() {
    core::Document document = core::new_document();
    document.content.push_back(core::paragraph_from_text(document, "body").value());
    core::presentation_mut(document);
    core::relationships_mut(document);
    document.interactions.emplace();
    return document;
}

TEST(ConvertWithOptions, SelectionDecidesBetweenWholeAndMetadataOnly) {
    using Pages = std::optional<std::vector<std::uint64_t>>;
    struct Case {
        std::string name;
        Pages pages;
        // The page count handed over beside the options, against which the selection is checked.
        std::uint64_t tested;
        bool converted;
    };
    // Indices count from 0, and one that exists is enough: {0, 4} converts with a count of 1. {1}
    // is out of range for one page but within five, and {0} is out of range for none. No selection
    // means the whole document, while an empty one, spelled out as a vector so that the optional
    // has a value, selects nothing.
    const Case cases[] = {
        {"no selection", std::nullopt, 1, true},
        {"first page", Pages{{0}}, 1, true},
        {"first of several", Pages{{0, 4}}, 1, true},
        {"second page only", Pages{{1}}, 1, false},
        {"second sheet of a five-sheet ODS", Pages{{1}}, 5, true},
        {"empty selection", Pages{std::vector<std::uint64_t>{}}, 1, false},
        {"package with no pages", Pages{{0}}, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core::OpenOptions options;
        options.pages = c.pages;
        auto document = convert_with_options(
            options, c.tested, [] { return core::metadata_with_page_count(9); },
            []() -> core::Result<core::Document> { return converted_document(); });
        ASSERT_TRUE(document.ok());
        EXPECT_EQ(!document.value().content.empty(), c.converted);
        if (!c.converted) {
            // The 9 is given by the metadata callable, so finding it shows where the result came
            // from.
            EXPECT_EQ(document.value().metadata.page_count, 9u);
            EXPECT_FALSE(document.value().presentation || document.value().relationships ||
                         document.value().interactions);
        }
    }
}

TEST(ConvertWithOptions, PartFlagsStripTheConvertedDocument) {
    core::OpenOptions options;
    options.presentation = false;
    options.relationships = false;
    options.interactions = false;
    auto document = convert_with_options(
        options, 1, [] { return core::new_metadata(); },
        []() -> core::Result<core::Document> { return converted_document(); });
    ASSERT_TRUE(document.ok());
    EXPECT_FALSE(document.value().presentation || document.value().relationships || document.value().interactions);
    EXPECT_EQ(document.value().content.size(), 1u);

    // A failing reader's error comes back with its text unchanged, without added context.
    auto failed = convert_with_options(
        options, 1, [] { return core::new_metadata(); },
        []() -> core::Result<core::Document> { return core::Error("reader failed"); });
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().text(), "reader failed");
}

}  // namespace convert_test
}  // namespace zarn::app
