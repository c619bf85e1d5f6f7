/*
 * Checks how markdown_block_text flattens a single block, with its nested blocks, into plain text.
 * One test parses its blocks from Markdown, the other builds a list by hand to control exactly
 * which blocks an item holds.
 */
#include "markdown/src/plain_text.h"

#include "markdown/src/block/block_parser.h"

#include <gtest/gtest.h>

#include <string>

namespace zarn::markdown {
namespace plain_text_test {

TEST(PlainText, BlockTexts) {
    struct Case {
        std::string_view markdown;
        std::string_view text;
    };
    // A short table row is not padded, so "c" has no trailing tab. The thematic break in the quote
    // contributes an empty text that is still joined, giving two newlines.
    const Case cases[] = {
        {"a\nb", "a b"},
        {"a  \nb", "a\nb"},
        {"**a** `c` [l](u) ![alt](i.png) x", "a c l alt x"},
        {"***", ""},
        {"```\nx\ny\n```", "x\ny"},
        {"- a\n- b", "a\nb"},
        {"- a\n  b", "a b"},
        {"| h1 | h2 |\n|-|-|\n| a | b |\n| c |", "h1\th2\na\tb\nc"},
        {"> a\n>\n> ---\n> b", "a\n\nb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markdown);
        WarningList warnings;
        std::vector<MarkdownBlock> blocks = parse_markdown(c.markdown, warnings);
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(markdown_block_text(blocks[0]), c.text);
    }
}

TEST(PlainText, ListItemsKeepEmptyBlockTexts) {
    ListBlock list;
    // Two empty texts joined by a newline give "\n" for this item; another newline separates it
    // from "x", which makes "\n\nx".
    list.items.push_back({MarkdownBlock{ThematicBreakBlock{}}, MarkdownBlock{ParagraphBlock{}}});
    list.items.push_back({MarkdownBlock{CodeBlock{"x", std::nullopt}}});
    EXPECT_EQ(markdown_block_text(MarkdownBlock{std::move(list)}), "\n\nx");
}

}  // namespace plain_text_test
}  // namespace zarn::markdown
