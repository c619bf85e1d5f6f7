/*
 * Checks the bytes the Markdown writer produces for small document trees built in memory. Short
 * helpers make inlines, blocks, tables and documents; most tests hold a table of cases, each
 * pairing such a tree with its exact expected text. One block goes through block_output, loose
 * inlines through inlines_output, and whole documents through write_markdown, where separators,
 * the list of notes and streaming to a sink come into play. Helpers give nodes the id 0 unless
 * told otherwise, and citation comments depend on pages or boxes set for an id, so tests that do
 * not care about citations see none. Larger output is compared with golden files.
 */
#include "app/src/output/markdown_writer.h"

#include "app/tests/output/golden.h"
#include "core/src/document/builders.h"
#include "core/src/limits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarn::app {
namespace markdown_writer_test {

// Style flags by letter: B bold, I italic, S strikethrough, U underline,
// P superscript, D subscript.
core::TextStyle style(std::string_view flags) {
    // The letters only switch flags on, so their order and repetition do not matter: "BI" and "IB"
    // give the same style. The order of markers in the output is the writer's own.
    core::TextStyle result;
    for (char flag : flags) {
        switch (flag) {
            case 'B': result.bold = true; break;
            case 'I': result.italic = true; break;
            case 'S': result.strikethrough = true; break;
            case 'U': result.underline = true; break;
            case 'P': result.superscript = true; break;
            case 'D': result.subscript = true; break;
            // A mistyped letter fails the test but lets the loop go on; ignored silently, it would
            // make a case check a plainer style than its name says.
            default: ADD_FAILURE() << "unknown style flag " << flag;
        }
    }
    return result;
}

core::Inline text(std::string value, std::string_view flags = "", core::NodeId id = 0) {
    return core::Inline{core::TextInline{id, std::move(value), style(flags)}};
}
// In running text a soft break comes out as one space and a line break as two spaces and a line
// feed, so the two alone give three spaces and a line feed.
core::Inline soft_break() { return core::Inline{core::SoftBreak{0}}; }
core::Inline line_break() { return core::Inline{core::LineBreak{0}}; }
core::Inline link(std::string url, std::vector<core::Inline> content) {
    return core::Inline{core::LinkInline{0, std::move(url), std::move(content)}};
}
core::Inline footnote_ref(std::string label) { return core::Inline{core::FootnoteRefInline{0, std::move(label)}}; }
// The index is stored without a check against any image list, which lets cases refer to images
// that do not exist.
core::Inline inline_image(std::uint64_t index, std::optional<std::string> alt_text = std::nullopt) {
    return core::Inline{core::InlineImage{0, core::ImageRef{index}, std::move(alt_text)}};
}

core::Block paragraph(std::vector<core::Inline> content, core::NodeId id = 0) {
    return core::Block{core::ParagraphBlock{id, std::move(content)}};
}
// Chosen when a plain string is passed. A bare {} would fit this overload and the one above
// equally well and not compile, so an empty paragraph has to spell out its vector type.
core::Block paragraph(std::string value, core::NodeId id = 0) {
    return paragraph(std::vector<core::Inline>{text(std::move(value))}, id);
}
// The level is passed on unchecked, so cases can hand the writer levels outside 1 to 6 and see
// them brought into range.
core::Block heading(std::uint8_t level, std::string value, core::NodeId id = 0) {
    return core::Block{core::HeadingBlock{id, level, {text(std::move(value))}}};
}
core::Block code_block(std::string code, std::optional<std::string> language = std::nullopt, core::NodeId id = 0) {
    return core::Block{core::CodeBlock{id, std::move(code), std::move(language)}};
}
core::Block image_block(std::uint64_t index, std::optional<std::string> alt_text = std::nullopt, core::NodeId id = 0) {
    return core::Block{core::ImageBlock{id, core::ImageRef{index}, std::move(alt_text)}};
}
core::Block section(std::vector<core::Block> children, std::optional<core::SectionRoleKind> role = std::nullopt,
                    core::NodeId id = 0) {
    std::optional<core::SectionRole> section_role;
    // Without a role the section keeps an empty optional, which is a generic section; a role is
    // given with its second field value-initialised.
    if (role)
        section_role = core::SectionRole{*role, {}};
    return core::Block{core::SectionBlock{id, std::move(section_role), std::move(children)}};
}
core::Block shape(std::vector<core::Block> children, std::optional<std::string> alt_text, core::NodeId id = 0) {
    // Filled field by field: g++ 12 warns falsely of an uninitialised box
    // when the kind is brace-initialised here.
    core::ShapeBlock block;
    block.id = id;
    block.children = std::move(children);
    block.alt_text = std::move(alt_text);
    return core::Block{std::move(block)};
}
// Each inner vector becomes one item, and an empty inner vector becomes an item without blocks.
// Items get the id 0, so only the list itself and the blocks inside can be cited.
core::Block list(core::ListKind kind, std::uint64_t start, std::vector<std::vector<core::Block>> items,
                 core::NodeId id = 0) {
    // The numbering field is not named here and keeps its default; the lettered list case builds
    // its ListBlock directly for that reason.
    core::ListBlock block{id, {}, kind, start};
    for (auto& item : items)
        block.items.push_back(core::ListItem{0, std::move(item)});
    return core::Block{std::move(block)};
}
// The start number 1 never shows, because unordered items are marked with a dash.
core::Block bullets(std::vector<std::vector<core::Block>> items, core::NodeId id = 0) {
    return list(core::ListKind::Unordered, 1, std::move(items), id);
}
// Both spans are 1 here. Cases about spans build their TableCell themselves.
core::TableCell cell(std::vector<core::Block> content) {
    return core::TableCell{0, std::move(content), 1, 1, std::nullopt};
}
// As with paragraphs, a bare {} would be ambiguous between the two overloads, so cells without
// blocks are written with an explicit empty vector of blocks.
core::TableCell cell(std::string value) { return cell({paragraph(std::move(value))}); }
core::Block table(std::vector<std::vector<core::TableCell>> rows, std::size_t header_rows = 0, core::NodeId id = 0) {
    std::vector<core::TableRow> table_rows;
    // The first header_rows rows are flagged as header: with 2 rows and header_rows 1, row 0 is
    // flagged and row 1 is not. A value larger than the number of rows flags them all. The rows
    // are moved out, so the argument is spent afterwards.
    for (std::size_t i = 0; i < rows.size(); ++i)
        table_rows.push_back(core::TableRow{0, std::move(rows[i]), i < header_rows});
    // The column count is left to new_table. Tests that need a count at odds with the rows fill a
    // core::Table by hand instead.
    return core::Block{core::TableBlock{id, core::new_table(std::move(table_rows))}};
}

// Only the format is set. The writer refers to an image by its position and an extension taken
// from the format, so these tests need no pixel data.
core::ImageAsset image_asset(core::ImageFormat format) {
    core::ImageAsset asset;
    asset.filter = format;
    return asset;
}

core::Document document_of(std::vector<core::Block> blocks) {
    core::Document document = core::new_document();
    document.content = std::move(blocks);
    return document;
}

// Documents made this way carry no pages or boxes, so no citation comment appears although
// citations are not switched off.
std::string markdown(std::vector<core::Block> blocks) { return write_markdown(document_of(std::move(blocks))); }

// Calls the block renderer directly at starting depth 0, bypassing write_markdown. The result
// therefore has no list of notes at its end, and the nesting tests can count their levels from the
// outermost block.
std::string block_output(const core::Block& block, const core::Document& document) {
    MarkdownWriter writer(document, Citations::On);
    render_markdown_block(writer, block, 0);
    return writer.output;
}
// The temporary document lives until the whole return expression is done, which covers the
// writer's entire life inside the other overload.
std::string block_output(const core::Block& block) { return block_output(block, core::new_document()); }

// Styles still open after the last inline have to be closed by the renderer itself, since nothing
// is called after it: a single bold "a" must already give "**a**". The document is declared before
// the writer and so outlives it.
std::string inlines_output(const std::vector<core::Inline>& inlines) {
    core::Document document = core::new_document();
    MarkdownWriter writer(document, Citations::On);
    render_markdown_inlines(writer, inlines, 0);
    return writer.output;
}

// ASSERT macros return from the function they stand in, so this helper and the two below must
// return void. A failure ends the helper and marks the test as failed, but the calling test goes
// on.
void set_page(core::Document& document, core::NodeId id, std::uint64_t page) {
    ASSERT_TRUE(core::presentation_mut(document).page_assignments.set(id, page).ok());
}
void set_box(core::Document& document, core::NodeId id, core::BoundingBox box) {
    ASSERT_TRUE(core::presentation_mut(document).geometry.set(id, box).ok());
}
void add_footnote(core::Document& document, std::string label, std::vector<core::Block> content) {
    // The label is copied into the footnote first and moved into the key only in the insert below.
    // Swapping these steps would leave the footnote with a moved-from label.
    core::Footnote footnote{label, std::move(content)};
    auto& relationships = core::relationships_mut(document);
    // Requires a fresh insert, so adding the same label twice to one document fails the test
    // instead of leaving it unclear which note is used.
    ASSERT_EQ(core::insert_footnote(relationships, std::move(label), std::move(footnote)),
              core::InsertOutcome::Inserted);
}

struct BlockCase {
    std::string name;
    core::Block block;
    std::string expected;
};

// Renders each case against a new, empty document: image references find nothing and nodes have no
// page. EXPECT is used so that one wrong case does not hide those after it, and the trace names
// the case that failed.
void expect_blocks(const std::vector<BlockCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(block_output(c.block), c.expected);
    }
}

TEST(MarkdownDocument, BlocksAreSeparatedByOneEmptyLineAndNoteSectionsVanish) {
    struct Case {
        std::string name;
        std::vector<core::Block> blocks;
        std::string expected;
    };
    // Every case ends with a paragraph referring to note 1, so the notes are
    // listed at the end and the sections that also hold them write nothing.
    const std::string listed = "[^1]\n\n[^1]: x\n";
    // For the section between paragraphs the pieces are "a\n", a separator "\n", nothing for the
    // section, another separator "\n", then "b\n" and the separator before the last paragraph.
    // That gives two empty lines between a and b.
    const Case cases[] = {
        {"no other block", {}, listed},
        {"one paragraph", {paragraph("a")}, "a\n\n" + listed},
        {"two paragraphs", {paragraph("a"), paragraph("b")}, "a\n\nb\n\n" + listed},
        // The section writes nothing, but the separators around it stay.
        {"only a footnotes section", {section({paragraph("n")}, core::SectionRoleKind::Footnotes)}, "\n" + listed},
        {"footnotes section between paragraphs",
         {paragraph("a"), section({paragraph("n")}, core::SectionRoleKind::Footnotes), paragraph("b")},
         "a\n\n\nb\n\n" + listed},
        {"endnotes section", {section({paragraph("n")}, core::SectionRoleKind::Endnotes)}, "\n" + listed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases are const, so the blocks are copied before the referring paragraph is added
        // and the whole is moved into the document.
        std::vector<core::Block> blocks = c.blocks;
        blocks.push_back(paragraph({footnote_ref("1")}));
        core::Document document = document_of(std::move(blocks));
        add_footnote(document, "1", {paragraph("x")});
        EXPECT_EQ(write_markdown(document), c.expected);
        // Handed over block by block, the bytes are the same.
        std::string streamed;
        StringSink sink(streamed);
        ASSERT_TRUE(write_markdown(document, Citations::On, sink, 1).ok());
        EXPECT_EQ(streamed, c.expected);
    }
    // Without blocks and notes the output is truly empty, not a lone line feed.
    EXPECT_EQ(markdown({}), "");
}

// The counterpart of the rule above: with no footnote stored in the document, footnote and endnote
// sections are written like generic ones, with the usual empty line between blocks. Dropping them
// here would lose the text, as nothing else would print it.
TEST(MarkdownDocument, NoteSectionsAreWrittenWhenNoNoteIsListed) {
    // A reader that keeps notes only as sections: their text stays.
    EXPECT_EQ(markdown({paragraph("a"), section({paragraph("n")}, core::SectionRoleKind::Footnotes),
                        section({paragraph("e")}, core::SectionRoleKind::Endnotes)}),
              "a\n\nn\n\ne\n");
}

// A block ends its own last line and adds no empty line after it; that line comes from the
// separator between siblings, as in "a\n\nb\n". Containers without children write nothing, and
// empty notes even leave out their label. A shape's alt text takes one line, with the children
// following directly below and no separator in between.
TEST(MarkdownBlock, HeadingsParagraphsBreaksSectionsAndShapes) {
    expect_blocks({
        {"heading level 0 is raised to 1", heading(0, "H"), "# H\n"},
        {"heading level 3", heading(3, "H"), "### H\n"},
        {"heading level 6", heading(6, "H"), "###### H\n"},
        {"heading level 9 is lowered to 6", heading(9, "H"), "###### H\n"},
        {"a heading set on two lines stays one line", heading(1, "Yellow\nIdea"), "# Yellow Idea\n"},
        {"paragraph with a bold part", paragraph({text("a"), text("b", "B")}), "a**b**\n"},
        {"empty paragraph", paragraph(std::vector<core::Inline>{}), "\n"},
        {"page break", core::Block{core::PageBreakBlock{0}}, "---\n"},
        {"thematic break", core::Block{core::ThematicBreakBlock{0}}, "---\n"},
        {"generic section", section({paragraph("a"), paragraph("b")}), "a\n\nb\n"},
        {"empty section", section({}), ""},
        {"blockquote section keeps its children", section({paragraph("q")}, core::SectionRoleKind::Blockquote),
         "q\n"},
        // Speaker notes open with a paragraph that names them.
        {"notes", section({paragraph("say"), paragraph("more")}, core::SectionRoleKind::Notes),
         "**Notes:**\n\nsay\n\nmore\n"},
        {"empty notes", section({}, core::SectionRoleKind::Notes), ""},
        {"shape with alt text and children", shape({paragraph("a"), paragraph("b")}, "arrow"),
         "_(shape: arrow)_\na\n\nb\n"},
        {"shape without alt text", shape({paragraph("a")}, std::nullopt), "a\n"},
        // Only what would read as syntax is escaped.
        {"markup characters are escaped", paragraph("*a* <b> & |c|"), "\\*a\\* \\<b> & |c|\n"},
    });
}

// A line feed is added unless the code already ends with one, so "x" and "x\n" give the same body.
// Only one final line feed is shared with the fence: "x\n\n" keeps an empty line. Empty text does
// not end with a line feed either, so it gets one and shows as an empty line.
TEST(MarkdownBlock, CodeBlocksEndWithOneLineFeedBeforeTheFence) {
    expect_blocks({
        {"no language", code_block("x"), "```\nx\n```\n"},
        {"language and final line feed", code_block("x\n", "py"), "```py\nx\n```\n"},
        {"empty text", code_block(""), "```\n\n```\n"},
        {"two final line feeds stay", code_block("x\n\n"), "```\nx\n\n```\n"},
    });
}

// The number in the file name is the position in the document's image list, counted from 0, and
// the extension follows that image's format. A position outside the list gives a fixed
// placeholder, and the alt text is dropped along with the link.
TEST(MarkdownBlock, ImagesReferToTheirPositionInTheImageList) {
    core::Document document = core::new_document();
    document.images.push_back(image_asset(core::ImageFormat::Png));
    document.images.push_back(image_asset(core::ImageFormat::Jpeg2000));

    struct Case {
        std::string name;
        core::Block block;
        std::string expected;
    };
    // The list holds two images, so 2 is the first position outside it. The largest index catches
    // a bounds check that adds to the index before comparing: the sum would wrap round to 0 and
    // look valid.
    const Case cases[] = {
        {"JPEG 2000 without alt text", image_block(1), "![](image-1.jpg)\n"},
        {"with alt text", image_block(0, "a chart"), "![a chart](image-0.png)\n"},
        {"index past the list", image_block(2, "lost"), "_(image)_\n"},
        {"largest index", image_block(std::numeric_limits<std::uint64_t>::max()), "_(image)_\n"},
        {"inline images", paragraph({inline_image(0, "x"), text(" "), inline_image(1), inline_image(7)}),
         "![x](image-0.png) ![](image-1.jpg)_(image)_\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(block_output(c.block, document), c.expected);
    }
}

TEST(MarkdownImage, ExtensionByFormatCode) {
    struct Case {
        core::ImageFormat format;
        std::string_view extension;
    };
    // Several formats share an extension, jpg for both JPEG kinds and tiff for CCITT data as well,
    // so the format cannot be told back from the file name. A new format needs a row here, since
    // nothing makes the table cover the whole enum.
    const Case cases[] = {
        {core::ImageFormat::Jpeg, "jpg"},  {core::ImageFormat::Jpeg2000, "jpg"}, {core::ImageFormat::Png, "png"},
        {core::ImageFormat::Tiff, "tiff"}, {core::ImageFormat::Jbig2, "jb2"},    {core::ImageFormat::Ccitt, "tiff"},
        {core::ImageFormat::Gif, "gif"},   {core::ImageFormat::Bmp, "bmp"},      {core::ImageFormat::Emf, "emf"},
        {core::ImageFormat::Wmf, "wmf"},   {core::ImageFormat::Raw, "bin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        EXPECT_EQ(markdown_image_extension(c.format), c.extension);
    }
}

TEST(MarkdownList, ItemsMarkersAndContinuationBlocks) {
    // Starting at max - 1, the three items would be numbered max - 1, max and max + 1. The last
    // would wrap to 0 in unsigned arithmetic, so the writer has to stop at max, and the last two
    // items share that number.
    constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    // Later blocks of an item are indented by the width of its marker: two spaces after "- ", four
    // after "10. ". With a fixed indent of two, the list nested under 10 would no longer belong to
    // that item. A heading that opens an item gives only its text, without # signs.
    expect_blocks({
        {"unordered", bullets({{paragraph("a")}, {paragraph("b"), paragraph("c")}}), "- a\n- b\n  c\n"},
        {"ordered from 3 with a heading item",
         list(core::ListKind::Ordered, 3, {{paragraph("a")}, {heading(2, "h")}}), "3. a\n4. h\n"},
        // Every item of a nested list stands at its item's text column, so
        // the list belongs to the item; it ends the item's line itself.
        {"nested list in the only item", bullets({{paragraph("x"), bullets({{paragraph("a")}, {paragraph("b")}})}}),
         "- x\n  - a\n  - b\n"},
        {"nested list then a sibling item", bullets({{paragraph("x"), bullets({{paragraph("a")}})}, {paragraph("b")}}),
         "- x\n  - a\n- b\n"},
        {"nested under a number", list(core::ListKind::Ordered, 10, {{paragraph("x"), bullets({{paragraph("a")}})}}),
         "10. x\n    - a\n"},
        // Markdown numbers with digits whatever the list's numbering.
        {"lettered list", core::Block{core::ListBlock{0, {core::ListItem{0, {paragraph("a")}}}, core::ListKind::Ordered,
                                                      2, core::ListNumbering::LowerLetter}},
         "2. a\n"},
        {"code block in an item", bullets({{paragraph("x"), code_block("y")}}), "- x\n  ```\ny\n```\n\n"},
        {"item without blocks", bullets({{}, {paragraph("b")}}), "- \n- b\n"},
        {"ordered item without blocks", list(core::ListKind::Ordered, 1, {{}}), "1. \n"},
        {"list without items", bullets({}), ""},
        {"numbers saturate", list(core::ListKind::Ordered, max - 1, {{paragraph("a")}, {paragraph("b")}, {paragraph("c")}}),
         "18446744073709551614. a\n18446744073709551615. b\n18446744073709551615. c\n"},
        {"styled item text", bullets({{paragraph({text("a", "B")})}}), "- **a**\n"},
    });
}

// A pipe table allows one line for each row, so whatever would break the line is replaced or leads
// to an HTML table. Tabs become spaces, rows that are too short are filled with empty fields, and
// the separator row always follows the first row, header or not, because a pipe table is not
// recognised without it. Emphasis markers are left out of cells.
TEST(MarkdownTable, PipeTables) {
    expect_blocks({
        {"tab in a cell", table({{cell("a\tb")}}), "| a b |\n| --- |\n"},
        {"short second row", table({{cell("a"), cell("b")}, {cell("c")}}), "| a | b |\n| --- | --- |\n| c |  |\n"},
        {"separator after the first row even when it is a header",
         table({{cell("h")}, {cell("x")}}, 1), "| h |\n| --- |\n| x |\n"},
        {"empty cell stays a pipe table", table({{cell("a"), cell(std::vector<core::Block>{})}}),
         "| a |  |\n| --- | --- |\n"},
        {"carriage return stays", table({{cell("a\rb")}}), "| a\rb |\n| --- |\n"},
        {"markers inside cells are dropped", table({{cell({paragraph({text("a", "B")})})}}), "| a |\n| --- |\n"},
        {"table without rows", table({}), ""},
    });
}

// Spans keep a value under its header: on the pipe grid the other columns
// of a span and the positions below a row span are empty fields; an HTML
// table says the spans as colspan and rowspan, cut to the table.
TEST(MarkdownTable, SpansKeepValuesUnderTheirHeaders) {
    // The order is columns first, then rows, as in TableCell itself; both are plain integers, so
    // swapped arguments would compile.
    auto spanning = [](std::string text, std::uint64_t col_span, std::uint64_t row_span) {
        return core::TableCell{0, {paragraph(std::move(text))}, col_span, row_span, std::nullopt};
    };
    // In the first table B covers columns 0 and 1 of the last two rows. So c lands in column 2,
    // and d, although the first cell of its row, also lands in column 2 behind two empty fields.
    // In the second table the pipe in "a|" calls for HTML, and B starts in the second of three
    // rows, so its row span of 9 is cut to the 2 rows that remain.
    expect_blocks({
        {"pipe table", table({{cell("h1"), cell("h2"), cell("h3")}, {spanning("B", 2, 2), cell("c")}, {cell("d")}}),
         "| h1 | h2 | h3 |\n| --- | --- | --- |\n| B |  | c |\n|  |  | d |\n"},
        {"html table, a row span past the last row cut",
         table({{cell("a|"), cell("b"), cell("c")}, {spanning("B", 2, 9), cell("x")}, {cell("y")}}),
         "<table>\n<tr><td>a|</td><td>b</td><td>c</td></tr>\n<tr><td colspan=\"2\" rowspan=\"2\">B</td><td>x</td></tr>\n"
         "<tr><td>y</td></tr>\n</table>\n"},
    });
}

TEST(MarkdownTable, ColumnCountComesFromTheTable) {
    // A row of no cells leaves num_columns at 0, which writes one column.
    core::Table no_columns;
    // Filled by hand and not through the table helper, so that the column count is exactly what
    // the test sets, even where it contradicts the rows.
    no_columns.rows.push_back(core::TableRow{0, {}, false});
    // Cells beyond num_columns are cut.
    core::Table narrow;
    narrow.rows.push_back(core::TableRow{0, {cell("a"), cell("b"), cell("c")}, false});
    narrow.num_columns = 2;
    expect_blocks({
        {"no columns", core::Block{core::TableBlock{0, no_columns}}, "|  |\n| --- |\n"},
        {"narrower than its cells", core::Block{core::TableBlock{0, narrow}}, "| a | b |\n| --- | --- |\n"},
    });
}

// One row with one cell claims 2^64 - 1 columns. Since short rows are padded up to the column
// count, the writer must limit the count before it pads, or this tiny table would exhaust memory.
// The first output line is the padded row, so its pipes tell how many columns were used.
TEST(MarkdownTable, HostileColumnCountIsClamped) {
    core::Table wide;
    wide.rows.push_back(core::TableRow{0, {cell("a")}, false});
    wide.num_columns = std::numeric_limits<std::uint64_t>::max();
    std::string text = write_markdown(document_of({core::Block{core::TableBlock{0, wide}}}), Citations::Off);
    std::size_t first_line = text.find('\n');
    // One pipe opens the row, then one per column.
    EXPECT_EQ(std::count(text.begin(), text.begin() + std::ptrdiff_t(first_line), '|'),
              std::ptrdiff_t(core::limits::max_table_columns + 1));
}

// One cell that contains a pipe, or anything other than a single paragraph without a line break,
// turns the whole table into HTML, plain cells included. Header rows then use th and other rows
// td. The content of each cell is still flattened to one line of text, so a nested table or a list
// survives only as its words. Unlike in a pipe table, short rows are not padded.
TEST(MarkdownTable, HtmlTablesForCellsThatCannotStayOnOneLine) {
    expect_blocks({
        {"pipe and markup characters",
         table({{cell("a|b"), cell("x<y&z>")}, {cell("c"), cell(std::vector<core::Block>{})}}, 1),
         "<table>\n<tr><th>a|b</th><th>x&lt;y&amp;z&gt;</th></tr>\n<tr><td>c</td><td></td></tr>\n</table>\n"},
        {"two paragraphs", table({{cell({paragraph("a"), paragraph("b")})}}),
         "<table>\n<tr><td>a b</td></tr>\n</table>\n"},
        {"paragraph ending in a line break", table({{cell({paragraph({text("a"), line_break()})})}}),
         "<table>\n<tr><td>a </td></tr>\n</table>\n"},
        {"nested table", table({{cell({table({{cell("x")}})})}}), "<table>\n<tr><td>x</td></tr>\n</table>\n"},
        {"list", table({{cell({bullets({{paragraph("x")}, {paragraph("y")}})})}}),
         "<table>\n<tr><td>x y</td></tr>\n</table>\n"},
        {"code block", table({{cell({code_block("x")})}}), "<table>\n<tr><td>x</td></tr>\n</table>\n"},
        // Every cell is written, num_columns and spans notwithstanding.
        {"ragged rows", table({{cell("a|")}, {cell("b"), cell("c"), cell("d")}}),
         "<table>\n<tr><td>a|</td></tr>\n<tr><td>b</td><td>c</td><td>d</td></tr>\n</table>\n"},
        {"quotes are not escaped", table({{cell("\"a\"|'b'")}}), "<table>\n<tr><td>\"a\"|'b'</td></tr>\n</table>\n"},
    });
}

// Tabs and line feeds are replaced one for one and runs are not collapsed. A line break inside a
// cell counts as one space, not the two spaces and line feed of running text. In "a\r\nb" only the
// line feed changes, which leaves the carriage return followed by a space. A nested table adds its
// cells row by row, again joined by single spaces.
TEST(MarkdownCellText, BlocksJoinedOnOneLine) {
    struct Case {
        std::string name;
        std::vector<core::Block> blocks;
        std::string expected;
    };
    const Case cases[] = {
        {"no blocks", {}, ""},
        {"blocks joined by a space", {paragraph("a"), paragraph("b")}, "a b"},
        {"tabs and line feeds become spaces", {paragraph({text("a\tb"), line_break(), text("c\nd")})}, "a b c d"},
        {"carriage return stays", {paragraph("a\r\nb")}, "a\r b"},
        {"nested table", {table({{cell("a"), cell("b")}, {cell("c")}})}, "a b c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(markdown_cell_text(c.blocks), c.expected);
    }
}

// Inlines are rendered as a run of text pieces, and markers are written only where the style
// changes, so two bold neighbours share one pair. Breaks, code and links are boundaries: the open
// styles are closed before them and opened again after them, which gives "**a** **b**" around a
// soft break.
TEST(MarkdownInlines, MarkersFollowTheChangesOfStyle) {
    struct Case {
        std::string name;
        std::vector<core::Inline> inlines;
        std::string expected;
    };
    // Styles that start together open with strikethrough outermost, then italic, then bold,
    // whatever the order of the letters. Link content begins with no open style and must close its
    // own before the bracket, or a marker would straddle the link's syntax. Empty styled text
    // still writes its markers.
    const Case cases[] = {
        {"bold empty text", {text("", "B")}, "****"},
        {"equal styles merge", {text("a", "B"), text("b", "B")}, "**ab**"},
        {"italic", {text("a", "I")}, "_a_"},
        {"strikethrough", {text("a", "S")}, "~~a~~"},
        {"bold and italic", {text("a", "BI")}, "_**a**_"},
        {"bold and strikethrough", {text("a", "BS")}, "~~**a**~~"},
        {"italic and strikethrough", {text("a", "IS")}, "~~_a_~~"},
        {"bold, italic and strikethrough", {text("a", "BIS")}, "~~_**a**_~~"},
        {"underline", {text("a", "U")}, "<u>a</u>"},
        {"superscript", {text("a", "P")}, "<sup>a</sup>"},
        {"subscript", {text("a", "D")}, "<sub>a</sub>"},
        {"bold then bold and italic", {text("a", "B"), text("b", "BI")}, "**a_b**_"},
        {"italic and bold then bold", {text("a", "BI"), text("b", "B")}, "_**a_b**"},
        {"styled then plain", {text("a", "B"), text("b")}, "**a**b"},
        {"bold around a soft break", {text("a", "B"), soft_break(), text("b", "B")}, "**a** **b**"},
        {"bold before a line break", {text("a", "B"), line_break(), text("b")}, "**a**  \nb"},
        {"code closes the open styles", {text("a", "I"), core::Inline{core::CodeInline{0, "x*y"}}, text("b", "I")},
         "_a_`x*y`_b_"},
        {"link inside bold runs", {text("a", "B"), link("u", {text("t", "B")}), text("b", "B")},
         "**a**[**t**](u)**b**"},
        {"empty link", {link("u", {})}, "[](u)"},
        {"link text left open is closed inside", {link("u", {text("t", "I")})}, "[_t_](u)"},
        {"soft and line breaks alone", {soft_break(), line_break()}, "   \n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(inlines_output(c.inlines), c.expected);
    }
}

// Once underline, superscript or subscript is involved, markers close in
// reverse order of opening, so tags and emphasis nest properly.
TEST(MarkdownInlines, MixedHtmlAndMarkdownStylesNest) {
    struct Case {
        std::string name;
        std::vector<core::Inline> inlines;
        std::string expected;
    };
    // Styles that start together open in the order subscript, superscript, underline,
    // strikethrough, italic, bold, as the case with all six shows. In "bold subscript, then bold"
    // the tag was opened outside the bold marker, so ending it means closing bold first and
    // opening it again: "<sub>**a**</sub>**b**". If bold came first, as in the case before it, the
    // tag is the inner one and bold can stay open.
    const Case cases[] = {
        {"bold and subscript", {text("x", "BD")}, "<sub>**x**</sub>"},
        {"italic and underline", {text("x", "IU")}, "<u>_x_</u>"},
        {"superscript and subscript", {text("x", "PD")}, "<sub><sup>x</sup></sub>"},
        {"strikethrough and superscript", {text("x", "SP")}, "<sup>~~x~~</sup>"},
        {"all six", {text("x", "BISUPD")}, "<sub><sup><u>~~_**x**_~~</u></sup></sub>"},
        {"adding superscript to underline", {text("a", "U"), text("b", "UP"), text("c", "U")},
         "<u>a<sup>b</sup>c</u>"},
        {"bold, then bold subscript", {text("a", "B"), text("b", "BD")}, "**a<sub>b</sub>**"},
        {"bold subscript, then bold", {text("a", "BD"), text("b", "B")}, "<sub>**a**</sub>**b**"},
        {"underline, then underline bold, then bold", {text("a", "U"), text("b", "UB"), text("c", "B")},
         "<u>a**b**</u>**c**"},
        {"emphasis opened out of order, then a tag", {text("a", "B"), text("b", "BI"), text("c", "BIU")},
         "**a_b<u>c</u>_**"},
        {"a tag ends before the link", {text("a", "BP"), link("u", {text("t", "P")})},
         "<sup>**a**</sup>[<sup>t</sup>](u)"},
        {"adding two tags at once", {text("a", "B"), text("b", "BUP"), text("c", "B")},
         "**a<sup><u>b</u></sup>c**"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(inlines_output(c.inlines), c.expected);
    }
}

// A note is listed once however often it is referred to, as label 1 shows. A reference without a
// note keeps its marker in the text but gets no entry, and a note that nothing refers to is left
// out. The entries follow each other without empty lines.
TEST(MarkdownFootnotes, ReferencedNotesAreListedAtTheEnd) {
    core::Document document = document_of({
        paragraph({text("a"), footnote_ref("1"), text(" b"), footnote_ref("1"), footnote_ref("missing")}),
        paragraph({footnote_ref("2")}),
    });
    add_footnote(document, "1", {paragraph("  The\tfirst \n note  ")});
    // The blocks of a note are joined by a space, and the space left by the final line break is
    // trimmed, so the entry is "two parts" on one line. A line feed left in the text would break
    // the entry apart.
    add_footnote(document, "2", {paragraph("two"), paragraph({text("parts"), line_break()})});
    add_footnote(document, "unused", {paragraph("never")});
    EXPECT_EQ(write_markdown(document),
              "a[^1] b[^1][^missing]\n\n[^2]\n\n[^1]: The first note\n[^2]: two parts\n");
}

// A document that never had relationships and one that only has other notes must give the same
// result: the reference stays and no list follows, not even its separator.
TEST(MarkdownFootnotes, NoSectionWithoutMatchingNotes) {
    struct Case {
        std::string name;
        bool with_relationships;
        std::string expected;
    };
    const Case cases[] = {
        {"no relationships", false, "[^1]\n"},
        {"no note with that label", true, "[^1]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core::Document document = document_of({paragraph({footnote_ref("1")})});
        // Label 2 makes sure the document has a footnote store, while the reference asks for label
        // 1.
        if (c.with_relationships)
            add_footnote(document, "2", {paragraph("other")});
        EXPECT_EQ(write_markdown(document), c.expected);
    }
}

TEST(MarkdownFootnotes, NoteTextIsCollapsedAtUnicodeWhiteSpace) {
    struct Case {
        std::string name;
        std::string note;
        std::string expected;
    };
    const Case cases[] = {
        {"ascii runs", " a \t\r\n b ", "a b"},
        {"no-break and ideographic spaces", "\u00a0a\u3000\u2003b\u00a0", "a b"},
        {"only white space", " \u2028 ", ""},
        {"zero width space is text", "a\u200bb", "a\u200bb"},
        {"ill-formed bytes pass through", "a \xff b", "a \xff b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core::Document document = document_of({paragraph({footnote_ref("n")})});
        add_footnote(document, "n", {paragraph(c.note)});
        // A note that is all white space still gets its entry, with nothing after the colon and
        // the space.
        EXPECT_EQ(write_markdown(document), "[^n]\n\n[^n]: " + c.expected + "\n");
    }
}

TEST(MarkdownCitation, CommentNamesThePageBoxAndNode) {
    struct Case {
        std::string name;
        std::optional<std::uint64_t> page;
        std::optional<core::BoundingBox> box;
        std::string expected;
    };
    // Coordinates are written with two decimals from their exact binary value. 700.125 and 0.125
    // are exact ties and go to the even digit, giving 700.12 and 0.12, while 0.375 goes up to
    // 0.38. 2.675 is no tie: the stored double lies slightly below it, hence 2.67. Negative zero
    // keeps its sign.
    const Case cases[] = {
        {"page only", 0, std::nullopt, "<!-- zarn:page=0 node=node:7 -->\n"},
        {"box only", std::nullopt, core::BoundingBox{1, 2, 3, 4}, "<!-- zarn:bbox=1.00,2.00,3.00,4.00 node=node:7 -->\n"},
        {"page and box", 3, core::BoundingBox{72, 700.125, 300.5, 712},
         "<!-- zarn:page=3 bbox=72.00,700.12,300.50,712.00 node=node:7 -->\n"},
        {"ties round to even", 1, core::BoundingBox{0.375, -0.0, 0.125, 2.675},
         "<!-- zarn:page=1 bbox=0.38,-0.00,0.12,2.67 node=node:7 -->\n"},
        {"neither", std::nullopt, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core::Document document = core::new_document();
        // Called for its effect alone: each case then has a presentation layer, so "neither"
        // checks a layer without an entry for the node and not a missing layer.
        core::presentation_mut(document);
        // The optional tells whether a page was given, not its value; page 0 is a real page and
        // must still be set and written.
        if (c.page)
            set_page(document, 7, *c.page);
        if (c.box)
            set_box(document, 7, *c.box);
        MarkdownWriter writer(document, Citations::On);
        write_citation_comment(writer, 7);
        EXPECT_EQ(writer.output, c.expected);
    }
}

// A comment needs two things: citations switched on, which is the default of write_markdown, and a
// page or box recorded for that very node id. If either is missing, the block is written as usual
// without any trace of the citation.
TEST(MarkdownCitation, WrittenOnlyWhenSwitchedOnAndKnown) {
    core::Document with_layer = document_of({paragraph("a", 7)});
    set_page(with_layer, 7, 0);
    core::Document without_layer = document_of({paragraph("a", 7)});
    // Node 5 has an empty slot below node 7's; node 9 lies past the overlays.
    core::Document other_nodes = document_of({paragraph("a", 5), paragraph("b", 9)});
    set_page(other_nodes, 7, 0);
    set_box(other_nodes, 7, {0, 0, 1, 1});

    EXPECT_EQ(write_markdown(with_layer), "<!-- zarn:page=0 node=node:7 -->\na\n");
    EXPECT_EQ(write_markdown(with_layer, Citations::Off), "a\n");
    EXPECT_EQ(write_markdown(without_layer), "a\n");
    EXPECT_EQ(write_markdown(other_nodes), "a\n\nb\n");
}

TEST(MarkdownCitation, PlacementByBlockKind) {
    core::Document document = core::new_document();
    // All ids used below have a page, so a missing comment shows a rule about placement and not a
    // lack of data. The helpers' default id 0 stays without one.
    for (core::NodeId id = 1; id <= 9; ++id)
        set_page(document, id, 0);
    const std::string c1 = "<!-- zarn:page=0 node=node:1 -->\n";
    const std::string c2 = "<!-- zarn:page=0 node=node:2 -->\n";
    // The document lists its notes at the end, so a notes section is silent.
    add_footnote(document, "1", {paragraph("x")});

    struct Case {
        std::string name;
        core::Block block;
        std::string expected;
    };
    // A container's comment comes before those of its children, and an empty table or list still
    // writes its own. The document has no images, so the image case shows the placeholder after
    // its comment. Text that joins a marker line or a table row has no line of its own for a
    // comment, which is why those nodes stay silent.
    const Case cases[] = {
        {"heading", heading(2, "h", 1), c1 + "## h\n"},
        {"empty table writes only its comment", table({}, 0, 1), c1},
        {"empty list writes only its comment", bullets({}, 1), c1},
        {"code block", code_block("x", std::nullopt, 1), c1 + "```\nx\n```\n"},
        {"image", image_block(0, std::nullopt, 1), c1 + "_(image)_\n"},
        {"section and its children", section({paragraph("a", 2)}, std::nullopt, 1), c1 + c2 + "a\n"},
        {"footnotes section has none", section({paragraph("a", 2)}, core::SectionRoleKind::Footnotes, 1), ""},
        {"shape", shape({}, "s", 1), c1 + "_(shape: s)_\n"},
        // Text blocks opening an item join its marker line; other blocks keep theirs.
        {"list items", bullets({{paragraph("a", 2), code_block("x", std::nullopt, 3)}}, 1),
         c1 + "- a\n  <!-- zarn:page=0 node=node:3 -->\n```\nx\n```\n\n"},
        {"table cells have none", table({{cell({paragraph("a", 2)})}}, 0, 1), c1 + "| a |\n| --- |\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(block_output(c.block, document), c.expected);
    }
}

// Nesting far past the limit must neither overflow the stack nor lose the
// levels above the limit. The trees are built by moves: a braced list would
// copy the whole subtree at every level.
TEST(MarkdownNesting, DeepTreesAreCutAtTheNestingLimit) {
    // Wraps the paragraph in the given number of sections, so it sits exactly that many levels
    // below the block that is rendered. Each round moves the tree built so far into a new parent,
    // which then takes its place.
    auto nested_sections = [](std::uint32_t levels) {
        core::Block block = paragraph("deep");
        for (std::uint32_t i = 0; i < levels; ++i) {
            core::SectionBlock parent;
            parent.children.push_back(std::move(block));
            block = core::Block{std::move(parent)};
        }
        return block;
    };
    // Pins the limit exactly: content 256 levels down is written, content 257 levels down is not.
    // Generic sections print nothing themselves, so when the paragraph is cut the output is empty.
    EXPECT_EQ(block_output(nested_sections(256)), "deep\n");
    EXPECT_EQ(block_output(nested_sections(257)), "");
    EXPECT_EQ(block_output(nested_sections(1000)), "");

    core::Block lists = paragraph("deep");
    for (std::uint32_t i = 0; i < 1000; ++i) {
        core::ListItem item;
        // Each level carries its own visible x. Unlike the sections above, the output can then
        // show that the outer levels survive while the innermost text is dropped.
        item.content.push_back(paragraph("x"));
        item.content.push_back(std::move(lists));
        core::ListBlock parent;
        parent.items.push_back(std::move(item));
        lists = core::Block{std::move(parent)};
    }
    std::string list_text = block_output(lists);
    // The second level stands at the text column of the first, two spaces in. Checking the first
    // two levels is enough to tell a cut at the limit from a tree that was dropped as a whole.
    EXPECT_TRUE(list_text.starts_with("- x\n  - x\n"));
    EXPECT_EQ(list_text.find("deep"), std::string::npos);

    core::Inline links = text("t");
    for (std::uint32_t i = 0; i < 1000; ++i) {
        core::LinkInline parent{0, "u", {}};
        parent.content.push_back(std::move(links));
        links = core::Inline{std::move(parent)};
    }
    std::string link_text = inlines_output({links});
    // The message shows only the first 20 characters, as the whole string holds the brackets of
    // hundreds of links.
    EXPECT_TRUE(link_text.starts_with("[[[")) << link_text.substr(0, 20);
    // The address of every link is "u", so a t could come only from the innermost text.
    EXPECT_EQ(link_text.find('t'), std::string::npos);
}

// One document with every block and inline kind, footnotes, images present
// and missing, citations from pages and boxes, and both table forms.
core::Document full_document() {
    core::Document document = core::new_document();
    // These two are images 0 and 1. Positions 9 and 5, used further down, lie outside the list and
    // so give placeholders.
    document.images.push_back(image_asset(core::ImageFormat::Jpeg));
    document.images.push_back(image_asset(core::ImageFormat::Png));

    std::vector<core::Block>& content = document.content;
    content.push_back(heading(1, "Quarterly report", 1));
    // Refers to note 1 twice, to note 2 once and to "no-note", which has no footnote. Note 3,
    // added at the end, is never referred to, so both ways of not matching are covered.
    content.push_back(paragraph(
        {
            text("Plain "),
            text("bold", "B"),
            text(" and "),
            text("italic", "I"),
            text(", "),
            text("struck", "S"),
            text(", "),
            text("under", "U"),
            text(", E=mc"),
            text("2", "P"),
            text(", H"),
            text("2", "D"),
            text("O, "),
            text("both", "BD"),
            text(" "),
            core::Inline{core::CodeInline{0, "x = 1"}},
            soft_break(),
            link("https://example.org/", {text("the "), text("site", "B")}),
            footnote_ref("1"),
            text(" "),
            inline_image(0, "logo"),
            line_break(),
            text("next line "),
            inline_image(9),
            footnote_ref("1"),
            footnote_ref("2"),
            footnote_ref("no-note"),
        },
        2));
    // The last row is one cell short and is padded in the pipe form. The table after it contains a
    // pipe and a cell of two paragraphs, either of which is enough for HTML.
    content.push_back(table({{cell("Name"), cell("Qty")}, {cell("Apple"), cell("3")}, {cell("Pear")}}, 1, 10));
    content.push_back(table({{cell("a|b"), cell("x<y&z>")}, {cell({paragraph("one"), paragraph("two")}), cell("")}},
                            1, 20));
    // The three items cover a text block with a second block after it, a heading as item text, and
    // an item whose only block is another list.
    content.push_back(bullets(
        {
            {paragraph("first"), code_block("let x = 1;", "rust", 31)},
            {heading(2, "second")},
            {list(core::ListKind::Ordered, 3, {{paragraph("three")}, {paragraph("four")}}, 32)},
        },
        30));
    content.push_back(code_block("print('hi')\n", "py", 40));
    content.push_back(image_block(1, "chart", 41));
    content.push_back(image_block(5, "missing", 42));
    content.push_back(core::Block{core::PageBreakBlock{43}});
    content.push_back(core::Block{core::ThematicBreakBlock{44}});
    content.push_back(section({paragraph("inside a section", 51), paragraph("second child", 52)}, std::nullopt, 50));
    content.push_back(shape({paragraph("label", 61)}, "arrow", 60));
    // This section has a page set below but writes neither its text nor a comment, since the
    // referenced notes are listed at the end instead.
    content.push_back(section({paragraph("[1] note text")}, core::SectionRoleKind::Footnotes, 70));

    // Covers each combination: nodes 1, 2 and 41 have page and box, node 30 only a box, nodes such
    // as 10 and 31 only a page, and others such as 20, 40 and 52 nothing, so no comment is
    // expected for them. The ids must match those given to the blocks above.
    set_page(document, 1, 0);
    set_box(document, 1, {72, 700.125, 300.5, 712});
    set_page(document, 2, 0);
    set_box(document, 2, {72, 600, 540, 690.375});
    set_page(document, 10, 1);
    set_box(document, 30, {72.25, 100, 300, 200});
    set_page(document, 31, 1);
    set_page(document, 32, 1);
    set_page(document, 41, 2);
    set_box(document, 41, {0, 0, 612, 792});
    set_page(document, 51, 3);
    set_page(document, 61, 3);
    set_page(document, 70, 4);

    // Uneven white space and two paragraphs, so the golden output also shows how a note is
    // collapsed to one line.
    add_footnote(document, "1", {paragraph("  The first\tnote,\n"), paragraph("in two parts. ")});
    add_footnote(document, "2", {paragraph({text("Second "), text("note", "B")})});
    add_footnote(document, "3", {paragraph("never referenced")});
    return document;
}

// Both golden tests use the same document, so any change to full_document alters the expected text
// of both files.
TEST(MarkdownGolden, EveryKindOfBlockAndInline) {
    testing::expect_golden("markdown_full.md", write_markdown(full_document()));
}

// Differs from the test above only in the switch, so the two golden files should differ only in
// the citation comments.
TEST(MarkdownGolden, WithoutCitations) {
    testing::expect_golden("markdown_full_no_citations.md", write_markdown(full_document(), Citations::Off));
}

}  // namespace markdown_writer_test
}  // namespace zarn::app

namespace zarn::app {
namespace markdown_writer_test {

// Text that would read as Markdown syntax gets a backslash; text that would
// not stays as it is.
TEST(MarkdownEscaping, TextThatReadsAsSyntaxIsEscaped) {
    // Each text is expected in two forms, because some characters are syntax only at the start of
    // a line, such as # or a list marker, while others such as * and a backquote count anywhere.
    struct Case {
        std::string_view text;
        std::string_view line_start;  // as a paragraph's text
        std::string_view mid_line;    // after a bold run on the same line
    };
    // Seven # signs make no heading and ten digits no list number, so both stay. One backslash at
    // the front is enough for "---". An underscore between word characters is kept, and the bytes
    // of é count as such. In C:\dir\* the first backslash stands before a letter and stays; the
    // second would escape the star, so it is doubled and the star gets its own, giving C:\dir\\\*.
    // A line feed inside the text starts a new line in both forms.
    const Case cases[] = {
        {"# my functions", "\\# my functions", "# my functions"},
        {"## a", "\\## a", "## a"},
        {"#include <stdio.h>", "#include <stdio.h>", "#include <stdio.h>"},
        {"####### seven", "####### seven", "####### seven"},
        {"> quoted", "\\> quoted", "> quoted"},
        {"- item", "\\- item", "- item"},
        {"+ item", "\\+ item", "+ item"},
        {"* item", "\\* item", "\\* item"},
        {"-1 degrees", "-1 degrees", "-1 degrees"},
        {"1. first", "1\\. first", "1. first"},
        {"2) second", "2\\) second", "2) second"},
        {"2024.", "2024\\.", "2024."},
        {"3.14 is pi", "3.14 is pi", "3.14 is pi"},
        {"1234567890. ten digits", "1234567890. ten digits", "1234567890. ten digits"},
        {"---", "\\---", "---"},
        {"= = =", "\\= = =", "= = ="},
        {"___", "\\_\\_\\_", "\\_\\_\\_"},
        {"a *b* c", "a \\*b\\* c", "a \\*b\\* c"},
        {"snake_case_name", "snake_case_name", "snake_case_name"},
        {"_private and __init__", "\\_private and \\_\\_init\\_\\_", "\\_private and \\_\\_init\\_\\_"},
        {"caf\xc3\xa9_au_lait", "caf\xc3\xa9_au_lait", "caf\xc3\xa9_au_lait"},
        {"use `ls`", "use \\`ls\\`", "use \\`ls\\`"},
        {"[1] and [^a]", "\\[1] and \\[^a]", "\\[1] and \\[^a]"},
        {"a <b> and a < b", "a \\<b> and a < b", "a \\<b> and a < b"},
        {"C:\\dir\\*", "C:\\dir\\\\\\*", "C:\\dir\\\\\\*"},
        {"ends with \\", "ends with \\\\", "ends with \\\\"},
        {"line\n# two\n- three", "line\n\\# two\n\\- three", "line\n\\# two\n\\- three"},
        {"plain text, 50% off!", "plain text, 50% off!", "plain text, 50% off!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(block_output(paragraph(std::string(c.text))), std::string(c.line_start) + "\n");
        // The bold run takes up the start of the line, so what follows is judged as standing in
        // the middle of it. The change from bold to plain also shows that the writer's own markers
        // are not escaped.
        EXPECT_EQ(block_output(paragraph({text("B", "B"), text(std::string(c.text))})),
                  "**B**" + std::string(c.mid_line) + "\n");
    }
}

// What the writer emits as syntax is never escaped, and each place escapes
// what a reader would misread there.
TEST(MarkdownEscaping, PlacesWhereTextStandsAndTheWritersOwnSyntax) {
    std::vector<BlockCase> cases;
    // The # signs and the space written first mean that heading text never begins the line, so
    // list markers in it are harmless.
    cases.push_back({"heading text is not at a line start", heading(2, "- not a list"), "## - not a list\n"});
    // In Markdown a run of # at the end of a heading, after a space, closes the heading and is not
    // shown. It is escaped there but not in "C#", where no space comes before it.
    cases.push_back({"a closing # run of a heading", heading(1, "notes #"), "# notes \\#\n"});
    cases.push_back({"a heading of #", heading(1, "#"), "# \\#\n"});
    cases.push_back({"C# keeps its #", heading(1, "C#"), "# C#\n"});
    cases.push_back({"styled text keeps the writer's markers", paragraph({text("# bold", "B")}), "**# bold**\n"});
    cases.push_back({"after a line break", paragraph({text("a"), line_break(), text("> b")}), "a  \n\\> b\n"});
    // A soft break is written as a space, so the line goes on and > needs no backslash. The line
    // break in the case before starts a new line, where it does.
    cases.push_back({"after a soft break", paragraph({text("a"), soft_break(), text("> b")}), "a > b\n"});
    // In link text a closing bracket would end the text early, so it is escaped here, whereas in
    // plain text only the opening one is.
    cases.push_back({"link text escapes brackets", paragraph({link("u", {text("a]b *c*")})}),
                     "[a\\]b \\*c\\*](u)\n"});
    // A marker after the item's own marker would start a heading or a nested list, so the text of
    // an item counts as the start of a line although "- " stands before it.
    cases.push_back({"list item text begins its line", bullets({{paragraph("# x")}, {paragraph("1. y")}}),
                     "- \\# x\n- 1\\. y\n"});
    cases.push_back({"a list item's later block begins its line", bullets({{paragraph("a"), paragraph("- b")}}),
                     "- a\n  \\- b\n"});
    cases.push_back({"pipe cell text", table({{cell("*a*"), cell("snake_case")}}),
                     "| \\*a\\* | snake_case |\n| --- | --- |\n"});
    // The same star is escaped in a pipe cell and left alone in an HTML cell; a backslash there
    // would show up in the text. The pipe after it is what selects the HTML form.
    cases.push_back({"HTML cells are escaped as HTML only", table({{cell("*a*|"), cell("b")}}),
                     "<table>\n<tr><td>*a*|</td><td>b</td></tr>\n</table>\n"});
    // The alt text sits between the underscores of the placeholder's emphasis, so an underscore of
    // its own could end that emphasis too soon.
    cases.push_back({"shape alt text", shape({}, "x_"), "_(shape: x\\_)_\n"});
    cases.push_back({"code is left alone", code_block("# comment\n*p = 0;"), "```\n# comment\n*p = 0;\n```\n"});
    expect_blocks(cases);
    EXPECT_EQ(inlines_output({core::Inline{core::CodeInline{0, "*p"}}}), "`*p`");
}

// Text written while the output is handed over a block at a time is
// escaped as in the whole: a paragraph that would read as a heading, a list
// item or a quote still does not, whether or not the block before it was
// already handed over.
TEST(MarkdownDocument, StreamedOutputEscapesLikeTheWhole) {
    core::Document document =
        document_of({paragraph("# not a heading"), paragraph("1. not a list"), paragraph("- nor this"),
                     paragraph("> nor a quote"), paragraph("plain")});
    const std::string whole = write_markdown(document);
    // A limit of 1 hands the output over after each block, 20 at some of the blocks, and 64 KiB is
    // more than the whole text, so nothing leaves before the end. After a handover the buffer is
    // empty, and the writer must still know that the next block begins a line; otherwise the
    // backslashes would depend on the limit.
    for (std::size_t flush_bytes : {std::size_t{1}, std::size_t{20}, std::size_t{64 * 1024}}) {
        SCOPED_TRACE(flush_bytes);
        std::string streamed;
        StringSink sink(streamed);
        ASSERT_TRUE(write_markdown(document, Citations::On, sink, flush_bytes).ok());
        EXPECT_EQ(streamed, whole);
    }
    // Comparing streamed with whole output would not notice if both lacked the backslashes, so the
    // whole is also checked by itself: the first paragraph at the very start and the second after
    // a separator.
    EXPECT_FALSE(whole.starts_with("# "));
    EXPECT_EQ(whole.find("\n1. "), std::string::npos);

    // A sink that fails ends the writing with its error.
    struct FailingSink final : ByteSink {
        // Fails on every call, so the first handover already meets the error.
        core::Result<void> write_all(std::string_view) override { return core::Error("disk full"); }
    } failing;
    auto written = write_markdown(document, Citations::On, failing, 1);
    // Must stop the test when it fails, because the next line reads the error, which is there only
    // if the writing did not succeed.
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().text(), "disk full");
}

}  // namespace markdown_writer_test
}  // namespace zarn::app
