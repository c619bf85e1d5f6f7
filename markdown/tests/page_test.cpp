/*
 * Parses Markdown and checks the four page views derived from its blocks: plain text, lines, spans
 * and tables. The input goes through parse_markdown directly rather than the byte loader, so
 * encoding plays no part here. Spans and lines number their vertical positions by different rules,
 * and one test sets both side by side on the same document.
 */
#include "markdown/src/page.h"

#include "markdown/src/block/block_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace zarn::markdown {
namespace page_test {

MarkdownDocument parse(std::string_view text) {
    // The parser needs a list to write to, but its contents are dropped here, so the returned
    // document has no warnings even for input that caused some.
    WarningList warnings;
    MarkdownDocument document;
    document.blocks = parse_markdown(text, warnings);
    return document;
}

// "text@y" per span, bold and italic marked "+b" and "+i".
std::string describe(const std::vector<core::TextSpan>& spans) {
    std::string out;
    for (const core::TextSpan& span : spans) {
        if (!out.empty())
            out += ", ";
        // The text is not escaped, so a hard break shows up as a real newline between the quotes.
        // The position is cut to a whole number.
        out += "'" + span.text + "'@" + std::to_string(int(span.y));
        if (span.is_bold)
            out += "+b";
        if (span.is_italic)
            out += "+i";
    }
    return out;
}

TEST(MarkdownPage, EmptyDocument) {
    MarkdownDocument document = parse("");
    EXPECT_EQ(markdown_page_text(document), "");
    EXPECT_TRUE(markdown_page_lines(document).empty());
    EXPECT_TRUE(markdown_page_spans(document).empty());
    EXPECT_TRUE(markdown_page_tables(document).empty());
}

TEST(MarkdownPage, Text) {
    struct Case {
        std::string_view markdown;
        std::string_view text;
    };
    // Thematic breaks and empty headings add neither text nor a separator: "T" and "para more" are
    // one newline apart despite the "***" between them. A soft break reads as a space, a hard
    // break as a newline.
    const Case cases[] = {
        {"***\n\n---", ""},
        {"# T\n\n***\n\npara\nmore", "T\npara more"},
        {"a  \nb", "a\nb"},
        {"#\n\nx", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markdown);
        EXPECT_EQ(markdown_page_text(parse(c.markdown)), c.text);
    }
}

TEST(MarkdownPage, SpansAndLinesCountDifferently) {
    MarkdownDocument document = parse(
        "#\n\n"
        "**b** *i* `c` [l](u) ![alt](p.png) x  \ny\n\n"
        "```\none\n\ntwo\n```\n\n"
        "---\n\n"
        "| h |\n|-|\n|  |\n| d |\n\n"
        "> - q\n\n"
        "![](empty.png)\n\n"
        "![pic](p.png)");
    // Here the empty heading does use up position 0, so the paragraph starts at 1. Code takes one
    // position per line, blank ones included (2 to 4). The empty table row takes 6, which puts "d"
    // at 7, while the thematic break and the image without alt text take none.
    EXPECT_EQ(describe(markdown_page_spans(document)),
              "'b'@1+b, ' '@1, 'i'@1+i, ' '@1, 'c'@1, ' '@1, 'l'@1, ' '@1, 'alt'@1, ' x'@1, '\n'@1, 'y'@1, "
              "'one'@2, ''@3, 'two'@4, 'h'@5, 'd'@7, 'q'@8, 'pic'@9");

    // Line baselines start at 0 and advance only for lines that exist. The blank code line is one
    // of them, with a single empty span, which is why "2:1" appears.
    std::vector<core::TextLine> lines = markdown_page_lines(document);
    std::string baselines;
    for (const core::TextLine& line : lines)
        baselines += std::to_string(int(line.baseline)) + ":" + std::to_string(line.spans.size()) + " ";
    // The empty heading and the empty table row make no line and no step.
    EXPECT_EQ(baselines, "0:12 1:1 2:1 3:1 4:1 5:1 6:1 7:1 ");
    for (const core::TextLine& line : lines)
        EXPECT_FALSE(line.set_apart);
}

TEST(MarkdownPage, SpansHaveNoGeometry) {
    std::vector<core::TextSpan> spans = markdown_page_spans(parse("x"));
    ASSERT_EQ(spans.size(), 1u);
    // Comparing with a default span that has only its text set shows that nothing else was filled
    // in.
    core::TextSpan expected;
    expected.text = "x";
    EXPECT_EQ(spans[0], expected);
}

TEST(MarkdownPage, TablesAreEvenedOutAndFoundAtAnyDepth) {
    // The first table has one row that is too long and one that is too short for its three
    // columns; the other two tables sit inside a quote and a list item. They are expected in
    // document order.
    MarkdownDocument document = parse(
        "| a | b | c |\n|-|-|-|\n| 1 | 2 | 3 | 4 | 5 |\n| x |\n\n"
        "> | q |\n> |-|\n\n"
        "- | l |\n  |-|\n  | *e* |");
    std::vector<core::PageTable> tables = markdown_page_tables(document);
    ASSERT_EQ(tables.size(), 3u);

    auto texts = [](const core::PageTableRow& row) {
        std::string out;
        for (const core::PageTableCell& cell : row.cells)
            out += "[" + cell.text + "]";
        return out;
    };
    const core::PageTable& first = tables[0];
    EXPECT_EQ(first.num_columns, 3u);
    EXPECT_EQ(first.header_row_count, 1u);
    ASSERT_EQ(first.rows.size(), 3u);
    EXPECT_TRUE(first.rows[0].is_header);
    EXPECT_FALSE(first.rows[1].is_header);
    EXPECT_EQ(texts(first.rows[0]), "[a][b][c]");
    EXPECT_EQ(texts(first.rows[1]), "[1][2][3]");
    // Short rows are padded with empty cells and long rows lose their tail, so each row here ends
    // up with num_columns cells.
    EXPECT_EQ(texts(first.rows[2]), "[x][][]");
    EXPECT_FALSE(first.bbox);
    EXPECT_FALSE(first.may_continue_from_previous || first.may_continue_to_next);

    EXPECT_EQ(texts(tables[1].rows[0]), "[q]");
    // Row 0 is the header, so row 1 is the first body row. Cell text is plain: the emphasis marks
    // around "e" are gone.
    EXPECT_EQ(texts(tables[2].rows[1]), "[e]");
}

}  // namespace page_test
}  // namespace zarn::markdown
