/*
 * Checks the state of a new document and the helpers that create its optional parts on first use.
 * presentation_mut hands back the same object on later calls, and register_hyperlink creates the
 * relationships part only when it has a link to store. Repeated links are recognised by a set that
 * the caller keeps and passes to each call, not by the stored list.
 */
#include "core/src/document/document.h"

#include "core/src/limits.h"

#include <gtest/gtest.h>

#include <string>

namespace zarn::core {
namespace document_test {

TEST(Document, NewDocumentIsEmptyWithNoOptionalParts) {
    Document document = new_document();
    EXPECT_TRUE(document.content.empty());
    EXPECT_FALSE(document.presentation.has_value());
    EXPECT_FALSE(document.relationships.has_value());
    EXPECT_FALSE(document.interactions.has_value());
    EXPECT_EQ(document.metadata, new_metadata());
    EXPECT_EQ(document.next_node_id.load(), 0u);
    EXPECT_FALSE(document.encrypted);
}

TEST(Document, PresentationIsCreatedOnceAndKeptAfterwards) {
    Document document = new_document();
    Presentation& first = presentation_mut(document);
    EXPECT_TRUE(first.pages.empty());
    first.pages.push_back(PageDef{});
    Presentation& second = presentation_mut(document);
    // Comparing addresses shows that the second call found the existing part; a replacement would
    // also have lost the page added through the first reference.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(second.pages.size(), 1u);
}

TEST(Document, RegisterHyperlinkDeduplicatesThroughTheCallersSeenSet) {
    Document document = new_document();
    SeenUrls seen;
    EXPECT_FALSE(register_hyperlink(document, seen, ""));
    EXPECT_FALSE(document.relationships.has_value());  // an empty URL creates nothing

    EXPECT_TRUE(register_hyperlink(document, seen, "u"));
    EXPECT_TRUE(register_hyperlink(document, seen, "v"));
    EXPECT_FALSE(register_hyperlink(document, seen, "u"));
    ASSERT_TRUE(document.relationships.has_value());
    // Links stay in the order they were first registered, and the repeated "u" adds no entry.
    EXPECT_EQ(document.relationships->hyperlinks, (std::vector<std::string>{"u", "v"}));

    // A second seen-set does not know "u", so the same document gets it twice.
    SeenUrls other;
    EXPECT_TRUE(register_hyperlink(document, other, "u"));
    EXPECT_EQ(document.relationships->hyperlinks.size(), 3u);
}

TEST(Document, RegisterHyperlinkStopsAtTheCapAndRemembersTheRefusal) {
    Document document = new_document();
    // Filling the list directly bypasses the seen set, so the next registration meets the cap
    // itself and not a duplicate.
    relationships_mut(document).hyperlinks.assign(limits::max_relationship_entries, "x");
    SeenUrls seen;
    EXPECT_FALSE(register_hyperlink(document, seen, "late"));
    // A URL in the seen set is therefore not proof that the document's list holds it.
    EXPECT_TRUE(seen.contains("late"));
    EXPECT_EQ(document.relationships->hyperlinks.size(), limits::max_relationship_entries);
}

}  // namespace document_test
}  // namespace zarn::core
