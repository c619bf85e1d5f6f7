/*
 * Checks how reader comments are added to a document, both as a visible section and as records in
 * its interactions. comment_line forms the visible text, and push_comment_section builds the
 * paragraphs and the section with identifiers drawn from the document's counter. The section and
 * the records appear together or not at all: neither is there when no comment has text or when the
 * identifiers run out.
 */
#include "core/src/document/comments.h"

#include "core/src/limits.h"

#include <gtest/gtest.h>

#include <string>

namespace zarn::core {
namespace comments_test {

// Returns a marker text instead of failing, so the caller's comparison shows which shape was
// wrong. Only a paragraph with exactly one inline, and that a text, gives its real content.
std::string paragraph_text(const Block& block) {
    const auto* paragraph = std::get_if<ParagraphBlock>(&block.value);
    if (!paragraph || paragraph->content.size() != 1)
        return "<not a one-text paragraph>";
    const auto* text = std::get_if<TextInline>(&paragraph->content[0].value);
    return text ? text->text : "<not text>";
}

TEST(CommentLine, AuthorBeforeTheText) {
    struct Case {
        std::optional<std::string> author;
        std::string_view text;
        std::string line;
    };
    // An empty author counts as no author, so no lone ": " is put before the text. Line breaks
    // inside the text stay as they are.
    const Case cases[] = {
        {"Ann", "Check this.", "Ann: Check this."},
        {std::nullopt, "Check this.", "Check this."},
        {"", "Check this.", "Check this."},
        {"Ann", "one\ntwo", "Ann: one\ntwo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(comment_line(c.author, c.text), c.line);
    }
}

TEST(CommentSection, EachCommentOnceInTheSectionAndTheInteractions) {
    Document document = new_document();
    (void)alloc_node_id(document);  // 0: the annotated paragraph
    std::vector<ReaderComment> comments;
    // This comment is anchored to identifier 0, taken just above; the next one has no anchor,
    // author or date.
    comments.push_back({0, "Ann", "2024-01-02", "on the paragraph"});
    comments.push_back({std::nullopt, std::nullopt, std::nullopt, "on nothing left"});
    ASSERT_TRUE(push_comment_section(document, std::move(comments)).ok());

    ASSERT_EQ(document.content.size(), 1u);
    const auto* section = std::get_if<SectionBlock>(&document.content[0].value);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->role, SectionRole::named("comments"));
    // Identifiers 1 to 4 go to the two paragraphs and their text inlines, which leaves 5 for the
    // section.
    EXPECT_EQ(section->id, 5u);  // after both paragraphs and their inlines
    ASSERT_EQ(section->children.size(), 2u);
    EXPECT_EQ(paragraph_text(section->children[0]), "Ann: on the paragraph");
    EXPECT_EQ(paragraph_text(section->children[1]), "on nothing left");

    ASSERT_TRUE(document.interactions);
    const std::vector<Comment>& recorded = document.interactions->comments;
    ASSERT_EQ(recorded.size(), 2u);
    // The record keeps the bare text; the "Ann: " prefix belongs only to the line shown in the
    // section.
    EXPECT_EQ(recorded[0], (Comment{0, "Ann", "2024-01-02", "on the paragraph", {}, std::nullopt, std::nullopt}));
    // Without a node of its own text, the comment points at its own line.
    EXPECT_EQ(recorded[1].anchor, block_id(section->children[1]));
    EXPECT_EQ(recorded[1].text, "on nothing left");
}

TEST(CommentSection, NothingWithoutCommentText) {
    Document document = new_document();
    std::vector<ReaderComment> comments;
    // An anchor and an author are not enough: a comment with empty text is dropped, and here that
    // leaves nothing to append.
    comments.push_back({3, "Ann", std::nullopt, ""});
    ASSERT_TRUE(push_comment_section(document, std::move(comments)).ok());
    EXPECT_TRUE(document.content.empty());
    EXPECT_FALSE(document.interactions);
    // Dropped comments must not use up identifiers either.
    EXPECT_EQ(document.next_node_id.load(), 0u);
}

TEST(CommentSection, RunningOutOfIdentifiersAppendsNothing) {
    Document document = new_document();
    // The paragraph and its text inline take the last two identifiers, so the allocation for the
    // section fails after its child was already built. That half-built work must not reach the
    // document.
    document.next_node_id = limits::max_node_ids - 2;  // room for one paragraph, not its section
    std::vector<ReaderComment> comments;
    comments.push_back({std::nullopt, "Ann", std::nullopt, "text"});
    auto pushed = push_comment_section(document, std::move(comments));
    ASSERT_FALSE(pushed.ok());
    EXPECT_EQ(pushed.error().text(), "NodeId allocation limit exceeded");
    EXPECT_TRUE(document.content.empty());
    EXPECT_FALSE(document.interactions);
}

}  // namespace comments_test
}  // namespace zarn::core
