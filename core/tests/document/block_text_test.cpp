/*
 * Checks the plain text written for document blocks, above all which separators stand between
 * rows, cells, list items and nested blocks. Small helpers build the blocks, which are written
 * from depth 0 and compared as whole strings. The last test nests sections to find the depth at
 * which blocks stop being written.
 */
#include "core/src/document/block_text.h"

#include <gtest/gtest.h>

#include <string>

namespace zarn::core {
namespace block_text_test {

// The helpers give every node identifier 0, as no expected text here depends on identifiers.
Inline text(const char* value) { return Inline{TextInline{0, value, {}}}; }
Block paragraph(std::vector<Inline> content) { return Block{ParagraphBlock{0, std::move(content)}}; }
Block paragraph(const char* value) { return paragraph(std::vector<Inline>{text(value)}); }

TableCell cell(std::vector<Block> content) { return TableCell{0, std::move(content), 1, 1, std::nullopt}; }

// A tab stands between cells and a line feed between rows, list items and the blocks of a section.
// Two paragraphs in one cell are joined by a space, giving "d e", so a cell never breaks its row.
// A row of two empty cells still writes its tab.
TEST(BlockText, SeparatorsByBlockKind) {
    Table table;
    table.rows.push_back(TableRow{0, {cell({paragraph("a")}), cell({paragraph("b")})}, false});
    table.rows.push_back(TableRow{0, {cell({paragraph("c")}), cell({paragraph("d"), paragraph("e")})}, false});
    table.rows.push_back(TableRow{0, {cell({}), cell({})}, false});

    // Spans leave empty fields, so each value stays under its column; the
    // empty positions after a row's last cell leave none.
    Table spanned;
    spanned.num_columns = 3;
    TableCell wide = cell({paragraph("wide")});
    wide.col_span = 2;
    TableCell tall = cell({paragraph("tall")});
    tall.row_span = 2;
    // The wide cell takes columns 0 and 1, so an empty field follows it and "c" lands in column 2.
    spanned.rows.push_back(TableRow{0, {wide, cell({paragraph("c")})}, false});
    spanned.rows.push_back(TableRow{0, {tall, cell({paragraph("x")}), cell({paragraph("y")})}, false});
    // The tall cell above reaches down into column 0, so "z" belongs to column 1 and is written
    // after one tab.
    spanned.rows.push_back(TableRow{0, {cell({paragraph("z")})}, false});

    ListBlock list{0, {ListItem{0, {paragraph("one"), paragraph("more")}}, ListItem{0, {paragraph("two")}}},
                   ListKind::Ordered, 1};
    // The expected text shows just "link": neither the address nor the footnote reference adds
    // anything.
    LinkInline link{0, "https://x", {text("link"), Inline{FootnoteRefInline{0, "1"}}}};

    struct Case {
        std::string name;
        Block block;
        std::string expected;
    };
    // A soft break becomes a space and a hard one a line feed. Images and their alternative text
    // write nothing, and a code block keeps its own final line feed.
    const Case cases[] = {
        {"table", Block{TableBlock{0, table}}, "a\tb\nc\td e\n\t"},
        {"table with spans", Block{TableBlock{0, spanned}}, "wide\t\tc\ntall\tx\ty\n\tz"},
        {"list", Block{list}, "one\nmore\ntwo"},
        {"inline kinds",
         paragraph({text("x"), Inline{SoftBreak{0}}, Inline{CodeInline{0, "y"}}, Inline{LineBreak{0}}, Inline{link},
                    Inline{InlineImage{0, {}, "alt"}}}),
         "x y\nlink"},
        {"heading", Block{HeadingBlock{0, 2, {text("H")}}}, "H"},
        {"code block", Block{CodeBlock{0, "int x;\n", "c"}}, "int x;\n"},
        {"section", Block{SectionBlock{0, std::nullopt, {paragraph("p"), paragraph("q")}}}, "p\nq"},
        // ShapeKind{} rather than {}, which g++ 12 at -O2 takes for maybe uninitialized.
        {"shape", Block{ShapeBlock{0, ShapeKind{}, {paragraph("s")}, "alt"}}, "s"},
        {"image", Block{ImageBlock{0, {}, "alt"}}, ""},
        {"breaks", Block{ThematicBreakBlock{0}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out;
        write_block_text(c.block, out, 0);
        EXPECT_EQ(out, c.expected);
    }
}

// The page break writes no text but still counts as a block, so a line feed stands on both sides
// of it.
TEST(BlockText, BlockTextJoinsTopLevelBlocksWithLineFeeds) {
    std::vector<Block> blocks{paragraph("a"), Block{PageBreakBlock{0}}, paragraph("b")};
    EXPECT_EQ(block_text(blocks), "a\n\nb");
    EXPECT_EQ(block_text({}), "");
}

// Wraps a paragraph in `levels` sections, so the paragraph stands at that depth.
Block nested(std::uint32_t levels) {
    Block block = paragraph("deep");
    // The finished block is moved into the new section before the assignment replaces it, so each
    // turn adds one level on the outside.
    for (std::uint32_t i = 0; i < levels; ++i)
        block = Block{SectionBlock{0, std::nullopt, {paragraph("x"), std::move(block)}}};
    return block;
}

TEST(BlockText, BlocksBelowTheDepthLimitAreLeftOutButSeparatorsStay) {
    std::string at_limit;
    // The outermost section is at depth 0, so 256 sections put the paragraph at depth 256, the
    // deepest level still written.
    write_block_text(nested(256), at_limit, 0);
    EXPECT_TRUE(at_limit.ends_with("x\ndeep"));

    // One more section moves the innermost pair to depth 257. The last "x" written is at depth
    // 256; after it come the line feed before the innermost section and the one between that
    // section's two omitted children.
    std::string past_limit;
    write_block_text(nested(257), past_limit, 0);
    // The innermost section's two children are both cut; their separator stays.
    EXPECT_TRUE(past_limit.ends_with("x\n\n"));
    EXPECT_EQ(past_limit.find("deep"), std::string::npos);
}

}  // namespace block_text_test
}  // namespace zarn::core
