/*
 * Feeds small OpenDocument text bodies to parse_odt_body and checks the blocks, notes, picture
 * references, skipped entries, warnings and errors that come back. In most tests a body fragment
 * is wrapped into a whole content.xml, parsed with an empty style map and a fresh diagnostics
 * collector, and the resulting blocks are turned into short strings that are compared with the
 * expected ones. Details those strings leave out, such as header row counts, cell comments and
 * heading levels, are checked on the parsed structures themselves. Tests that need their own
 * styles or expect a failure call the parser directly. No state passes from one test to the next.
 */
#include "odf/src/odt/body.h"

#include "core/src/document/page_table.h"
#include "odf/src/limits.h"
#include "odf/src/page.h"
#include "odf_xml.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zarn::odf {
namespace odt_body_test {

using testing::odf_warning_texts;
using testing::odt_content_xml;
using testing::OdfWarningText;

// The span only points at the caller's characters and owns nothing, so the string behind it must
// outlive the parse. That is why tests that call the parser themselves first store the XML in a
// named local.
std::span<const std::uint8_t> bytes_of(std::string_view xml) {
    return {reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()};
}

// Result of one parse together with the warnings it raised, so that a test can check both from a
// single read. After a failed parse both members are empty.
struct BodyRead {
    OdtBody body;
    std::vector<OdfWarningText> warnings;
};

// The body of a whole content.xml; a failure fails the test.
BodyRead read_content(std::string_view xml) {
    // The collector is held under its own type as well as through the sink pointer given to the
    // parser, because the warnings are read back from it once the parse is done.
    auto collector = std::make_shared<core::DiagnosticsCollector>();
    const std::shared_ptr<core::DiagnosticsSink> sink = collector;
    auto parsed = parse_odt_body(bytes_of(xml), OdfStyleMap{}, sink);
    if (!parsed.ok()) {
        // A fatal ASSERT can't be used in a function that returns a value, so the failure is
        // recorded and an empty result goes back. The calling test runs on, and its own size
        // checks stop it before it indexes into missing blocks.
        ADD_FAILURE() << parsed.error().text();
        return {};
    }
    return {std::move(parsed).value(), odf_warning_texts(*collector)};
}

// The wrapped XML is a temporary that lives until read_content has returned, which is long enough
// for the span taken over it.
BodyRead read_body(std::string_view body) { return read_content(odt_content_xml(body)); }

// The runs' texts with each picture's href in brackets where it stands.
std::string paragraph_text(const OdtParagraph& paragraph) {
    // Merges two sequences: a picture with run_index n is printed before run n. With runs "a" and
    // "b", a picture x at index 1 gives "a[x]b" and at index 2 gives "ab[x]".
    std::string text;
    std::size_t next = 0;
    // The loop takes one step past the last run so that pictures standing after all the text, or
    // in a paragraph with no runs, are printed too.
    for (std::size_t run = 0; run <= paragraph.runs.size(); ++run) {
        // The position in the pictures only moves forward, so they must be ordered by run_index.
        // Several pictures at the same index come out in their stored order.
        for (; next < paragraph.images.size() && paragraph.images[next].run_index <= run; ++next)
            text += "[" + paragraph.images[next].href + "]";
        if (run < paragraph.runs.size())
            text += paragraph.runs[run].text;
    }
    return text;
}

// One block as a short line: "p:text", "h2:text", "list{[a+b][>c]}" (items of
// paragraphs, ">" for each level an item is nested), "table{a|b(2,1)/}" (rows of cells, spans when not 1 and 1).
std::string describe(const OdtBlock& block) {
    // An outline level of 0 marks a plain paragraph; any other level is printed after the "h".
    // Style name and comments don't appear in the line, so tests that care about them look at the
    // paragraph itself.
    if (const auto* paragraph = std::get_if<OdtParagraph>(&block)) {
        const std::string kind =
            paragraph->outline_level == 0 ? "p" : "h" + std::to_string(paragraph->outline_level);
        return kind + ":" + paragraph_text(*paragraph);
    }
    std::string text;
    if (const auto* list = std::get_if<OdtList>(&block)) {
        text = "list";
        // The continued flag is printed only next to a style name. A list that continues numbering
        // without a style looks the same as one that does not, so a case for the flag has to name
        // a style.
        if (list->style_name)
            text += "(" + *list->style_name + (list->continue_numbering ? ",continued)" : ")");
        // "#" introduces the list's own id and "<" the id of the list it numbers on from, so
        // "list#b<a{[a]}" is list b going on from list a.
        if (list->xml_id)
            text += "#" + *list->xml_id;
        if (list->continue_list)
            text += "<" + *list->continue_list;
        text += "{";
        for (std::size_t at = 0; at < list->items.size(); ++at) {
            const OdtListItem& item = list->items[at];
            text += "[";
            // Levels run parallel to the items, and level 0 prints no mark. An item without a
            // matching level prints as if it were at level 0 instead of reading past the end.
            if (at < list->levels.size())
                text += std::string(list->levels[at], '>');
            for (std::size_t i = 0; i < item.size(); ++i)
                text += (i ? "+" : "") + paragraph_text(item[i]);
            text += "]";
        }
        return text + "}";
    }
    // Paragraphs and lists have returned by now, so the block must be a table; std::get throws if
    // it holds anything else.
    const auto& table = std::get<OdtTable>(block);
    text = "table{";
    for (const OdtRow& row : table.rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            text += (i ? "|" : "") + row[i].text;
            // Columns come first, then rows: "A(2,1)" is a cell two columns wide and one row high.
            // A span of 0 is printed as well, since only the pair 1 and 1 is left out.
            if (row[i].col_span != 1 || row[i].row_span != 1)
                text += "(" + std::to_string(row[i].col_span) + "," + std::to_string(row[i].row_span) + ")";
        }
        // The slash ends a row rather than separating two, so a row without cells is still
        // visible. A row with a single empty cell prints the same way, which makes "table{//}" two
        // rows but says nothing about their cells.
        text += "/";
    }
    return text + "}";
}

// Gives one line per block in document order, so a whole body can be compared in one check and a
// mismatch prints readable text.
std::vector<std::string> describe(const std::vector<OdtBlock>& blocks) {
    std::vector<std::string> lines;
    for (const OdtBlock& block : blocks)
        lines.push_back(describe(block));
    return lines;
}

// One row of a table-driven test: the name shown on failure, the XML put inside the text body, and
// the lines describe must give for it. An empty list of lines means that the body yields no block
// at all.
struct BlocksCase {
    std::string_view name;
    std::string_view body;
    std::vector<std::string> blocks;
};

// Covers which elements make a block and which vanish. A paragraph needs text or a picture to
// count here: a single space is enough, while a lone note is not. Sections and most index wrappers
// are walked through without leaving a level of their own, but a table of contents is dropped
// together with its paragraphs.
TEST(OdtBody, BlocksOfTheBodyWalk) {
    const BlocksCase cases[] = {
        {"no paragraphs", "", {}},
        {"empty paragraphs and headings", "<text:p/><text:p></text:p><text:h text:outline-level=\"2\"/>", {}},
        {"a paragraph with only a note",
         "<text:p><text:note><text:note-citation>1</text:note-citation>"
         "<text:note-body><text:p>n</text:p></text:note-body></text:note></text:p>",
         {}},
        {"a paragraph with only an image frame keeps its picture",
         "<text:p><draw:frame><draw:image xlink:href=\"Pictures/a.png\"/></draw:frame></text:p>",
         {"p:[Pictures/a.png]"}},
        {"whitespace only is text", "<text:p> </text:p>", {"p: "}},
        {"a lone space element is text", "<text:p><text:s/></text:p>", {"p: "}},
        {"paragraphs and headings in order", "<text:h>T</text:h><text:p>a</text:p><text:p>b</text:p>",
         {"h1:T", "p:a", "p:b"}},
        {"paragraphs in a section are top level",
         "<text:section><text:p>a</text:p><text:section><text:p>b</text:p></text:section></text:section>",
         {"p:a", "p:b"}},
        {"text between paragraphs is lost", "loose<text:p>a</text:p>more<text:p>b</text:p>", {"p:a", "p:b"}},
        // The record of tracked changes holds the deleted text, which the
        // document no longer shows.
        {"tracked deletions are left out",
         "<text:tracked-changes><text:changed-region><text:deletion><text:p>gone</text:p>"
         "</text:deletion></text:changed-region></text:tracked-changes><text:p>kept <text:change/>here</text:p>",
         {"p:kept here"}},
        {"soft page breaks leave no trace", "<text:p>a</text:p><text:soft-page-break/><text:p>b</text:p>",
         {"p:a", "p:b"}},
        {"a body-level frame gives a paragraph of its pictures alone",
         "<draw:frame><draw:text-box><text:p>boxed</text:p></draw:text-box>"
         "<draw:image xlink:href=\"Pictures/a.png\"/></draw:frame>",
         {"p:[Pictures/a.png]"}},
        {"a table of contents gives no blocks",
         "<text:table-of-content><text:table-of-content-source><text:index-title-template>Contents"
         "</text:index-title-template></text:table-of-content-source><text:index-body><text:p>Intro 1</text:p>"
         "</text:index-body></text:table-of-content><text:h>Intro</text:h>",
         {"h1:Intro"}},
        {"other indexes are walked",
         "<text:alphabetical-index><text:index-body><text:p>entry</text:p></text:index-body>"
         "</text:alphabetical-index>",
         {"p:entry"}},
    };
    for (const BlocksCase& test : cases) {
        // Names the case in any failure message. The check below it is non-fatal, so the remaining
        // cases still run after a mismatch.
        SCOPED_TRACE(test.name);
        EXPECT_EQ(describe(read_body(test.body).body.blocks), test.blocks);
    }
}

// Puts a paragraph in every place around the text body to show that none of them leaks in.
// Paragraph b sits inside a form element within the text body and is still read, because being
// below office:text is what counts. The full document is written out since the usual wrapper
// leaves no room for content outside the body.
TEST(OdtBody, OnlyTheTextBodyIsRead) {
    const std::string xml = "<office:document-content" + testing::odf_namespace_declarations() +
                            "><office:scripts><text:p>script</text:p></office:scripts>"
                            "<office:automatic-styles><text:p>style</text:p></office:automatic-styles>"
                            "<office:body><office:meta><text:p>meta</text:p></office:meta>"
                            "<office:text><text:p>a</text:p><office:forms><text:p>b</text:p></office:forms>"
                            "</office:text><text:p>after</text:p></office:body></office:document-content>";
    EXPECT_EQ(describe(read_content(xml).body.blocks), (std::vector<std::string>{"p:a", "p:b"}));
}

// A missing, zero, negative or unreadable level becomes 1, and a leading plus sign is accepted.
// Levels above 6 are cut to 6, as 9 and 200 show, but 256, one past the eight-bit range, gives 1
// just as unreadable text does.
TEST(OdtBody, HeadingLevels) {
    const std::pair<std::string_view, unsigned> cases[] = {
        {"", 1},     {" text:outline-level=\"0\"", 1},   {" text:outline-level=\"abc\"", 1},
        {" text:outline-level=\"-1\"", 1},               {" text:outline-level=\"+3\"", 3},
        {" text:outline-level=\"6\"", 6},                {" text:outline-level=\"9\"", 6},
        {" text:outline-level=\"200\"", 6},              {" text:outline-level=\"256\"", 1},
    };
    for (const auto& [attribute, level] : cases) {
        SCOPED_TRACE(attribute);
        const auto blocks = read_body("<text:h" + std::string(attribute) + ">T</text:h>").body.blocks;
        // Guards the indexing that follows. It is fatal, so a case with the wrong number of blocks
        // ends the whole test instead of reading an element that isn't there.
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(std::get<OdtParagraph>(blocks[0]).outline_level, level);
    }
}

// A paragraph without a style attribute holds no value at all, which is different from holding an
// empty name.
TEST(OdtBody, ParagraphKeepsItsStyleName) {
    const auto blocks = read_body("<text:p text:style-name=\"P1\">a</text:p><text:p>b</text:p>").body.blocks;
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(std::get<OdtParagraph>(blocks[0]).style_name, "P1");
    EXPECT_EQ(std::get<OdtParagraph>(blocks[1]).style_name, std::nullopt);
}

// Nested lists are flattened into one list block whose items carry a level: A with B nested below
// it and then C becomes three items at levels 0, 1 and 0, printed as "[A][>B][C]". An empty
// list-item still counts as an item, while an empty header or an empty direct paragraph does not,
// and a list left without items gives no block.
TEST(OdtBody, Lists) {
    const BlocksCase cases[] = {
        {"one empty item", "<text:list><text:list-item/></text:list>", {"list{[]}"}},
        {"no items", "<text:list></text:list><text:list><text:list-header/></text:list>", {}},
        {"empty paragraphs make no item", "<text:list><text:p/></text:list>", {}},
        {"items in order",
         "<text:list><text:list-item><text:p>a</text:p></text:list-item>"
         "<text:list-item><text:p>b</text:p><text:p/><text:p>c</text:p></text:list-item></text:list>",
         {"list{[a][b+c]}"}},
        {"a nested list's items follow its item one level deeper",
         "<text:list><text:list-item><text:p>A</text:p><text:list><text:list-item><text:p>B</text:p>"
         "</text:list-item></text:list></text:list-item><text:list-item><text:p>C</text:p></text:list-item>"
         "</text:list>",
         {"list{[A][>B][C]}"}},
        {"a paragraph after a nested list starts an item of its own",
         "<text:list><text:list-item><text:p>A</text:p><text:list><text:list-item><text:p>B</text:p>"
         "</text:list-item></text:list><text:p>A2</text:p></text:list-item></text:list>",
         {"list{[A][>B][A2]}"}},
        {"style and continued numbering are kept",
         "<text:list text:style-name=\"L1\" text:continue-numbering=\"true\"><text:list-item><text:p>a</text:p>"
         "</text:list-item></text:list>",
         {"list(L1,continued){[a]}"}},
        {"the list a list numbers on from is kept with its id",
         "<text:list xml:id=\"b\" text:continue-list=\"a\"><text:list-item><text:p>a</text:p>"
         "</text:list-item></text:list>",
         {"list#b<a{[a]}"}},
        {"a paragraph in the list header is an item of its own",
         "<text:list><text:list-header><text:p>H</text:p></text:list-header>"
         "<text:list-item><text:p>a</text:p></text:list-item></text:list>",
         {"list{[H][a]}"}},
        {"headings in a list are list paragraphs",
         "<text:list><text:h text:outline-level=\"2\">H</text:h><text:list-item><text:h>I</text:h>"
         "<text:p>a</text:p></text:list-item></text:list>",
         {"list{[H][I+a]}"}},
        {"the body goes on after the list", "<text:list><text:list-item><text:p>a</text:p></text:list-item>"
                                            "</text:list><text:p>after</text:p>",
         {"list{[a]}", "p:after"}},
    };
    for (const BlocksCase& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(describe(read_body(test.body).body.blocks), test.blocks);
    }
}

// The printed form of a list shows only the text of its paragraphs, so a heading level kept by
// mistake would not be seen there. This checks that the level 2 written in the XML ends up as 0.
TEST(OdtBody, HeadingInAListIsAPlainListParagraph) {
    const auto blocks = read_body("<text:list><text:list-item><text:h text:outline-level=\"2\">H</text:h>"
                                  "</text:list-item></text:list>")
                            .body.blocks;
    ASSERT_EQ(blocks.size(), 1u);
    const auto& list = std::get<OdtList>(blocks[0]);
    ASSERT_EQ(list.items.size(), 1u);
    ASSERT_EQ(list.items[0].size(), 1u);
    EXPECT_EQ(list.items[0][0].outline_level, 0);
    EXPECT_EQ(paragraph_text(list.items[0][0]), "H");
}

// Covered cells are dropped, so a row's cell count can be smaller than its column count: a cell
// spanning two columns, its covered neighbour and B are stored as two cells. A written span of 0
// is kept, while empty, negative or unreadable spans become 1. A text:s count of 0 adds nothing
// and 250 is cut to 100 spaces. A nested table loses its structure, each of its cells becoming a
// line of the outer cell.
TEST(OdtBody, Tables) {
    const BlocksCase cases[] = {
        {"a spanning cell, a covered cell and a plain cell",
         "<table:table><table:table-row><table:table-cell table:number-columns-spanned=\"2\">"
         "<text:p>A</text:p></table:table-cell><table:covered-table-cell><text:p>hidden</text:p>"
         "</table:covered-table-cell><table:table-cell><text:p>B</text:p></table:table-cell>"
         "</table:table-row></table:table>",
         {"table{A(2,1)|B/}"}},
        {"spans as written or 1",
         "<table:table><table:table-row><table:table-cell table:number-columns-spanned=\"0\">a</table:table-cell>"
         "<table:table-cell table:number-columns-spanned=\"\">b</table:table-cell>"
         "<table:table-cell table:number-columns-spanned=\"-2\">c</table:table-cell>"
         "<table:table-cell table:number-columns-spanned=\"x\" table:number-rows-spanned=\"+3\">d"
         "</table:table-cell></table:table-row></table:table>",
         {"table{a(0,1)|b|c|d(1,3)/}"}},
        {"cell paragraphs on lines",
         "<table:table><table:table-row><table:table-cell><text:p>a</text:p><text:p/><text:p>b</text:p>"
         "</table:table-cell></table:table-row></table:table>",
         {"table{a\nb/}"}},
        {"indentation inside the cell is text",
         "<table:table><table:table-row><table:table-cell>\n  <text:p>a</text:p></table:table-cell>"
         "</table:table-row></table:table>",
         {"table{\n  \na/}"}},
        {"spaces, tabs and breaks in cell text",
         "<table:table><table:table-row><table:table-cell><text:p>a<text:s/>b<text:s text:c=\"3\"/>c"
         "<text:s text:c=\"0\"/>d<text:tab/>e<text:line-break/>f<text:s text:c=\"250\"/>|</text:p>"
         "</table:table-cell></table:table-row></table:table>",
         {"table{a b   cd\te\nf" + std::string(100, ' ') + "|/}"}},
        {"a link followed by a space keeps the space",
         "<table:table><table:table-row><table:table-cell><text:p><text:a xlink:href=\"u\">link</text:a>"
         "<text:s/>B</text:p></table:table-cell></table:table-row></table:table>",
         {"table{link B/}"}},
        {"no rows, no block", "<table:table><table:table-column/></table:table>", {}},
        {"an empty row is kept",
         "<table:table><table:table-row/><table:table-row><table:table-cell/></table:table-row></table:table>",
         {"table{//}"}},
        {"rows in header and row groups",
         "<table:table><table:table-header-rows><table:table-row><table:table-cell>h</table:table-cell>"
         "</table:table-row></table:table-header-rows><table:table-row-group><table:table-rows>"
         "<table:table-row><table:table-cell>r</table:table-cell></table:table-row></table:table-rows>"
         "</table:table-row-group></table:table>",
         {"table{h/r/}"}},
        {"repeated cells and rows are stored once",
         "<table:table><table:table-row table:number-rows-repeated=\"3\"><table:table-cell "
         "table:number-columns-repeated=\"4\">x</table:table-cell></table:table-row></table:table>",
         {"table{x/}"}},
        {"a table in a cell is cell text",
         "<table:table><table:table-row><table:table-cell><text:p>o</text:p><table:table><table:table-row>"
         "<table:table-cell><text:p>i1</text:p></table:table-cell><table:table-cell><text:p>i2</text:p>"
         "</table:table-cell></table:table-row></table:table></table:table-cell></table:table-row>"
         "</table:table><text:p>after</text:p>",
         {"table{o\ni1\ni2/}", "p:after"}},
    };
    for (const BlocksCase& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(describe(read_body(test.body).body.blocks), test.blocks);
    }
}

// A comment in a table cell is kept with the cell, not in its text; a
// paragraph that holds nothing but a comment is kept for the comment's sake.
TEST(OdtBody, CommentsOfCellsAndOfParagraphsWithoutText) {
    // The last, truly empty paragraph is there for contrast: it gives no block, while the one
    // holding only a comment does.
    const BodyRead read = read_body(
        "<table:table><table:table-row><table:table-cell><text:p>Right<office:annotation><dc:creator>Ann"
        "</dc:creator><text:p>on cell</text:p></office:annotation></text:p><text:p>more</text:p></table:table-cell>"
        "</table:table-row></table:table>"
        "<text:p><office:annotation><text:p>alone</text:p></office:annotation></text:p>"
        "<text:p/>");
    // The second block prints as "p:" with nothing after it because the paragraph has no runs,
    // only a comment. The comment's text appears in neither line.
    EXPECT_EQ(describe(read.body.blocks), (std::vector<std::string>{"table{Right\nmore/}", "p:"}));
    const auto& table = std::get<OdtTable>(read.body.blocks[0]);
    // The first field holds the dc:creator text and the last the text of the annotation's
    // paragraph. Parts the annotation doesn't have stay without a value.
    EXPECT_EQ(table.rows[0][0].comments, (std::vector<OdfComment>{{"Ann", std::nullopt, "on cell"}}));
    const auto& alone = std::get<OdtParagraph>(read.body.blocks[1]);
    EXPECT_EQ(alone.comments, (std::vector<OdfComment>{{std::nullopt, std::nullopt, "alone"}}));
    EXPECT_TRUE(read.warnings.empty());
}

// Only rows in header groups ahead of the first body row count, and groups that follow each other
// add up, so two groups of one row give 2. Once a body row has come, a later header group counts
// for nothing. Column definitions before the group and a row group around it make no difference.
TEST(OdtBody, HeaderRowsAreTheLeadingRowsOfHeaderRowGroups) {
    const std::string row = "<table:table-row><table:table-cell><text:p>c</text:p></table:table-cell></table:table-row>";
    const std::string header = "<table:table-header-rows>" + row + "</table:table-header-rows>";
    // The rows are owned strings because they are put together at run time; a view would be left
    // pointing at a destroyed temporary.
    struct Case {
        std::string_view name;
        std::string rows;
        std::uint64_t header_row_count;
    };
    const Case cases[] = {
        {"no header rows", row + row, 0},
        {"one header row", header + row + row, 1},
        {"two rows in the group", "<table:table-header-rows>" + row + row + "</table:table-header-rows>" + row, 2},
        {"two groups in a row", header + header + row, 2},
        {"only header rows", header, 1},
        {"an empty group", "<table:table-header-rows/>" + row, 0},
        {"a group after a body row is no header", row + header, 0},
        {"a group inside a row group", "<table:table-row-group>" + header + row + "</table:table-row-group>", 1},
        {"columns before the group", "<table:table-column table:number-columns-repeated=\"2\"/>" + header + row, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BodyRead read = read_body("<table:table>" + c.rows + "</table:table>");
        ASSERT_EQ(read.body.blocks.size(), 1u);
        const auto* table = std::get_if<OdtTable>(&read.body.blocks[0]);
        // Must be fatal, since the pointer is dereferenced right after it and is null if the block
        // is not a table.
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->header_row_count, c.header_row_count);
        // The page table marks the same rows.
        const core::PageTable page_table = odt_page_table(*table);
        EXPECT_EQ(page_table.header_row_count, c.header_row_count);
        // Checks every row and not just the count: rows below the count are marked as headers and
        // all later ones are not. The row index is printed on failure.
        for (std::size_t i = 0; i < page_table.rows.size(); ++i)
            EXPECT_EQ(page_table.rows[i].is_header, i < c.header_row_count) << i;
    }
}

// Spans whose style, or a style it inherits from, hides them are not
// read: the document does not show them.
TEST(OdtBody, HiddenTextIsLeftOut) {
    // The styles cover the ways the setting can be resolved. HiddenChild sets nothing and takes
    // the value of its parent, while ShownChild sets false itself, which wins over its hidden
    // parent.
    OdfStyleMap styles;
    styles["Hidden"].hidden = true;
    styles["HiddenChild"].parent = "Hidden";
    styles["Shown"].hidden = false;
    styles["ShownChild"].parent = "Hidden";
    styles["ShownChild"].hidden = false;
    // A hidden span inside a shown one removes only its own text, and reading goes on with the "e"
    // behind it. The letters on both sides of a hidden span join without a gap, giving "abc" and
    // "def".
    const std::string body =
        "<text:p>a<text:span text:style-name=\"Hidden\">HIDDEN</text:span>b"
        "<text:span text:style-name=\"HiddenChild\">INHERITED</text:span>c</text:p>"
        "<text:p><text:span text:style-name=\"Shown\">d<text:span text:style-name=\"Hidden\">NESTED</text:span>e"
        "</text:span><text:span text:style-name=\"ShownChild\">f</text:span></text:p>";
    const std::string xml = testing::odt_content_xml(body);
    // Called directly because read_content parses with an empty style map, under which no span
    // could be hidden.
    auto parsed = parse_odt_body(bytes_of(xml), styles, std::make_shared<core::DiagnosticsCollector>());
    ASSERT_TRUE(parsed.ok()) << parsed.error().text();
    EXPECT_EQ(describe(parsed.value().blocks), (std::vector<std::string>{"p:abc", "p:def"}));
}

TEST(OdtBody, TablesOfContentsAreSkippedWithAWarningEach) {
    const std::string toc = "<text:table-of-content><text:index-body><text:p>Intro</text:p>"
                            "</text:index-body></text:table-of-content>";
    // Two tables of contents around one paragraph show that the walk picks up again after a
    // skipped element and that each skip is recorded.
    const BodyRead read = read_body(toc + "<text:p>a</text:p>" + toc);
    EXPECT_EQ(describe(read.body.blocks), std::vector<std::string>{"p:a"});
    // The body lists one entry for each skipped element, whereas the warnings below fold the two
    // equal messages into one with a repeat count.
    EXPECT_EQ(read.body.skipped,
              (std::vector<std::string>{"skipping text:table-of-content", "skipping text:table-of-content"}));
    EXPECT_EQ(read.warnings, (std::vector<OdfWarningText>{
                                 {"OdtSkippedToc", "skipping text:table-of-content element (repeated 2 times)"}}));
}

TEST(OdtBody, ImagesNotesAndNoWarningsFromEmptyParagraphs) {
    // The first frame holds one usable picture, one with an empty href and one with none; the last
    // two are dropped without a warning. Pictures/1.png is named twice to show that repeats are
    // kept.
    const BodyRead read = read_body(
        "<draw:frame><draw:image xlink:href=\"Pictures/1.png\"/><draw:image xlink:href=\"\"/>"
        "<draw:image/></draw:frame>"
        "<text:p><draw:frame><draw:image xlink:href=\"Pictures/2.png\"/></draw:frame></text:p>"
        "<draw:frame><draw:image xlink:href=\"Pictures/1.png\"/></draw:frame>"
        "<text:p><text:note text:note-class=\"endnote\"><text:note-body><text:p>e</text:p></text:note-body>"
        "</text:note></text:p>");
    // Each picture stands where the body names it; the paragraph with only
    // a note gives no block.
    EXPECT_EQ(describe(read.body.blocks),
              (std::vector<std::string>{"p:[Pictures/1.png]", "p:[Pictures/2.png]", "p:[Pictures/1.png]"}));
    // References follow document order and are not made unique, so their number matches the
    // pictures in the blocks above.
    EXPECT_EQ(read.body.image_refs,
              (std::vector<std::string>{"Pictures/1.png", "Pictures/2.png", "Pictures/1.png"}));
    // The paragraph holding the note left no block, yet the note itself was collected, and its
    // class put it among the endnotes.
    ASSERT_EQ(read.body.notes.endnotes.size(), 1u);
    EXPECT_EQ(paragraph_text(read.body.notes.endnotes[0]), "e");
    EXPECT_TRUE(read.warnings.empty());
}

// Builds inputs large enough to reach the limits, so the full size is reserved up front to avoid
// growing the string again and again. A count of 0 gives an empty string.
std::string repeated(std::string_view piece, std::uint64_t count) {
    std::string text;
    text.reserve(piece.size() * count);
    for (std::uint64_t i = 0; i < count; ++i)
        text.append(piece);
    return text;
}

// Past each of these limits content is dropped or merged without a warning, unlike the limit on
// body blocks. The inputs are sized from the limit constants, so they follow when a limit changes.
// Each braces block ends its own trace, which keeps a failure from naming the wrong part.
TEST(OdtBody, SilentLimitsOnItemsRowsCellsAndImages) {
    {
        SCOPED_TRACE("list items past the limit are dropped; a paragraph in the list is still taken");
        const BodyRead read =
            read_body("<text:list>" + repeated("<text:list-item><text:p>i</text:p></text:list-item>",
                                               limits::odt_max_list_items + 1) +
                      "<text:p>direct</text:p></text:list>");
        ASSERT_EQ(read.body.blocks.size(), 1u);
        const auto& items = std::get<OdtList>(read.body.blocks[0]).items;
        // The last list-item is over the limit and dropped, but the paragraph placed directly in
        // the list is added as one more item. That brings the total back to the limit plus one,
        // with "direct" at the end.
        ASSERT_EQ(items.size(), limits::odt_max_list_items + 1);
        EXPECT_EQ(paragraph_text(items.back()[0]), "direct");
        EXPECT_TRUE(read.warnings.empty());
    }
    {
        SCOPED_TRACE("lists nested past the depth limit give their paragraphs to the deepest item");
        const std::uint64_t lists = limits::odt_max_list_depth + 1;
        // Opens one list more than the depth allows, each with one paragraph. If the limit were 3,
        // four lists would give three items at levels 0, 1 and 2, and the fourth paragraph would
        // join the third item, which then holds two.
        const BodyRead read = read_body(repeated("<text:list><text:list-item><text:p>x</text:p>", lists) +
                                        repeated("</text:list-item></text:list>", lists));
        ASSERT_EQ(read.body.blocks.size(), 1u);
        const auto& list = std::get<OdtList>(read.body.blocks[0]);
        ASSERT_EQ(list.items.size(), limits::odt_max_list_depth);
        EXPECT_EQ(list.levels.back(), limits::odt_max_list_depth - 1);
        EXPECT_EQ(list.items.back().size(), 2u);
        EXPECT_TRUE(read.warnings.empty());
    }
    {
        SCOPED_TRACE("rows");
        const BodyRead read = read_body("<table:table>" +
                                        repeated("<table:table-row/>", limits::odt_max_table_rows + 1) +
                                        "</table:table><text:p>after</text:p>");
        // The second block shows that only the extra row is lost: the walk still finds the end of
        // the table and reads the paragraph after it.
        ASSERT_EQ(read.body.blocks.size(), 2u);
        EXPECT_EQ(std::get<OdtTable>(read.body.blocks[0]).rows.size(), limits::odt_max_table_rows);
        EXPECT_TRUE(read.warnings.empty());
    }
    {
        SCOPED_TRACE("cells; covered cells do not count");
        // The covered cell comes first, so if it took up a place the last "c" would be missing.
        // With exactly the limit of plain cells after it, only "late" falls away.
        const BodyRead read = read_body(
            "<table:table><table:table-row><table:covered-table-cell/>" +
            repeated("<table:table-cell>c</table:table-cell>", limits::odt_max_row_cells) +
            "<table:table-cell>late</table:table-cell></table:table-row></table:table>");
        ASSERT_EQ(read.body.blocks.size(), 1u);
        const auto& row = std::get<OdtTable>(read.body.blocks[0]).rows.at(0);
        ASSERT_EQ(row.size(), limits::odt_max_row_cells);
        EXPECT_EQ(row.back().text, "c");
        EXPECT_TRUE(read.warnings.empty());
    }
    {
        SCOPED_TRACE("images");
        // Fills the limit with body-level frames, then tries one more picture inside a paragraph
        // and one more at body level, so both ways of collecting pictures are held to the same
        // count.
        const BodyRead read = read_body(repeated("<draw:frame><draw:image xlink:href=\"p\"/></draw:frame>",
                                                 limits::odt_max_images) +
                                        "<text:p><draw:frame><draw:image xlink:href=\"late\"/></draw:frame>x"
                                        "</text:p><draw:frame><draw:image xlink:href=\"late\"/></draw:frame>");
        EXPECT_EQ(read.body.image_refs.size(), limits::odt_max_images);
        EXPECT_EQ(read.body.image_refs.back(), "p");
        EXPECT_TRUE(read.warnings.empty());
    }
}

TEST(OdtBody, CellTextStopsTakingChunksPastTheLimit) {
    // One byte short of the limit, so the cell still accepts more after this paragraph. The line
    // break and "bb" take the text to two bytes over the limit, and "c" then finds no room.
    const std::string first(limits::odt_max_text_bytes - 1, 'a');
    const BodyRead read = read_body("<table:table><table:table-row><table:table-cell><text:p>" + first +
                                    "</text:p><text:p>bb</text:p><text:p>c</text:p></table:table-cell>"
                                    "</table:table-row></table:table>");
    ASSERT_EQ(read.body.blocks.size(), 1u);
    // The chunk that crosses the limit is kept whole, the next is dropped.
    EXPECT_EQ(std::get<OdtTable>(read.body.blocks[0]).rows.at(0).at(0).text, first + "\nbb");
    EXPECT_TRUE(read.warnings.empty());
}

// One document of a million paragraphs and more serves both sides of the
// limit: the millionth paragraph is still taken without a warning, and the
// element after it ends the walk, so a later note is not read.
TEST(OdtBody, BlockLimitEndsTheWalk) {
    const BodyRead read = read_body(repeated("<text:p>a</text:p>", limits::odt_max_body_blocks) +
                                    "text <text:p>late<text:note><text:note-body><text:p>n</text:p>"
                                    "</text:note-body></text:note></text:p><text:p>later</text:p>");
    ASSERT_EQ(read.body.blocks.size(), limits::odt_max_body_blocks);
    // Only the last block is turned into text, since describing all of them would build a million
    // strings.
    EXPECT_EQ(describe(read.body.blocks.back()), "p:a");
    EXPECT_TRUE(read.body.notes.footnotes.empty());
    // Two paragraphs follow the limit but a single warning is raised, because the walk stops at
    // the first of them. The number is written out in the message, so it has to change together
    // with the limit constant.
    EXPECT_EQ(read.warnings, (std::vector<OdfWarningText>{
                                 {"ResourceLimit", "body element limit (1000000) exceeded, truncating"}}));
}

// Each body breaks off in a malformed tag inside a different element. The error must carry exactly
// one context, that of the innermost walk: a failure in cell text is three levels deep, yet
// neither the row nor the table adds its own entry.
TEST(OdtBody, ReaderFailuresCarryTheContextOfTheirWalk) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"<text:p>a</text:p><text:x <", "parsing ODT body"},
        {"<text:list><text:x <", "parsing list"},
        {"<text:list><text:list-item><text:x <", "parsing list-item"},
        {"<table:table><table:x <", "parsing table"},
        {"<table:table><table:table-row><table:table-cell/><x <", "parsing table-row"},
        {"<table:table><table:table-row><table:table-cell><text:p>a<x <", "collecting cell text"},
        {"<draw:frame><x <", "parsing draw:frame for images"},
        {"<text:table-of-content><x <", "skipping element"},
        {"<text:p>a<x <", "parsing paragraph"},
    };
    for (const auto& [body, context] : cases) {
        SCOPED_TRACE(body);
        const std::string xml = odt_content_xml(body);
        auto parsed = parse_odt_body(bytes_of(xml), OdfStyleMap{}, std::make_shared<core::DiagnosticsCollector>());
        // Fatal, because there is no error to read if the parse unexpectedly succeeds.
        ASSERT_FALSE(parsed.ok());
        EXPECT_EQ(parsed.error().context(), std::vector<std::string>{std::string(context)});
    }
}

TEST(OdtBody, InvalidUtf8FailsBeforeTheWalk) {
    // The byte 0xFF can't occur in UTF-8. It stands inside a paragraph, yet the expected context
    // is the parser's setup and not the paragraph walk, which shows that the encoding is checked
    // before any element is visited.
    const std::string xml = odt_content_xml("<text:p>\xff</text:p>");
    auto parsed = parse_odt_body(bytes_of(xml), OdfStyleMap{}, std::make_shared<core::DiagnosticsCollector>());
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error().context(), std::vector<std::string>{"initializing XML parser for ODT body"});
}

}  // namespace odt_body_test
}  // namespace zarn::odf
