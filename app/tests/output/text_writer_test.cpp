/*
 * Checks the text form of documents by building small trees of blocks and inlines in memory,
 * writing them into a string and comparing the whole string with a literal. The builders at the
 * top make the nodes, and three output helpers cover the three entry points: one block, a run of
 * inlines, and a whole document. The level matters, because two paragraphs run on in a document
 * but are parted by an empty line in a section. Further tests feed a document in parts, write
 * sheet tables in compact and expanded form, pass the nesting limit, make the sink fail midway,
 * and compare one large document with a golden text.
 */
#include "app/src/output/text_writer.h"

#include "app/tests/output/failing_sink.h"
#include "app/tests/output/golden.h"
#include "core/src/document/builders.h"
#include "core/src/document/sheet_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace zarn::app {
namespace text_writer_test {

// With no style given the run has no emphasis set and comes out bare, so a case that expects
// asterisks has to pass a style.
core::Inline text(std::string value, core::TextStyle style = {}) {
    return core::Inline{core::TextInline{0, std::move(value), style}};
}
core::Block paragraph(std::vector<core::Inline> content) {
    return core::Block{core::ParagraphBlock{0, std::move(content)}};
}
// Wraps the string in one plain run. Because both overloads accept empty braces, paragraph({})
// would be ambiguous; a paragraph without any inline has to spell out std::vector<core::Inline>{}.
core::Block paragraph(std::string value) { return paragraph(std::vector<core::Inline>{text(std::move(value))}); }
// The level goes in unchecked, which lets the cases below use level 0: it gives no hashes but
// keeps the space before the text, " T".
core::Block heading(std::uint8_t level, std::string value) {
    return core::Block{core::HeadingBlock{0, level, {text(std::move(value))}}};
}
// Leaving the language out gives a bare opening fence; a given one stands right after the
// backticks, as in "```cpp".
core::Block code_block(std::string code, std::optional<std::string> language = std::nullopt) {
    return core::Block{core::CodeBlock{0, std::move(code), std::move(language)}};
}
core::Block section(std::vector<core::Block> children) {
    return core::Block{core::SectionBlock{0, std::nullopt, std::move(children)}};
}
// Separate from section() so that a test can show which roles change the output: Notes adds an
// introducing line, while Footnotes writes its children just as a section without a role does.
core::Block role_section(core::SectionRoleKind role, std::vector<core::Block> children) {
    return core::Block{core::SectionBlock{0, core::SectionRole{role, ""}, std::move(children)}};
}
core::Block notes(std::vector<core::Block> children) {
    return role_section(core::SectionRoleKind::Notes, std::move(children));
}
// A missing alt text means no "[Shape: ...]" line at all, so the children start the output.
core::Block shape(std::vector<core::Block> children, std::optional<std::string> alt_text) {
    core::ShapeBlock shape;
    shape.children = std::move(children);
    shape.alt_text = std::move(alt_text);
    return core::Block{std::move(shape)};
}
// `start` is the number of the first item, and the later ones count up from it. Each inner vector
// becomes one item, and an empty one still makes an item that writes its marker.
core::Block list(core::ListKind kind, std::uint64_t start, std::vector<std::vector<core::Block>> items) {
    // The numbering is left at its default, which the ordered cases see as decimal numbers. Lists
    // with letters or roman numerals are built by the local helper in the numbering test instead.
    core::ListBlock block{0, {}, kind, start};
    for (auto& item : items)
        block.items.push_back(core::ListItem{0, std::move(item)});
    return core::Block{std::move(block)};
}
core::Block bullets(std::vector<std::vector<core::Block>> items) {
    return list(core::ListKind::Unordered, 1, std::move(items));
}
// Only the column span can be chosen here. As with paragraph(), a cell without blocks has to name
// its vector type, since empty braces would fit the string overload too.
core::TableCell cell(std::vector<core::Block> content, std::uint64_t col_span = 1) {
    return core::TableCell{0, std::move(content), col_span, 1, std::nullopt};
}
core::TableCell cell(std::string value) { return cell({paragraph(std::move(value))}); }
// Marks the first `header_rows` rows as headers: with 1, row 0 is marked and row 1 is not. The
// default 0 marks none, and a count above the number of rows marks them all.
core::Block table(std::vector<std::vector<core::TableCell>> rows, std::size_t header_rows = 0) {
    std::vector<core::TableRow> table_rows;
    for (std::size_t i = 0; i < rows.size(); ++i)
        table_rows.push_back(core::TableRow{0, std::move(rows[i]), i < header_rows});
    return core::Block{core::TableBlock{0, core::new_table(std::move(table_rows))}};
}

// Writes one block with nothing before it, so no document-level separator can appear. The writer
// buffers its output, so finish() has to run before `out` is read. The check is EXPECT and not
// ASSERT because ASSERT returns without a value and cannot be used in a function that returns a
// string.
std::string block_output(const core::Block& block) {
    std::string out;
    StringSink sink(out);
    OutputWriter writer(sink);
    write_text(block, writer);
    EXPECT_TRUE(writer.finish().ok());
    return out;
}

// No paragraph surrounds the inlines, so the result has no closing line feed: a plain run "a"
// gives "a", where block_output of the same paragraph gives "a\n".
std::string inlines_output(const std::vector<core::Inline>& inlines) {
    std::string out;
    StringSink sink(out);
    OutputWriter writer(sink);
    write_inlines_text(inlines, writer);
    EXPECT_TRUE(writer.finish().ok());
    return out;
}

// Takes the blocks by value, so a caller that passes a named list keeps its own copy. The stream
// test relies on this: it writes the same blocks again after getting the expected text from here.
std::string document_output(std::vector<core::Block> blocks) {
    core::Document document = core::new_document();
    document.content = std::move(blocks);
    std::string out;
    StringSink sink(out);
    EXPECT_TRUE(write_document_text(document, sink).ok());
    return out;
}

// `name` only labels a failure; `expected` is the complete output, closing line feeds included.
struct BlockCase {
    std::string name;
    core::Block block;
    std::string expected;
};

// Uses EXPECT in the loop, so one mismatch does not hide the cases after it, and the trace tells
// which case failed.
void expect_block_cases(const std::vector<BlockCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(block_output(c.block), c.expected);
    }
}

TEST(TextWriterDocument, ParagraphsRunOnAndOtherBlocksArePartedByAnEmptyLine) {
    struct Case {
        std::string name;
        std::vector<core::Block> blocks;
        std::string expected;
    };
    std::vector<Case> cases;
    cases.push_back({"empty content", {}, ""});
    cases.push_back({"one paragraph", {paragraph("a")}, "a\n"});
    cases.push_back({"two paragraphs", {paragraph("a"), paragraph("b")}, "a\nb\n"});
    cases.push_back({"paragraph then heading", {paragraph("a"), heading(2, "H")}, "a\n\n## H\n"});
    cases.push_back({"heading then paragraph", {heading(1, "H"), paragraph("a")}, "# H\n\na\n"});
    // A page break writes nothing itself; the empty lines come from the separators on both sides
    // of it. Here "a\n" is followed by one line feed before the break and one after it, then
    // "b\n". A leading break has only the separator after it, hence "\na\n" in the next case.
    cases.push_back({"page break between paragraphs",
                     {paragraph("a"), core::Block{core::PageBreakBlock{0}}, paragraph("b")},
                     "a\n\n\nb\n"});
    cases.push_back({"leading page break", {core::Block{core::PageBreakBlock{0}}, paragraph("a")}, "\na\n"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(document_output(c.blocks), c.expected);
    }
}

// The blocks handed over in two parts, split at every place, and one at a
// time: the separators that depend on the block before must come out the
// same across the parts as within one list.
TEST(TextWriterStream, BlocksHandedInPartsWriteTheWholeListsBytes) {
    // The order covers the different neighbours: paragraph after paragraph, which run on, and then
    // headings, a page break and a section, which are parted. A stream that forgot its last block
    // between two calls would lose or add an empty line at one of the splits.
    std::vector<core::Block> blocks;
    blocks.push_back(paragraph("a"));
    blocks.push_back(paragraph("b"));
    blocks.push_back(heading(1, "H"));
    blocks.push_back(paragraph("c"));
    blocks.push_back(core::Block{core::PageBreakBlock{0}});
    blocks.push_back(section({paragraph("q")}));
    blocks.push_back(paragraph("d"));
    const std::string whole = document_output(blocks);
    // Pins the whole-list output to a literal first. Without it the comparisons below would only
    // show that both ways of writing agree, not that they are right.
    ASSERT_EQ(whole, "a\nb\n\n# H\n\nc\n\n\nq\n\nd\n");
    const std::span<const core::Block> all(blocks);
    // Runs from 0 up to and including the size, so seven blocks give eight splits. The first and
    // last hand over an empty span, which has to write nothing and leave the remembered state as
    // it was.
    for (std::size_t split = 0; split <= blocks.size(); ++split) {
        SCOPED_TRACE(split);
        std::string out;
        StringSink sink(out);
        TextBlockStream stream(sink);
        stream.write(all.first(split));
        stream.write(all.subspan(split));
        ASSERT_TRUE(stream.finish().ok());
        EXPECT_EQ(out, whole);
    }
    std::string out;
    StringSink sink(out);
    // The extreme case: each call sees a single block, so every separator depends on what the
    // stream kept from the call before. The span of one points at the block in place, without a
    // copy.
    TextBlockStream stream(sink);
    for (const core::Block& block : blocks)
        stream.write(std::span<const core::Block>(&block, 1));
    ASSERT_TRUE(stream.finish().ok());
    EXPECT_EQ(out, whole);
}

// The closing fence needs a line of its own, so a line feed is added only when the code does not
// end in one: "x" and "x\n" give the same output, and empty code gives one empty line between the
// fences. An empty alt text is not the same as a missing one: "[Image: ]" against "[Image]".
TEST(TextWriterBlock, LeafBlocks) {
    expect_block_cases({
        {"heading level 0", heading(0, "T"), " T\n"},
        {"heading level 3", heading(3, "T"), "### T\n"},
        {"empty heading", core::Block{core::HeadingBlock{0, 1, {}}}, "# \n"},
        {"paragraph", paragraph("a"), "a\n"},
        {"empty paragraph", paragraph(std::vector<core::Inline>{}), "\n"},
        {"code without language", code_block("x"), "```\nx\n```\n"},
        {"code ending in a line feed", code_block("x\n"), "```\nx\n```\n"},
        {"empty code", code_block(""), "```\n\n```\n"},
        {"code with language", code_block("a\n\nb", "cpp"), "```cpp\na\n\nb\n```\n"},
        {"image without alt text", core::Block{core::ImageBlock{0, {}, std::nullopt}}, "[Image]\n"},
        {"image with alt text", core::Block{core::ImageBlock{0, {}, "a cat"}}, "[Image: a cat]\n"},
        {"image with empty alt text", core::Block{core::ImageBlock{0, {}, ""}}, "[Image: ]\n"},
        {"page break", core::Block{core::PageBreakBlock{0}}, ""},
        {"thematic break", core::Block{core::ThematicBreakBlock{0}}, "---\n"},
    });
}

// Sections part their children with an empty line, even two paragraphs, while a shape lets its
// children follow one another directly, as "p\n# q\n" shows. The notes line depends on there being
// children, so empty notes write nothing, but a shape with alt text and no children still writes
// its label.
TEST(TextWriterBlock, SectionsAndShapes) {
    expect_block_cases({
        {"section of two paragraphs", section({paragraph("a"), paragraph("b")}), "a\n\nb\n"},
        {"empty section", section({}), ""},
        {"nested sections", section({section({paragraph("a"), paragraph("b")}), paragraph("c")}), "a\n\nb\n\nc\n"},
        {"shape without alt text", shape({paragraph("p")}, std::nullopt), "p\n"},
        {"shape with alt text", shape({paragraph("p")}, "logo"), "[Shape: logo]\np\n"},
        {"shape children run on", shape({paragraph("p"), heading(1, "q")}, std::nullopt), "p\n# q\n"},
        {"empty shape with alt text", shape({}, "logo"), "[Shape: logo]\n"},
        // Speaker notes are introduced, so they do not read as slide text;
        // other roles are not.
        {"notes", notes({paragraph("say"), paragraph("more")}), "Notes:\nsay\n\nmore\n"},
        {"empty notes", notes({}), ""},
        {"notes in a shape", shape({notes({paragraph("n")})}, std::nullopt), "Notes:\nn\n"},
        {"footnotes", role_section(core::SectionRoleKind::Footnotes, {paragraph("f")}), "f\n"},
    });
}

// Tabs separate fields and line feeds end rows, so those characters inside a cell become spaces; a
// carriage return is left alone. Blocks in a cell are joined by one space: "x\ny" and "z" give "x
// y z". The line feed at the end of the code "c\n" also turns into a space, which is why that row
// ends in "c ". A column span of 2 adds an empty field, keeping later cells in their column.
TEST(TextWriterBlock, TablesWriteOneLinePerRowWithTabsBetweenCells) {
    core::Block nested_table = table({{cell("n1"), cell("n2")}, {cell("n3"), cell("n4")}});
    expect_block_cases({
        {"tab in a cell", table({{cell("a\tb"), cell("c")}}), "a b\tc\n"},
        {"no rows", table({}), "\n"},
        {"two rows", table({{cell("a"), cell("b")}, {cell("c"), cell("d")}}), "a\tb\nc\td\n"},
        {"row without cells", table({{cell("a")}, {}, {cell("b")}}), "a\n\nb\n"},
        {"empty cells", table({{cell(std::vector<core::Block>{}), cell("")}}), "\t\n"},
        {"line feeds in and between blocks become spaces",
         table({{cell({paragraph("x\ny"), paragraph("z")})}}),
         "x y z\n"},
        {"carriage return passes", table({{cell("a\rb")}}), "a\rb\n"},
        {"blocks in a cell get no markers",
         table({{cell({heading(2, "H"), bullets({{paragraph("i")}}), code_block("c\n")})}}),
         "H i c \n"},
        {"nested table is the cell's text", table({{cell({nested_table}), cell("x")}}), "n1 n2 n3 n4\tx\n"},
        {"a column span is followed by an empty field", table({{cell({paragraph("wide")}, 2)}, {cell("a"), cell("b")}}),
         "wide\t\na\tb\n"},
    });
}

// A sheet table kept in compact form writes what its ordinary rows write.
TEST(TextWriterBlock, CompactSheetTablesWriteAsTheirRows) {
    using core::SheetCellShape;
    // `build` fills the sheet cells by way of the builder, and `columns` becomes the table's
    // column count, which decides how far short rows are filled up with empty fields.
    struct Case {
        std::string name;
        std::function<void(core::SheetCellsBuilder&)> build;
        std::uint64_t columns;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"texts, spans and empty cells",
         [](core::SheetCellsBuilder& b) {
             // With four columns, this row is "a b", an empty field, "wide" and the empty field
             // its span of 2 covers: three tabs in all.
             b.add_text(1, SheetCellShape::ParagraphText, "a\tb", 1, 1);
             b.add_empty(4, 1, 1);
             b.add_text(5, SheetCellShape::TextParagraph, "wide", 2, 1);
             b.end_row(0, 1);
             // The last argument, 2, makes this cell reach into the next row. That is why "d", the
             // only cell added there, comes out in the second field: "\td\t\t". The last row has
             // no cells at all and still gets its three tabs.
             b.add_text(9, SheetCellShape::ParagraphText, "x\ny\n", 1, 2);
             b.add_text(12, SheetCellShape::ParagraphText, "", 1, 1);
             b.add_text(15, SheetCellShape::ParagraphText, "c\r", 1, 1);
             b.end_row(8, 2);
             b.add_text(19, SheetCellShape::ParagraphText, "d", 1, 1);
             b.end_row(18, 3);
             b.end_row(22, 4);
         },
         4, "a b\t\twide\t\nx y \t\tc\r\t\n\td\t\t\n\t\t\t\n"},
        {"a row wider than the table",
         [](core::SheetCellsBuilder& b) {
             // The span of 3 is cut at the table's two columns, giving "a" and one empty field,
             // yet the cell after it is still written, as a third field: "a\t\tpast".
             b.add_text(1, SheetCellShape::ParagraphText, "a", 3, 1);
             b.add_text(4, SheetCellShape::ParagraphText, "past", 1, 1);
             b.end_row(0, 1);
         },
         2, "a\t\tpast\n"},
        {"a whole cell among them",
         [](core::SheetCellsBuilder& b) {
             b.add_text(1, SheetCellShape::ParagraphText, "a", 1, 1);
             // Two paragraphs do not fit a single text entry, so the cell is added as an ordinary
             // one. It must obey the same joining rule as in a plain table: "p q".
             b.add_whole(cell({paragraph("p"), paragraph("q")}));
             b.end_row(0, 1);
         },
         2, "a\tp q\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::Table compact;
        compact.num_columns = c.columns;
        core::SheetCells sheet;
        core::SheetCellsBuilder builder(sheet);
        c.build(builder);
        // The builder works on `sheet`, so the cells go into the table only after the build
        // function has run.
        compact.sheet = std::move(sheet);
        // The copy has to be taken before the compact table is moved into its block below.
        // Expanding the copy gives the ordinary rows, and both forms are then held to the same
        // literal, so they cannot agree on a wrong result.
        core::Table rows = compact;
        core::expand_sheet_table(rows);
        EXPECT_EQ(block_output(core::Block{core::TableBlock{0, std::move(compact)}}), c.expected);
        EXPECT_EQ(block_output(core::Block{core::TableBlock{0, std::move(rows)}}), c.expected);
    }
}

// Later text and nested lists are indented by the width of the marker: two spaces after "- ",
// three after "9. ". Only the first line of a block gets the indent, so a code block's opening
// fence is moved in while its code and closing fence stay at the left edge. Blocks other than text
// end their own line and the item then ends it again, hence the extra empty line after "[Image]"
// or a table.
TEST(TextWriterBlock, ListItemsCarryMarkersAndIndentLaterBlocksOnce) {
    // The largest start shows that numbers stop at the top and do not wrap to 0. Starting one
    // below it gives max - 1, max, max, so the stop also has to work when the limit is reached in
    // the middle of a list.
    constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    expect_block_cases({
        {"unordered", bullets({{paragraph("x")}, {paragraph("y")}}), "- x\n- y\n"},
        {"ordered from 3", list(core::ListKind::Ordered, 3, {{paragraph("x")}, {paragraph("y")}}), "3. x\n4. y\n"},
        {"ordered from 0", list(core::ListKind::Ordered, 0, {{paragraph("x")}}), "0. x\n"},
        {"numbers saturate", list(core::ListKind::Ordered, max, {{paragraph("x")}, {paragraph("y")}}),
         "18446744073709551615. x\n18446744073709551615. y\n"},
        {"numbers saturate one below the top", list(core::ListKind::Ordered, max - 1, {{}, {}, {}}),
         "18446744073709551614. \n18446744073709551615. \n18446744073709551615. \n"},
        {"heading item has no hashes", bullets({{heading(1, "H")}}), "- H\n"},
        {"item without blocks", bullets({{}}), "- \n"},
        {"empty list", bullets({}), ""},
        // Every item of a nested list stands at its item's text, and the
        // nested list ends the item's line itself.
        {"nested list", bullets({{paragraph("x"), bullets({{paragraph("a")}, {paragraph("b")}})}}),
         "- x\n  - a\n  - b\n"},
        {"nested list then a sibling", bullets({{paragraph("x"), bullets({{paragraph("a")}})}, {paragraph("y")}}),
         "- x\n  - a\n- y\n"},
        {"nested under a number", list(core::ListKind::Ordered, 9, {{paragraph("x"), bullets({{paragraph("a")}})}}),
         "9. x\n   - a\n"},
        {"nested list as the only block", bullets({{bullets({{paragraph("a")}})}}), "- \n  - a\n"},
        {"two paragraphs", bullets({{paragraph("a"), paragraph("b")}}), "- a\n  b\n"},
        {"code block keeps its left edge", bullets({{paragraph("p"), code_block("a\nb")}}),
         "- p\n  ```\na\nb\n```\n\n"},
        {"block other than text first", bullets({{core::Block{core::ImageBlock{0, {}, std::nullopt}}}}),
         "- [Image]\n\n"},
        {"table in an item", bullets({{table({{cell("a"), cell("b")}})}}), "- a\tb\n\n"},
    });
}

TEST(TextWriterBlock, ListNumberingsWriteTheirLabels) {
    // Like list(), but with the numbering set and the kind fixed to Ordered. The number still
    // counts from `start`: upper letters from 26 give Z and then AA, and lower roman from 3 gives
    // iii and iv.
    auto numbered = [](core::ListNumbering numbering, std::uint64_t start, std::vector<std::vector<core::Block>> items) {
        core::ListBlock block{0, {}, core::ListKind::Ordered, start, numbering};
        for (auto& item : items)
            block.items.push_back(core::ListItem{0, std::move(item)});
        return core::Block{std::move(block)};
    };
    // Built by hand because the helper above makes ordered lists only; this one has letters set on
    // an unordered list and must still write "- ".
    core::ListBlock lettered_unordered{0, {core::ListItem{0, {paragraph("x")}}}, core::ListKind::Unordered, 1,
                                       core::ListNumbering::LowerLetter};
    expect_block_cases({
        {"lower letters", numbered(core::ListNumbering::LowerLetter, 1, {{paragraph("x")}, {paragraph("y")}}),
         "a. x\nb. y\n"},
        {"upper letters from 26", numbered(core::ListNumbering::UpperLetter, 26, {{paragraph("x")}, {paragraph("y")}}),
         "Z. x\nAA. y\n"},
        {"roman", numbered(core::ListNumbering::LowerRoman, 3, {{paragraph("x")}, {paragraph("y")}}),
         "iii. x\niv. y\n"},
        // Later blocks and nested lists stand at the text, after the label.
        {"nested under a long label",
         numbered(core::ListNumbering::UpperRoman, 8,
                  {{paragraph("x"), numbered(core::ListNumbering::LowerLetter, 1, {{paragraph("a")}, {paragraph("b")}}),
                    paragraph("more")}}),
         "VIII. x\n      a. a\n      b. b\n      more\n"},
        {"an unordered list ignores its numbering", core::Block{lettered_unordered}, "- x\n"},
    });
}

// Markers of neighbouring runs touch without a space: two italic runs and a bold one give "*ab*"
// and "**c**", written as "*ab***c**". A link ends the shared emphasis even when the runs on both
// sides and its own text are bold, so each of the three parts opens and closes its own markers. A
// soft break becomes a space and a line break a line feed.
TEST(TextWriterInline, FormsByKind) {
    core::TextStyle bold;
    bold.bold = true;
    core::TextStyle italic;
    italic.italic = true;
    core::TextStyle both = bold;
    both.italic = true;
    core::TextStyle other;
    // Sets four styles at once; the run must come out the same as a plain one.
    other.underline = other.strikethrough = other.superscript = other.subscript = true;
    // Shared by several cases, alone, inside another link and between bold runs, so its bold text
    // shows that emphasis is handled within a link's brackets as well.
    const core::Inline link{core::LinkInline{0, "u", {text("here", bold)}}};

    struct Case {
        std::string name;
        std::vector<core::Inline> inlines;
        std::string expected;
    };
    const Case cases[] = {
        {"plain", {text("a")}, "a"},
        {"bold", {text("a", bold)}, "**a**"},
        {"italic", {text("a", italic)}, "*a*"},
        {"bold italic", {text("a", both)}, "***a***"},
        {"other styles ignored", {text("a", other)}, "a"},
        {"empty bold", {text("", bold)}, "****"},
        {"code", {core::Inline{core::CodeInline{0, "x()"}}}, "`x()`"},
        {"link", {link}, "[**here**](u)"},
        {"link inside link", {core::Inline{core::LinkInline{0, "v", {text("a "), link}}}}, "[a [**here**](u)](v)"},
        {"empty link", {core::Inline{core::LinkInline{0, "", {}}}}, "[]()"},
        {"footnote reference", {core::Inline{core::FootnoteRefInline{0, "1"}}}, "[^1]"},
        {"image without alt text", {core::Inline{core::InlineImage{0, {}, std::nullopt}}}, "[Image]"},
        {"image with alt text", {core::Inline{core::InlineImage{0, {}, "pic"}}}, "[Image: pic]"},
        {"breaks",
         {text("a"), core::Inline{core::SoftBreak{0}}, text("b"), core::Inline{core::LineBreak{0}}, text("c")},
         "a b\nc"},
        {"nothing escaped", {text("*[x](y)*\t`#`")}, "*[x](y)*\t`#`"},
        {"no inlines", {}, ""},
        // Neighbouring runs of one emphasis share their markers.
        {"bold runs", {text("The", bold), text(" title", bold), text(" ends")}, "**The title** ends"},
        {"italic then bold", {text("a", italic), text("b", italic), text("c", bold)}, "*ab***c**"},
        {"bold around a link", {text("a", bold), link, text("b", bold)}, "**a**[**here**](u)**b**"},
        {"bold italic runs", {text("a", both), text("b", both)}, "***ab***"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(inlines_output(c.inlines), c.expected);
    }
}

// Wraps the block in `levels` sections, so that it stands at that depth.
core::Block in_sections(core::Block block, std::uint32_t levels) {
    // Each round puts the previous result inside a new section, so the outermost section stands at
    // depth 0 and the given block at depth `levels`.
    for (std::uint32_t i = 0; i < levels; ++i)
        block = section({std::move(block)});
    return block;
}

TEST(TextWriterBlock, BlocksAndLinksBeyondTheNestingLimitAreLeftOut) {
    // 300 links one inside the other around "x": the links at depths 0 to 256
    // are written, the deeper ones and the text are not.
    core::Inline deep_link = text("x");
    // Builds from the inside out: the last link made is the outermost, at depth 0, and the text
    // ends up at depth 300.
    for (std::uint32_t i = 0; i < 300; ++i)
        deep_link = core::Inline{core::LinkInline{0, "u", {std::move(deep_link)}}};
    // Depths 0 to 256 make 257 links, each with one opening bracket and one "](u)". The innermost
    // one written has nothing between its brackets, because its content lies past the limit.
    std::string links_to_limit(257, '[');
    for (std::uint32_t i = 0; i < 257; ++i)
        links_to_limit += "](u)";

    // A block at depth 256 is written and one at 257 is not, but what its parent writes around it
    // remains. The section at depth 256 loses both paragraphs and keeps the line feed between
    // them; the list at that depth loses its item's paragraph and keeps "- ".
    expect_block_cases({
        {"paragraph at the limit", in_sections(paragraph("p"), 256), "p\n"},
        {"paragraph past the limit", in_sections(paragraph("p"), 257), ""},
        {"separators stay", in_sections(section({paragraph("p"), paragraph("q")}), 256), "\n"},
        {"item block past the limit", in_sections(bullets({{paragraph("p")}}), 256), "- \n"},
        {"links past the limit", paragraph({deep_link}), links_to_limit + "\n"},
    });
}

using testing::FailingSink;

TEST(TextWriterDocument, SinkFailureEndsTheOutput) {
    core::Document document = core::new_document();
    // Each paragraph takes 1001 bytes with its line feed, 400400 in all, which has to exceed what
    // the sink accepts or no failure would occur. The letter changes from one paragraph to the
    // next, so lost or repeated output shows up in the comparison.
    for (int i = 0; i < 400; ++i)
        document.content.push_back(paragraph(std::string(1000, static_cast<char>('a' + i % 26))));
    // The full text is written first to a sink that does not fail, as the reference for the part
    // the failing sink accepted.
    std::string full;
    StringSink whole(full);
    ASSERT_TRUE(write_document_text(document, whole).ok());

    // Room for the first buffer of output but not for the second.
    FailingSink sink(OutputWriter::default_capacity + 10);
    auto result = write_document_text(document, sink);
    ASSERT_FALSE(result.ok());
    // The sink's own error has to reach the caller of write_document_text.
    EXPECT_EQ(result.error().text(), "disk full");
    EXPECT_FALSE(sink.accepted.empty());
    // What was accepted must be an unbroken beginning of the full output, with nothing skipped or
    // reordered before the failure.
    EXPECT_EQ(sink.accepted, full.substr(0, sink.accepted.size()));
    EXPECT_EQ(sink.calls, 2);  // nothing is offered to the sink after it failed
}

// A document that uses every block and inline kind, with lists and sections
// nested inside each other.
core::Document every_kind_document() {
    core::TextStyle bold;
    bold.bold = true;
    core::TextStyle italic;
    italic.italic = true;
    core::TextStyle both = bold;
    both.italic = true;

    core::Document document = core::new_document();
    auto& content = document.content;
    content.push_back(heading(1, "Quarterly report"));
    content.push_back(paragraph({text("Sales rose "), text("sharply", bold), text(" in "), text("spring", italic),
                                 core::Inline{core::SoftBreak{0}}, text("and ", {}), text("held", both),
                                 text("."), core::Inline{core::FootnoteRefInline{0, "1"}}}));
    content.push_back(paragraph({text("See "), core::Inline{core::LinkInline{0, "https://example.com/q3",
                                                                             {text("the "), text("summary", bold)}}},
                                 text(" or run "), core::Inline{core::CodeInline{0, "report --all"}},
                                 core::Inline{core::LineBreak{0}}, text("Chart: "),
                                 core::Inline{core::InlineImage{0, {0}, "bar chart"}}, text(" "),
                                 core::Inline{core::InlineImage{0, {1}, std::nullopt}}}));
    content.push_back(heading(2, "Details"));
    // The lists are made from the innermost outwards, since each must be complete before it goes
    // into an item of the next. Starting at 9 gives the deepest list a three-character marker
    // inside a bulleted list with a two-character one, so the indents of different widths add up.
    core::Block inner = list(core::ListKind::Ordered, 9, {{paragraph("deep")}});
    core::Block middle = bullets({{paragraph("nested a")}, {paragraph("nested b"), std::move(inner)}});
    content.push_back(list(core::ListKind::Ordered, 1,
                           {{paragraph("First point")},
                            {paragraph("Second point"), std::move(middle)},
                            {heading(3, "Third, a heading"), code_block("let x = 1;", "rust")}}));
    content.push_back(code_block("fn main() {\n    println!(\"hi\");\n}\n", "rust"));
    // Puts the cell rules together in one table: a header row, a cell of two paragraphs, a tab
    // inside a cell that spans two columns, a list as cell content and an empty cell.
    content.push_back(table({{cell("Region"), cell("Q1"), cell("Q2")},
                             {cell("North"), cell("10"), cell("12")},
                             {cell({paragraph("South"), paragraph("(estimated)")}), cell({paragraph("8\t9")}, 2)},
                             {cell({bullets({{paragraph("x")}, {paragraph("y")}})}), cell(""), cell("end")}},
                            1));
    content.push_back(core::Block{core::PageBreakBlock{0}});
    // A section within a section, the inner one ending in a thematic break, to cover separators at
    // two levels.
    content.push_back(section({heading(2, "Appendix"), paragraph("Inside a section."),
                               section({paragraph("Nested section."), core::Block{core::ThematicBreakBlock{0}}})}));
    content.push_back(shape({paragraph("Logo caption"), core::Block{core::ImageBlock{0, {2}, "company logo"}}},
                            "logo frame"));
    content.push_back(shape({paragraph("Untitled box")}, std::nullopt));
    content.push_back(core::Block{core::ImageBlock{0, {3}, std::nullopt}});
    content.push_back(core::Block{core::ThematicBreakBlock{0}});
    content.push_back(paragraph("The end."));
    return document;
}

TEST(TextWriterGolden, EveryBlockAndInlineKind) {
    core::Document document = every_kind_document();
    std::string out;
    StringSink sink(out);
    ASSERT_TRUE(write_document_text(document, sink).ok());
    // The document built above and the golden text belong together: changing a block, or the order
    // of the blocks, changes the output and needs a matching golden text.
    testing::expect_golden("text_every_kind.txt", out);
}

}  // namespace text_writer_test
}  // namespace zarn::app
