/*
 * Checks how an outline tree becomes bookmarks and how a converted PDF reports its links. The
 * first tests build trees by hand and give them to walk_outline, which adds titles to the bookmark
 * map of a Relationships. The last runs a sample file through open_document and extract_document,
 * then reads the same structure from the result.
 */
#include "app/src/format/pdf/links_and_outline.h"

#include "app/src/format/extract.h"
#include "app/src/format/open.h"
#include "core/src/limits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zarn::app {
namespace pdf_links_and_outline_test {

pdf::OutlineItem item(std::string title, std::vector<pdf::OutlineItem> children = {}) {
    pdf::OutlineItem result;
    result.title = std::move(title);
    result.children = std::move(children);
    return result;
}

// Sorts the names, so the expected lists don't depend on the map's iteration order. The anchor
// check is non-fatal, so a wrong anchor still leaves the full list to compare.
std::vector<std::string> bookmark_names(const core::Relationships& relationships) {
    std::vector<std::string> names;
    for (const auto& [name, anchor] : relationships.bookmarks) {
        EXPECT_EQ(anchor, core::Anchor{core::PositionalAnchor{}});
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(PdfOutlineBookmarks, TitlesDepthFirstEmptyOnesPassedOver) {
    core::Relationships relationships;
    // A repeated title adds no second entry, yet its children are still visited: the second "A"
    // brings in "D".
    walk_outline({item("A", {item(""), item("B", {item("C")})}), item("A", {item("D")}), item("E")}, relationships,
                 0);
    EXPECT_EQ(bookmark_names(relationships), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
}

TEST(PdfOutlineBookmarks, SeventyLevelsGiveSixtyFour) {
    pdf::OutlineItem deepest = item("69");
    // Builds from the inside out, so "0" ends up outermost and each title equals its depth. Depths
    // 0 to 63 are kept.
    for (int level = 68; level >= 0; --level)
        deepest = item(std::to_string(level), {std::move(deepest)});
    core::Relationships relationships;
    walk_outline({std::move(deepest)}, relationships, 0);
    EXPECT_EQ(relationships.bookmarks.size(), 64u);
    EXPECT_TRUE(relationships.bookmarks.contains("63"));
    EXPECT_FALSE(relationships.bookmarks.contains("64"));
}

TEST(PdfOutlineBookmarks, FullMapRefusesTheRest) {
    core::Relationships relationships;
    // Stops one short of the limit, which leaves a single free place.
    for (std::uint64_t i = 0; i + 1 < core::limits::max_relationship_entries; ++i)
        relationships.bookmarks.emplace("filler" + std::to_string(i), core::Anchor{});
    // "P" takes the last place; everything after it is refused.
    walk_outline({item("P", {item("A"), item("B", {item("X")}), item("C")}), item("D")}, relationships, 0);
    EXPECT_TRUE(relationships.bookmarks.contains("P"));
    EXPECT_FALSE(relationships.bookmarks.contains("A"));
    EXPECT_EQ(relationships.bookmarks.size(), core::limits::max_relationship_entries);
}

TEST(PdfLinksConversion, HyperlinksOncePerDocumentAndBookmarks) {
    auto opened = open_document(std::string(ZARN_SOURCE_DIR) + "/pdf/tests/data/links/links.pdf",
                                core::default_open_options());
    ASSERT_TRUE(opened.ok()) << opened.error().text();
    auto converted = extract_document(std::move(opened).value());
    ASSERT_TRUE(converted.ok()) << converted.error().text();
    ASSERT_TRUE(converted.value().relationships);
    const core::Relationships& relationships = *converted.value().relationships;
    // The comparison is ordered, so it checks the sequence of the targets as well as their
    // uniqueness.
    EXPECT_EQ(relationships.hyperlinks,
              (std::vector<std::string>{"https://example.org/guide", "http://example.com/a?b=c&d=e", "#section.2",
                                        "mailto:someone@example.net", "#section.1", "#subsection.1.1"}));
    EXPECT_EQ(bookmark_names(relationships),
              (std::vector<std::string>{"Background", "Caf\xC3\xA9 & more", "Deep roots", "Details", "End",
                                        "Introduction"}));
}

}  // namespace pdf_links_and_outline_test
}  // namespace zarn::app
