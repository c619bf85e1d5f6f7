/*
 * Tests the block parser on short Markdown samples and on large generated texts. Most tests run a
 * table of cases through parse, which renders the blocks as compact text to compare with an
 * expected string. The stretch tests parse one text twice, whole and through a consumer that is
 * handed pieces, and require the same blocks and warnings from both. The depth tests walk down the
 * block tree to count how many containers were opened.
 */
#include "markdown/src/block/block_parser.h"

#include "markdown/tests/render.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::markdown {
namespace block_parser_test {

using testing::render_blocks;

// An input and the rendering wanted for it: "a\nb" gives a line P T"a" SB T"b", a paragraph of two
// texts with a soft break between them. Children of a container are indented by two more spaces.
struct Case {
    std::string_view text;
    std::string_view expected;
};

// The warnings are dropped here; tests that care about them call parse_markdown with a list of
// their own.
std::string parse(std::string_view text) {
    WarningList warnings;
    return render_blocks(parse_markdown(text, warnings));
}

void expect_cases(std::span<const Case> cases) {
    for (const Case& c : cases) {
        // Adds the input to a failure message, since the cases share one assertion. EXPECT_EQ lets
        // the remaining cases run after a failure.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse(c.text), c.expected);
    }
}

// Covers both heading styles and their near misses: no space after '#', seven '#' characters, and
// an underline with more text directly after it ("a\n===\nb"), which leave a paragraph. Six spaces
// of indent do not stop a '#' heading, and "= = =" counts as an underline.
TEST(BlockParser, Headings) {
    const Case cases[] = {
        {"# Title #", "H1 T\"Title\"\n"},
        {"#Title", "P T\"#Title\"\n"},
        {"####### x", "P T\"####### x\"\n"},
        {"      ## x", "H2 T\"x\"\n"},
        {"Title\n===", "H1 T\"Title\"\n"},
        {"Title\n---", "H2 T\"Title\"\n"},
        {"Two\nlines\n= = =", "H1 T\"Two\" SB T\"lines\"\n"},
        {"Title\n***", "P T\"Title\" SB T\"***\"\n"},
        {"a\n===\nb", "P T\"a\" SB T\"===\" SB T\"b\"\n"},
        {"#\n", "H1 \n"},
    };
    expect_cases(cases);
}

// Covers what ends a paragraph and what stays in it. LF, CRLF and a lone CR all break lines, a
// reference definition splits the text around it into two paragraphs, and indentation at the start
// of a line is kept as text. A line that looks like a table header but has no delimiter line after
// it becomes a paragraph of its own.
TEST(BlockParser, ParagraphsAndBreaks) {
    const Case cases[] = {
        {"a\nb\n\nc", "P T\"a\" SB T\"b\"\nP T\"c\"\n"},
        {"a\r\nb\rc", "P T\"a\" SB T\"b\" SB T\"c\"\n"},
        {"***\n---\n___", "HR\nHR\nHR\n"},
        {"para\n- x", "P T\"para\"\nLIST bullet start=1\n  ITEM\n    P T\"x\"\n"},
        {"para\n# h", "P T\"para\"\nH1 T\"h\"\n"},
        {"para\n> q", "P T\"para\"\nQUOTE\n  P T\"q\"\n"},
        {"para\n[a]: /u\nnext", "P T\"para\"\nP T\"next\"\n"},
        {"  indented start\n   lines", "P T\"  indented start\" SB T\"   lines\"\n"},
        {"![alt](img.png)", "IMG\"alt\"<img.png>\n"},
        // Trailing spaces are text, so the image is no longer alone.
        {"![alt](img.png)  ", "P I\"alt\"<img.png> T\"  \"\n"},
        {"![alt](img.png) text", "P I\"alt\"<img.png> T\" text\"\n"},
        {"| a |\nnot a delimiter", "P T\"| a |\"\nP T\"not a delimiter\"\n"},
        // Plain lines, then a line with inline syntax: the lines before it,
        // hard breaks and all, are parsed with it as one text.
        {"a  \nb\n*c*", "P T\"a\" HB T\"b\" SB T\"c\"i\n"},
        {"*a\nb  \nc*", "P T\"a\"i SB T\"b\"i HB T\"c\"i\n"},
        {"plain *open\nstill plain\nclose* end", "P T\"plain \" T\"open\"i SB T\"still plain\"i SB T\"close\"i T\" end\"\n"},
        {"a  \nb\n[x](/u)", "P T\"a\" HB T\"b\" SB L</u>(T\"x\")\n"},
        // Plain lines before a setext underline or a table keep the last
        // line's trailing spaces.
        {"a  \nb  \n---", "H2 T\"a\" HB T\"b  \"\n"},
        {"a\nb  \n| h |\n|---|", "P T\"a\" SB T\"b  \"\nTABLE cols=1\n  HEAD T\"h\"\n"},
    };
    expect_cases(cases);
}

// A fence is closed only by a run of its own character that is at least as long: four backticks
// are not closed by three but are by five. The indent of the opening fence is taken off the
// content lines as far as they have it, so under a two-space fence "    two" keeps two spaces and
// "none" loses nothing. An indented line after a paragraph starts code instead of continuing the
// text.
TEST(BlockParser, Code) {
    const Case cases[] = {
        {"````\ncode\n```\n`````", "CODE<>\"code\n```\"\n"},
        {"```lang extra\nx\n```", "CODE<lang>\"x\"\n"},
        {"```a`b\nx", "P T\"`\" T\"`\" C\"a\" T\"b\" SB T\"x\"\n"},
        {"  ```\n    two\n  one\nnone\n```", "CODE<>\"  two\none\nnone\"\n"},
        {"~~~\n```\n~~~", "CODE<>\"```\"\n"},
        {"    code\n\n\tmore\n\n\nafter", "CODE<>\"code\n\nmore\"\nP T\"after\"\n"},
        {"para\n    code", "P T\"para\"\nCODE<>\"code\"\n"},
        {"```\n", "CODE<>\"\"\n"},
    };
    expect_cases(cases);
}

// An indented bullet below a bullet becomes a sibling, so "- a\n  - b\n- c" is one list of three
// items, while an indented ordered item opens an inner list. A blank line between items does not
// end the list, but a marker of the other kind starts a new one. The start number comes from the
// first item alone: "3." then "7." gives start=3.
TEST(BlockParser, Lists) {
    const Case cases[] = {
        {"- a\n  - b\n- c",
         "LIST bullet start=1\n  ITEM\n    P T\"a\"\n  ITEM\n    P T\"b\"\n  ITEM\n    P T\"c\"\n"},
        {"- a\n  1. b", "LIST bullet start=1\n  ITEM\n    P T\"a\"\n    LIST ordered start=1\n      ITEM\n        P T\"b\"\n"},
        {"- a\n\n- b", "LIST bullet start=1\n  ITEM\n    P T\"a\"\n  ITEM\n    P T\"b\"\n"},
        {"- a\n\n1. b",
         "LIST bullet start=1\n  ITEM\n    P T\"a\"\nLIST ordered start=1\n  ITEM\n    P T\"b\"\n"},
        {"3. x\n7. y", "LIST ordered start=3\n  ITEM\n    P T\"x\"\n  ITEM\n    P T\"y\"\n"},
        {"- item\n    code", "LIST bullet start=1\n  ITEM\n    P T\"item\" SB T\"code\"\n"},
        {"- a\ncontinued", "LIST bullet start=1\n  ITEM\n    P T\"a\" SB T\"continued\"\n"},
        {"- a\n> q", "LIST bullet start=1\n  ITEM\n    P T\"a\"\nQUOTE\n  P T\"q\"\n"},
        {"-", "LIST bullet start=1\n  ITEM\n    P \n"},
        // The item's only line is a definition, which the item then shows as text.
        {"- [d]: /u", "LIST bullet start=1\n  ITEM\n    P L</u>(T\"d\") T\": /u\"\n"},
        {"- - x", "LIST bullet start=1\n  ITEM\n    LIST bullet start=1\n      ITEM\n        P T\"x\"\n"},
        {"- a\n\n\npara", "LIST bullet start=1\n  ITEM\n    P T\"a\"\nP T\"para\"\n"},
    };
    expect_cases(cases);
}

// A plain line after a quoted paragraph joins it, but a list marker ends the quote. Four spaces
// before '>' still make a quote, not indented code.
TEST(BlockParser, BlockQuotes) {
    const Case cases[] = {
        {"> a\n> b", "QUOTE\n  P T\"a\" SB T\"b\"\n"},
        {"> a\nlazy", "QUOTE\n  P T\"a\" SB T\"lazy\"\n"},
        {"> a\n>\n> b", "QUOTE\n  P T\"a\"\n  P T\"b\"\n"},
        {"> a\n- b", "QUOTE\n  P T\"a\"\nLIST bullet start=1\n  ITEM\n    P T\"b\"\n"},
        {"> # h\n> > inner", "QUOTE\n  H1 T\"h\"\n  QUOTE\n    P T\"inner\"\n"},
        {">", "QUOTE\n"},
        {"    > quoted", "QUOTE\n  P T\"quoted\"\n"},
    };
    expect_cases(cases);
}

// Quotes nested around the depth where a level stops stripping markers as it
// reads and keeps views of its own, with lazy lines and a closing paragraph.
TEST(BlockParser, DeepQuotesKeepTheirLines) {
    for (std::size_t depth : {1u, 7u, 8u, 9u, 10u, 17u, 30u}) {
        SCOPED_TRACE(depth);
        std::string markers;
        // Alternates " > " and ">", so that markers with and without spaces around them are
        // stripped at every depth tried.
        for (std::size_t i = 0; i < depth; ++i)
            markers += i % 2 ? ">" : " > ";
        // The lazy line has no markers and still joins the innermost paragraph. The line of
        // markers alone ends that paragraph but not the quotes, so "c" is a second paragraph at
        // the same depth; only the empty line closes them before "after".
        std::string text = markers + "a\n" + markers + "b\nlazy\n" + markers + "\n" + markers + "c\n\nafter";
        std::string expected;
        for (std::size_t i = 0; i < depth; ++i)
            expected += std::string(2 * i, ' ') + "QUOTE\n";
        std::string indent(2 * depth, ' ');
        expected += indent + "P T\"a\" SB T\"b\" SB T\"lazy\"\n" + indent + "P T\"c\"\nP T\"after\"\n";
        EXPECT_EQ(parse(text), expected);
    }
}

// Paragraphs long enough that the inline parser hands its buffer over, in
// the shapes that end a paragraph differently; each is followed by a short
// paragraph, which must not see anything of the long one.
TEST(BlockParser, LongParagraphs) {
    struct LongCase {
        std::string_view prefix;  // of every line of the long paragraph
        std::string_view ending;  // the line after it
        std::string_view expected_kind;
        std::string_view expected_end;  // how the long block's rendering ends
    };
    // The ending decides what becomes of the last line, w2999. A "|---|" turns it into a table
    // header, so there the paragraph ends with w2998, while "***" is just one more line of text.
    const LongCase cases[] = {
        {"", "", "P ", "T\"w2999\"\n"},
        {"> ", "", "QUOTE\n  P ", "T\"w2999\"\n"},
        {"", "====", "H1 ", "T\"w2999\"\n"},
        {"", "|---|", "P ", "T\"w2998\"\nTABLE cols=1\n  HEAD T\"w2999\"\n"},
        {"", "***", "P ", "T\"w2999\" SB T\"***\"\n"},
    };
    constexpr int line_count = 3000;
    for (const LongCase& c : cases) {
        SCOPED_TRACE(std::string(c.prefix) + "/" + std::string(c.ending));
        std::string text;
        for (int i = 0; i < line_count; ++i)
            text += std::string(c.prefix) + "w" + std::to_string(i) + "\n";
        text += std::string(c.ending) + "\n\nshort *one*";
        std::string rendered = parse(text);
        EXPECT_TRUE(rendered.starts_with(std::string(c.expected_kind) + "T\"w0\" SB T\"w1\" SB"));
        // The short paragraph marks where the long block stops. The assertion must come before
        // substr, because npos + 1 would wrap to 0; last + 1 keeps the newline that ends the long
        // block.
        std::size_t last = rendered.find("\nP T\"short \" T\"one\"i\n");
        ASSERT_NE(last, std::string::npos);
        std::string_view long_block = std::string_view(rendered).substr(0, last + 1);
        // On failure only the last 40 bytes are shown, not the rendering of 3000 lines.
        EXPECT_TRUE(long_block.ends_with(c.expected_end)) << long_block.substr(long_block.size() - 40);
    }
}

// The header needs no outer pipes, but "--- | ---" without a leading pipe starts no table here.
// Lines before the header stay a paragraph, and a blank line or a line without pipes ends the
// body. An escaped pipe splits the text into two nodes but not into two cells.
TEST(BlockParser, Tables) {
    const Case cases[] = {
        {"| a | b |\n|---|:-:|\n| 1 | 2 |", "TABLE cols=2\n  HEAD T\"a\" | T\"b\"\n  ROW T\"1\" | T\"2\"\n"},
        {"a | b\n| --- | --- |", "TABLE cols=2\n  HEAD T\"a\" | T\"b\"\n"},
        {"a | b\n--- | ---", "P T\"a | b\" SB T\"--- | ---\"\n"},
        {"intro\nmore\n| a |\n|---|\n| 1 |",
         "P T\"intro\" SB T\"more\"\nTABLE cols=1\n  HEAD T\"a\"\n  ROW T\"1\"\n"},
        {"| a |\n|---|\n| 1 |\nafter", "TABLE cols=1\n  HEAD T\"a\"\n  ROW T\"1\"\nP T\"after\"\n"},
        {"| a |\n|---|\n\n| 1 |", "TABLE cols=1\n  HEAD T\"a\"\nP T\"| 1 |\"\n"},
        {"| a \\| b |\n|-|", "TABLE cols=1\n  HEAD T\"a \" T\"| b\"\n"},
        {"| *e* | [l](u) |\n|-|-|", "TABLE cols=2\n  HEAD T\"e\"i | L<u>(T\"l\")\n"},
        {"> | a |\n> |---|", "QUOTE\n  TABLE cols=1\n    HEAD T\"a\"\n"},
    };
    expect_cases(cases);
}

// Definitions are collected from the whole document before links resolve, so one may come after
// its use, sit in a quoted list or even stand inside a code block. Labels match whatever their
// case, and of two definitions for one label the later wins: /b, not /a. A title may stand on the
// next line, but only if nothing else follows it there and the definition has no title yet; junk
// after a title on the definition's own line makes the whole line text.
TEST(BlockParser, ReferenceDefinitionsResolveEverywhere) {
    const Case cases[] = {
        {"[x]\n\n[X]: /late", "P L</late>(T\"x\")\n"},
        {"[Foo]: /a\n[foo]: /b\n[FOO] [foo]", "P L</b>(T\"FOO\") T\" \" L</b>(T\"foo\")\n"},
        {"> - [d]: /quoted\n\n[d]", "QUOTE\n  LIST bullet start=1\n    ITEM\n      P L</quoted>(T\"d\") T\": /quoted\"\nP L</quoted>(T\"d\")\n"},
        {"```\n[c]: /in-code\n```\n[c]", "CODE<>\"[c]: /in-code\"\nP L</in-code>(T\"c\")\n"},
        {"[x]: <>\n[x]", "P L<>(T\"x\")\n"},
        {"[]: /u\n[x]:", "P T\"[]: /u\" SB T\"[x]:\"\n"},
        // A title, on the line or the next, stays out of the URL and the text.
        {"[r]: https://example.com/reference \"Reference title\"\n[r]",
         "P L<https://example.com/reference>(T\"r\")\n"},
        {"[r]: /u\n   'Next line'\n[r]", "P L</u>(T\"r\")\n"},
        {"[r]: /u 'own'\n'not its title'\n[r]", "P T\"'not its title'\" SB L</u>(T\"r\")\n"},
        {"[r]: /u\n\"title\" and text\n[r]", "P T\"\"title\" and text\" SB L</u>(T\"r\")\n"},
        {"> [q]: /quoted\n> (In the quote)\n\n[q]", "QUOTE\nP L</quoted>(T\"q\")\n"},
        {"[r]: /u \"title\" junk\n[r]", "P T\"[r]: /u \"title\" junk\" SB T\"[r]\"\n"},
    };
    expect_cases(cases);
}

TEST(BlockParser, Warnings) {
    struct WarningCase {
        std::string_view text;
        std::vector<MarkdownWarning> expected;
    };
    // The line given for an unclosed fence is one past the last line: the first text has 10 lines
    // and reports 11. The last case expects nothing, because table cells are parsed without a
    // warning list and an unresolved link in one stays silent.
    const WarningCase cases[] = {
        {"```\n1\n2\n3\n4\n5\n6\n7\n8\n9", {{"UnclosedCodeFence", "unclosed fenced code block at line 11"}}},
        {"> ```\n> x", {{"UnclosedCodeFence", "unclosed fenced code block at line 3"}}},
        {"| a |\n|-|-|", {{"TableCellMismatch", "table header has 1 cells but separator defines 2 columns"}}},
        {"| a | b |\n|---|---|\n| 1 |", {{"TableCellMismatch", "table row 1 has 1 cells but expected 2"}}},
        {"[t][missing]", {{"UnresolvedReferenceLink", "unresolved reference link [t][missing]"}}},
        {"- [t][gone]", {{"UnresolvedReferenceLink", "unresolved reference link [t][gone]"}}},
        {"| [t][x] |\n|-|", {}},
    };
    for (const WarningCase& c : cases) {
        SCOPED_TRACE(c.text);
        WarningList warnings;
        (void)parse_markdown(c.text, warnings);
        EXPECT_EQ(warnings.warnings(), c.expected);
    }
}

// Keeps what a stretched parse hands on, and the size of each stretch;
// quotes and paragraphs handed on open are rebuilt whole.
struct KeptStretches final : BlockStretchConsumer {
    // The bottom of the stack points at this object's own `blocks`, so a copied or moved consumer
    // would still write into the old one.
    KeptStretches() { open.push_back(&blocks); }
    void take(std::vector<MarkdownBlock>& stretch) override {
        // Only stretches of the top level are measured; those handed on inside an open quote are
        // not recorded.
        if (open.size() == 1)
            sizes.push_back(stretch.size());
        for (MarkdownBlock& block : stretch)
            open.back()->push_back(std::move(block));
    }
    void open_quote() override {
        ++quotes_opened;
        open.back()->push_back(MarkdownBlock{QuoteBlock{}});
        // The pointer into the parent's vector stays valid because new blocks go only to the
        // innermost open container. The parent can grow again, and move its elements, only after
        // close_quote has popped this entry.
        open.push_back(&std::get_if<QuoteBlock>(&open.back()->back().value)->blocks);
    }
    void close_quote() override {
        // The bottom entry must never be popped, since it stands for the document itself.
        ASSERT_GT(open.size(), 1u);
        open.pop_back();
    }
    void paragraph_part(std::vector<MarkdownInline>& inlines) override {
        // Every part but the last ends at a line break.
        if (!paragraph.empty()) {
            EXPECT_TRUE(std::holds_alternative<SoftBreak>(paragraph.back().value) ||
                        std::holds_alternative<HardBreak>(paragraph.back().value));
        }
        // Parts gather in `paragraph` until close_paragraph turns them into one block; a paragraph
        // that comes whole arrives through take and is not counted.
        ++parts;
        for (MarkdownInline& node : inlines)
            paragraph.push_back(std::move(node));
    }
    void close_paragraph() override {
        open.back()->push_back(MarkdownBlock{ParagraphBlock{std::move(paragraph)}});
        // Brings the moved-from vector to a known empty state, which the next paragraph's first
        // part relies on to skip the line break check.
        paragraph.clear();
    }
    std::vector<MarkdownBlock> blocks;
    // The block lists now being filled, outermost first; size 1 means no quote is open.
    std::vector<std::vector<MarkdownBlock>*> open;
    std::vector<MarkdownInline> paragraph;
    std::vector<std::size_t> sizes;
    std::size_t parts = 0;
    std::size_t quotes_opened = 0;
};

TEST(BlockParser, StretchesHandOnTheBlocksAndWarningsOfTheWholeParse) {
    std::string paragraphs;
    for (int i = 0; i < 600; ++i)
        paragraphs.append("p").append(std::to_string(i)).append("\n\n");
    // Constructs that span lines and read ahead, a warning, and links whose
    // definition comes after the stretches that use them.
    std::string mixed;
    // In each round the table header has one cell and its body row two, which gives one warning
    // per round, 300 in all. The definition of [d] comes last, so links in the first stretch
    // already depend on the end of the text.
    for (int i = 0; i < 300; ++i)
        mixed += "> q [l][d]\nlazy\n\n- a\n- b\n\nh\n| x |\n|---|\n| 1 | 2 |\n\n";
    mixed += "[d]: http://d.org\n";
    struct StretchCase {
        std::string name;
        std::string text;
        std::vector<std::size_t> sizes;  // empty: not checked
    };
    // 600 paragraphs come in stretches of 256, 256 and 88 blocks.
    const StretchCase cases[] = {
        {"empty", "", {}},
        {"one block", "# h", {1}},
        {"paragraphs", paragraphs, {256, 256, 88}},
        {"mixed", mixed, {}},
    };
    for (const StretchCase& c : cases) {
        SCOPED_TRACE(c.name);
        WarningList whole_warnings;
        std::vector<MarkdownBlock> whole = parse_markdown(c.text, whole_warnings);
        WarningList warnings;
        KeptStretches kept;
        parse_markdown_stretches(c.text, warnings, kept);
        EXPECT_EQ(kept.blocks, whole);
        EXPECT_EQ(warnings.warnings(), whole_warnings.warnings());
        // An empty list of sizes means unchecked, except for the empty text, where it means that
        // no stretch may be handed on.
        if (!c.sizes.empty() || c.text.empty()) {
            EXPECT_EQ(kept.sizes, c.sizes);
        }
        for (std::size_t size : kept.sizes)
            EXPECT_GT(size, 0u);
    }
}

// `count` lines, each `prefix` and a word of its own.
std::string numbered_lines(std::string_view prefix, int count, std::string_view suffix = "") {
    // The suffix goes before the newline, so it can add a line of its own: prefix "> " with suffix
    // "\n>" gives "> w0", ">", "> w1", ">", which is a run of separate quoted paragraphs.
    std::string text;
    for (int i = 0; i < count; ++i)
        text.append(prefix).append("w").append(std::to_string(i)).append(suffix).append("\n");
    return text;
}

TEST(BlockParser, LongParagraphsOfQuotesComeInPartsThatRebuildTheWholeParse) {
    // Enough lines that a paragraph of them is handed on in parts.
    constexpr int long_run = 20000;
    const std::string quoted = numbered_lines("> ", long_run);
    struct PartCase {
        std::string name;
        std::string text;
        bool in_parts;
    };
    // The cases vary what surrounds the long run and what ends it. The true ones must arrive in
    // more than one part; the false ones, ended by a setext underline or held in a list item, must
    // arrive without a single paragraph_part call.
    const PartCase cases[] = {
        {"a quoted paragraph", quoted, true},
        {"a paragraph of the document", numbered_lines("", long_run), true},
        {"with blocks before and after, inside and outside the quote",
         "# t\n\npara\n\n> # h\n> \n" + quoted + ">\n> after\n\nnext\n", true},
        {"nested quotes", numbered_lines("> > > ", long_run) + "> > \n> > tail\n", true},
        {"many blocks after it in the quote", quoted + numbered_lines(">\n> ", 600), true},
        {"lazy continuation lines", quoted + numbered_lines("", long_run), true},
        {"hard breaks", numbered_lines("> ", long_run, "  ") + "> end  \n", true},
        {"inline syntax further on", quoted + "> *a\n> b* [l](u)\n", true},
        {"a last line that heads a table", quoted + "> | a | b |\n> |---|---|\n> | 1 | 2 |\n", true},
        {"a thematic break ending it", quoted + "> ***\n", true},
        {"a setext underline ending it", quoted + "> ---\n", false},
        {"a lazy setext underline", quoted + "===\n", false},
        {"in a list item", "- a\n" + numbered_lines("  ", long_run), false},
        {"a quote in a list item", "- > a\n" + numbered_lines("  ", long_run), false},
    };
    for (const PartCase& c : cases) {
        SCOPED_TRACE(c.name);
        WarningList whole_warnings;
        std::vector<MarkdownBlock> whole = parse_markdown(c.text, whole_warnings);
        WarningList warnings;
        KeptStretches kept;
        parse_markdown_stretches(c.text, warnings, kept);
        // Every quote and paragraph handed on open must have been closed by the end; a missing
        // close call would leave something on the stack or in `paragraph`.
        EXPECT_EQ(kept.open.size(), 1u);
        EXPECT_TRUE(kept.paragraph.empty());
        // Comparing inside EXPECT_TRUE keeps a failure from printing two trees of many thousand
        // nodes.
        EXPECT_TRUE(kept.blocks == whole);
        EXPECT_EQ(warnings.warnings(), whole_warnings.warnings());
        if (c.in_parts)
            EXPECT_GT(kept.parts, 1u);
        else
            EXPECT_EQ(kept.parts, 0u);
    }
}

TEST(BlockParser, QuotesOfManyBlocksAreOpenedAndRebuildTheWholeParse) {
    // 600 quoted paragraphs: more than a stretch of blocks.
    const std::string paragraphs = numbered_lines("> ", 600, "\n>");
    std::string mixed;
    // The rounds are joined by lines that start with '>', so all 200 make up one quote. Only the
    // empty line at the end closes it, which puts the definition outside.
    for (int i = 0; i < 200; ++i)
        mixed += "> q [l][d]\n> - a\n> - b\n>\n> h\n> | x |\n> |---|\n> | 1 | 2 |\n>\n";
    mixed += "\n[d]: http://d.org\n";
    struct QuoteCase {
        std::string name;
        std::string text;
        std::size_t quotes_opened;
    };
    // A quote is expected to be opened only when it holds many blocks: 600 paragraphs open one,
    // nesting them two deep opens two, and ten paragraphs come as a finished block with no
    // open_quote call.
    const QuoteCase cases[] = {
        {"a quote of many paragraphs", paragraphs, 1},
        {"with blocks before and after it", "# t\n\npara\n\n" + paragraphs + "\nnext\n", 1},
        {"nested, with blocks of the outer quote after", numbered_lines("> > ", 600, "\n> >") + ">\n> tail\n",
         2},
        {"lists, tables and a later link definition", mixed, 1},
        {"a quote of few blocks stays whole", numbered_lines("> ", 10, "\n>"), 0},
    };
    for (const QuoteCase& c : cases) {
        SCOPED_TRACE(c.name);
        WarningList whole_warnings;
        std::vector<MarkdownBlock> whole = parse_markdown(c.text, whole_warnings);
        WarningList warnings;
        KeptStretches kept;
        parse_markdown_stretches(c.text, warnings, kept);
        EXPECT_EQ(kept.open.size(), 1u);
        EXPECT_TRUE(kept.blocks == whole);
        EXPECT_EQ(warnings.warnings(), whole_warnings.warnings());
        EXPECT_EQ(kept.quotes_opened, c.quotes_opened);
    }
}

TEST(BlockParser, QuotesNestedPastTheDepthLimitFlatten) {
    std::string text;
    for (int i = 0; i < 258; ++i)
        text += "> ";
    text += "x";
    WarningList warnings;
    std::vector<MarkdownBlock> blocks = parse_markdown(text, warnings);
    int quotes = 0;
    const std::vector<MarkdownBlock>* level = &blocks;
    // Goes down as long as a level holds nothing but one quote, and so stops at the first level
    // with other content.
    while (level->size() == 1 && std::holds_alternative<QuoteBlock>((*level)[0].value)) {
        ++quotes;
        level = &std::get_if<QuoteBlock>(&(*level)[0].value)->blocks;
    }
    // The quote met at the deepest level opens no container; its text stays.
    EXPECT_EQ(quotes, 256);
    // Of the 258 markers 256 open quotes, the next is consumed without opening one, and the last
    // stays in the text as "> x".
    EXPECT_EQ(render_blocks(*level), "P T\"> x\"\n");
    EXPECT_EQ(warnings.warnings(),
              (std::vector<MarkdownWarning>{{"MaxDepthExceeded", "blockquote nesting depth exceeded at line 2"}}));
}

TEST(BlockParser, ListsNestedPastTheDepthLimitFlatten) {
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "- ";
    text += "x";
    WarningList warnings;
    std::vector<MarkdownBlock> blocks = parse_markdown(text, warnings);
    int lists = 0;
    const std::vector<MarkdownBlock>* level = &blocks;
    while (level->size() == 1 && std::holds_alternative<ListBlock>((*level)[0].value)) {
        ++lists;
        // The first item is itself a list of blocks and becomes the next level to look at.
        level = &std::get_if<ListBlock>(&(*level)[0].value)->items[0];
    }
    EXPECT_EQ(lists, 256);
    // The list met at the deepest level opens no container: its item's text,
    // with the markers that were not parsed, is a paragraph of that level.
    std::string rest;
    // 256 markers opened lists and one more was consumed at the limit, which leaves 300 - 257 = 43
    // in the text.
    for (int i = 0; i < 300 - 257; ++i)
        rest += "- ";
    EXPECT_EQ(render_blocks(*level), "P T\"" + rest + "x\"\n");
    // Must stop the test on a wrong count, because the lines below index the first warning. The
    // count also shows that the leftover markers add no warnings of their own.
    ASSERT_EQ(warnings.warnings().size(), 1u);
    EXPECT_EQ(warnings.warnings()[0].kind, "MaxDepthExceeded");
    EXPECT_EQ(warnings.warnings()[0].message, "list nesting depth exceeded at line 2");
}

}  // namespace block_parser_test
}  // namespace zarn::markdown
