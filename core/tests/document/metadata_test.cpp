/*
 * Checks the defaults of fresh document metadata and the rules for adding bookmarks and footnotes
 * to Relationships. An insert reports its result as an InsertOutcome, and neither a repeated name
 * nor a full map changes the entry already held.
 */
#include "core/src/document/metadata.h"

#include "core/src/limits.h"

#include <gtest/gtest.h>

#include <string>

namespace zarn::core {
namespace metadata_test {

TEST(Metadata, ConstructorsLeaveTextsAbsent) {
    DocumentMetadata empty = new_metadata();
    EXPECT_EQ(empty.page_count, 0u);
    EXPECT_TRUE(empty.properties.empty());
    DocumentMetadata counted = metadata_with_page_count(12);
    EXPECT_EQ(counted.page_count, 12u);
    EXPECT_FALSE(counted.title || counted.author || counted.subject || counted.creator || counted.producer ||
                 counted.creation_date || counted.modification_date);
}

// The two calls pass different anchors, so the final lookup shows which one was kept.
TEST(Relationships, FirstBookmarkOfANameWins) {
    Relationships relationships;
    EXPECT_EQ(insert_bookmark(relationships, "a", Anchor{ResolvedAnchor{7}}), InsertOutcome::Inserted);
    EXPECT_EQ(insert_bookmark(relationships, "a", Anchor{PositionalAnchor{}}), InsertOutcome::AlreadyPresent);
    EXPECT_EQ(relationships.bookmarks.at("a"), Anchor{ResolvedAnchor{7}});
}

TEST(Relationships, FullMapsAnswerFullEvenForKnownNames) {
    Relationships relationships;
    // Stops one entry short of the limit, leaving exactly one free place in each map for the
    // inserts that follow.
    for (std::uint64_t i = 0; i + 1 < limits::max_relationship_entries; ++i) {
        relationships.bookmarks.emplace(std::to_string(i), Anchor{PositionalAnchor{}});
        relationships.footnotes.emplace(std::to_string(i), Footnote{std::to_string(i), {}});
    }
    // The 50,000th distinct entry is still accepted, the next is not.
    EXPECT_EQ(insert_bookmark(relationships, "last", Anchor{PositionalAnchor{}}), InsertOutcome::Inserted);
    EXPECT_EQ(insert_bookmark(relationships, "over", Anchor{PositionalAnchor{}}), InsertOutcome::Full);
    EXPECT_EQ(insert_footnote(relationships, "last", Footnote{"last", {}}), InsertOutcome::Inserted);

    // "new" is in neither map while "0" is in both, yet both answer Full: the size is tested
    // before the name is looked up, so AlreadyPresent is seen only while there is room.
    for (std::string label : {"new", "0"}) {
        SCOPED_TRACE(label);
        EXPECT_EQ(insert_footnote(relationships, label, Footnote{"replacement", {}}), InsertOutcome::Full);
        EXPECT_EQ(insert_bookmark(relationships, label, Anchor{ResolvedAnchor{1}}), InsertOutcome::Full);
    }
    EXPECT_EQ(relationships.footnotes.at("0").label, "0");
    EXPECT_EQ(relationships.footnotes.size(), limits::max_relationship_entries);
}

}  // namespace metadata_test
}  // namespace zarn::core
