// Inputs built to make a careless parser slow, deep or large. Each must load
// within the depth limits; none may take time that grows faster than the
// input (a quadratic rescan would make these tests run for minutes).
#include "markdown/src/load.h"

#include "core/src/document/block_text.h"
#include "markdown/src/convert.h"
#include "markdown/src/inline/inline_parser.h"
#include "markdown/src/limits.h"

#include "markdown/src/page.h"
#include "markdown/tests/render.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

namespace zarn::markdown {
namespace hostile_test {

MarkdownDocument load(const std::string& text) {
    core::NullDiagnostics sink;
    return load_markdown(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), sink);
}

std::string repeat(std::string_view unit, std::size_t count) {
    std::string out;
    out.reserve(unit.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        out += unit;
    return out;
}

// The depth of nested block quotes and list items.
std::size_t block_depth(std::span<const MarkdownBlock> blocks) {
    std::size_t deepest = 0;
    for (const MarkdownBlock& block : blocks) {
        if (const auto* quote = std::get_if<QuoteBlock>(&block.value))
            deepest = std::max(deepest, 1 + block_depth(quote->blocks));
        if (const auto* list = std::get_if<ListBlock>(&block.value)) {
            for (const auto& item : list->items)
                deepest = std::max(deepest, 1 + block_depth(item));
        }
    }
    return deepest;
}

// The plain text of the converted document as writers walk it: blocks
// nested past the core nesting limit are not reached.
std::string converted_text(MarkdownDocument document) {
    core::Result<core::Document> converted = markdown_to_document(std::move(document), {});
    EXPECT_TRUE(converted.ok());
    return converted.ok() ? core::block_text(converted.value().content) : std::string();
}

TEST(HostileInput, DeepQuotesAndListsStopAtTheDepthLimit) {
    // The content past the limit is flattened into the deepest container,
    // keeping its text where every writer reaches it.
    struct Case {
        std::string input;
        std::string_view tail;  // what the deepest paragraph ends with
    };
    const Case cases[] = {
        {repeat("> ", 20'000) + "xyz", "> xyz"},
        {repeat(">", 20'000) + "xyz", ">xyz"},
        {repeat("- ", 20'000) + "xyz", "- xyz"},
        {repeat("1. ", 20'000) + "xyz", "1. xyz"},
        {repeat("> - 1. ", 5'000) + "xyz", "1. xyz"},
        {repeat("> ", 300) + "first\n" + repeat("> ", 300) + "\n" + repeat("> ", 300) + "second", "> second"},
        {repeat("- ", 300) + "a\n" + repeat("  ", 300) + "- b", "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.substr(0, 12));
        MarkdownDocument document = load(c.input);
        EXPECT_EQ(block_depth(document.blocks), std::size_t(limits::max_block_depth));
        ASSERT_FALSE(document.warnings.empty());
        EXPECT_EQ(document.warnings[0].kind, "MaxDepthExceeded");
        std::string text = converted_text(std::move(document));
        EXPECT_TRUE(std::string_view(text).ends_with(c.tail))
            << text.substr(text.size() - std::min<std::size_t>(40, text.size()));
    }
}

TEST(HostileInput, ContinuationLinesUnderDeepNesting) {
    // Every continuation line belongs to all 256 levels at once.
    const std::size_t lines = 100'000;
    const std::string inputs[] = {
        repeat("> ", 300) + "a\n" + repeat("b\n", lines),
        repeat("- ", 300) + "a\n" + repeat("b\n", lines),
        repeat("- ", 300) + "a\n" + repeat("|b\n", lines),
    };
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input.substr(0, 12));
        MarkdownDocument document = load(input);
        EXPECT_EQ(block_depth(document.blocks), std::size_t(limits::max_block_depth));
        std::string text = markdown_page_text(document);
        EXPECT_EQ(std::count(text.begin(), text.end(), 'b'), std::ptrdiff_t(lines));
    }
}

TEST(HostileInput, OneMegabyteLine) {
    const std::string line = repeat("a [b] *c* `d` <e> ~~f~~ &amp; ![g](h) [i](j) \\k _l_ ", (1 << 20) / 64);
    MarkdownDocument document = load(line);
    ASSERT_EQ(document.blocks.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<ParagraphBlock>(document.blocks[0].value));
}

TEST(HostileInput, LongLinesOfOpeners) {
    const std::size_t size = 1 << 18;
    const std::string inputs[] = {
        repeat("[", size),
        repeat("[a](", size / 4),
        repeat("![", size / 2),
        repeat("<", size) + "://>",
        repeat("` ", size / 2),
        repeat("`", size),
        repeat("~~a", size / 3),
        repeat("&#", size / 2),
        repeat("[x][", size / 4),
        repeat("\\", size),
        repeat("[`]` ", size / 5),
        repeat("[", size / 2) + repeat("]", size / 2),
    };
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input.substr(0, 12));
        MarkdownDocument document = load(input);
        EXPECT_EQ(document.blocks.size(), 1u);
    }
}

// The literal text of inlines: text and code as they are, a link as its
// children, an autolink as its text.
void append_literal(std::span<const MarkdownInline> inlines, std::string& out) {
    for (const MarkdownInline& node : inlines) {
        if (const auto* text = std::get_if<TextInline>(&node.value))
            out += text->text;
        else if (const auto* link = std::get_if<LinkInline>(&node.value))
            append_literal(link->children, out);
    }
}

TEST(HostileInput, OpenersPastTheirBudgetStayLiteralText) {
    // Each line's openers outnumber what a text may spend on them. The
    // characters past the budget must stay, and no inline may be made per
    // opener beyond it.
    const std::size_t many = std::max(limits::max_emphasis_delimiters, limits::max_unmatched_openers) + 5'000;
    struct Case {
        std::string input;
        std::size_t budget;  // inlines the openers may make at most
        bool pairs;          // emphasis within the budget uses up marker characters
    };
    const Case cases[] = {
        {repeat("[", many), limits::max_unmatched_openers, false},
        {repeat("![", many), limits::max_unmatched_openers, false},
        {repeat("<", many), limits::max_unmatched_openers, false},
        {"a " + repeat("`", many), limits::max_unmatched_openers, false},
        {repeat("[a](", many), limits::max_unmatched_openers, false},
        {repeat("*_", many), limits::max_emphasis_delimiters, true},
        {repeat("_a*", many), 2 * limits::max_emphasis_delimiters, true},
        {repeat("*a* ", many), 2 * limits::max_emphasis_delimiters, true},
    };
    LinkReferences references;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.substr(0, 12));
        std::vector<MarkdownInline> inlines = parse_markdown_inlines(c.input, references, 0, nullptr);
        EXPECT_LE(inlines.size(), c.budget + 2);
        std::string text;
        append_literal(inlines, text);
        if (!c.pairs) {
            EXPECT_EQ(text, c.input);
        }
        // Whatever lies past the budget is kept as it was written.
        const std::string_view tail = std::string_view(c.input).substr(c.input.size() - 10'000);
        EXPECT_TRUE(text.ends_with(tail));
    }
}

TEST(HostileInput, OpenersThatMatchStillWorkPastTheBudget) {
    const std::string unmatched = repeat("[", limits::max_unmatched_openers + 10);
    const std::string runs = repeat("* ", limits::max_emphasis_delimiters + 10);
    LinkReferences references;
    std::vector<MarkdownInline> inlines =
        parse_markdown_inlines(unmatched + "[t](u) <http://x> `c` " + runs + "end", references, 0, nullptr);
    std::size_t links = 0;
    std::size_t code = 0;
    for (const MarkdownInline& node : inlines) {
        links += std::holds_alternative<LinkInline>(node.value);
        code += std::holds_alternative<CodeInline>(node.value);
    }
    EXPECT_EQ(links, 2u);
    EXPECT_EQ(code, 1u);
    // The runs past the delimiter budget are the end of the last text.
    const auto* last = std::get_if<TextInline>(&inlines.back().value);
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->text.ends_with("* * * end"));
}

TEST(HostileInput, UnbalancedEmphasisRuns) {
    const std::size_t size = 100'000;
    const std::string inputs[] = {
        repeat("*", size) + "a",
        repeat("*a", size / 2),
        repeat("a*", size / 2),
        repeat("*a ", size / 3),
        repeat("_a*", size / 3),
        repeat("*", size / 2) + "a" + repeat("_", size / 2),
        repeat("**a", size / 3) + repeat("*", size / 3),
        repeat("*a", size / 4) + repeat("a*", size / 4),
        repeat("*_", size / 2) + "a" + repeat("_*", size / 2),
    };
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input.substr(0, 12));
        MarkdownDocument document = load(input);
        ASSERT_EQ(document.blocks.size(), 1u);
        // Pairing may use delimiters but never loses other text.
        std::string text = markdown_page_text(document);
        EXPECT_EQ(std::count(text.begin(), text.end(), 'a'), std::count(input.begin(), input.end(), 'a'));
    }
}

TEST(HostileInput, NestedEmphasisFlagsEveryLevel) {
    // 25,000 nested pairs "*a *a ... a* a*"; every text lies inside the outermost.
    const std::size_t pairs = 25'000;
    MarkdownDocument document = load(repeat("*a ", pairs) + repeat("a* ", pairs - 1) + "a*");
    const auto* paragraph = std::get_if<ParagraphBlock>(&document.blocks.at(0).value);
    ASSERT_NE(paragraph, nullptr);
    std::size_t letters = 0;
    for (const MarkdownInline& node : paragraph->inlines) {
        const auto* text = std::get_if<TextInline>(&node.value);
        ASSERT_NE(text, nullptr);
        ASSERT_TRUE(text->italic);
        letters += std::size_t(std::count(text->text.begin(), text->text.end(), 'a'));
    }
    EXPECT_EQ(letters, 2 * pairs);
}

TEST(HostileInput, ManyReferencesAndUses) {
    const std::size_t count = 50'000;
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += "[r" + std::to_string(i) + "]: /u" + std::to_string(i) + "\n";
    text += "\n";
    for (std::size_t i = 0; i < count; ++i)
        text += "[R" + std::to_string(i) + "] ";
    // Nested brackets offer every suffix of the line as a label.
    text += "\n\n" + repeat("[", count) + "r7" + repeat("]", count);
    MarkdownDocument document = load(text);
    ASSERT_EQ(document.blocks.size(), 2u);
    const auto* uses = std::get_if<ParagraphBlock>(&document.blocks[0].value);
    ASSERT_NE(uses, nullptr);
    std::size_t links = 0;
    for (const MarkdownInline& node : uses->inlines)
        links += std::holds_alternative<LinkInline>(node.value);
    EXPECT_EQ(links, count);
}

TEST(HostileInput, OneLongDefinitionUsedManyTimesIsStoredOnce) {
    MarkdownDocument document = load("[r]: /" + std::string(100'000, 'u') + "\n\n" + repeat("[r] ", 100'000));
    const auto* paragraph = std::get_if<ParagraphBlock>(&document.blocks.at(0).value);
    ASSERT_NE(paragraph, nullptr);
    std::vector<const LinkInline*> links;
    for (const MarkdownInline& node : paragraph->inlines) {
        if (const auto* link = std::get_if<LinkInline>(&node.value))
            links.push_back(link);
    }
    ASSERT_EQ(links.size(), 100'000u);
    EXPECT_EQ(links.front()->url.get(), links.back()->url.get());
}

}  // namespace hostile_test
}  // namespace zarn::markdown
