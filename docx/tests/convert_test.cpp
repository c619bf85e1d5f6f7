/*
 * Builds DOCX models in memory, converts them and checks the documents that come out. Small
 * helpers assemble a model, docx_to_document converts it, and describe turns the result into one
 * line of text that a case compares with its expected string. Where that line can't show a
 * property, such as an identifier, an anchor, a colour or a layout, the tests read it from the
 * result directly. The stepwise converter is held to the result of the whole conversion, and the
 * cell, run and table functions are also called on their own with a document prepared for them.
 * Expected identifiers depend on the order of allocation, with inlines numbered before the block
 * that holds them.
 */
#include "docx/src/convert.h"

#include "docx/src/convert_inlines.h"
#include "docx/src/convert_table.h"
#include "docx/tests/convert_fixtures.h"
#include "docx/tests/docx_builder.h"
#include "docx/tests/wordml_fixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zarn::docx {
namespace convert_test {

using namespace testing;

// Styles: "Bold" is bold, "BoldChild" inherits it, "Plain" sets bold off;
// "Heading2" is a heading by name.
const std::string styles_part = wordml_part(
    "styles",
    "<w:style w:type=\"paragraph\" w:styleId=\"Bold\"><w:rPr><w:b/><w:i w:val=\"0\"/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"BoldChild\"><w:basedOn w:val=\"Bold\"/></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading2\"><w:name w:val=\"heading 2\"/></w:style>");

// Gives the body a fixed surrounding: the styles above, numbering "1" as decimal starting at 3,
// and numbering "2" as bullets. The start of 3 makes a start read from the definition
// distinguishable from a default of 1 in the expected strings. The body comes by value, so its
// elements can be moved out while the caller's table of cases stays intact.
DocxDocument document_with(std::vector<DocxBodyElement> body) {
    DocxDocument document;
    document.body.assign(std::make_move_iterator(body.begin()), std::make_move_iterator(body.end()));
    document.styles_xml.assign(styles_part.begin(), styles_part.end());
    add_numbering(document.numbering, "1", "decimal", 3);
    add_numbering(document.numbering, "2", "bullet");
    return document;
}

// A failed conversion is recorded with its error text and then yields "(failed)", which matches no
// expected string. The value is read only on success, and a loop over cases can go on to the next
// one.
std::string converted(const DocxDocument& document) {
    auto result = docx_to_document(document);
    EXPECT_TRUE(result.ok()) << result.error().text();
    return result.ok() ? describe(result.value()) : "(failed)";
}

// Takes and returns the paragraph by value, so calls can be nested and a named paragraph passed
// in, such as partly_bold, stays unchanged.
DocxParagraph styled(DocxParagraph paragraph, std::string style) {
    paragraph.style_id = std::move(style);
    return paragraph;
}

// Levels count from zero: 0 gives h1 and 4 gives h5, while 8 is held at h6. Level 9 means body
// text and even overrides a heading style.
DocxParagraph outline(DocxParagraph paragraph, std::uint8_t level) {
    paragraph.outline_level = level;
    return paragraph;
}

// Sets the run's own toggle, which has a state besides On and Off: a run left unset defers to its
// paragraph style, whereas Off overrides it.
DocxRun with_bold(DocxRun run, DocxToggle bold) {
    run.bold = bold;
    return run;
}

// Each case is the order of body elements against the blocks they should form. Order matters,
// because whether a paragraph continues a list depends on what came before it.
TEST(DocxConvert, BodyHeadingsListsAndTables) {
    DocxTable table;
    // The true marks a header row and is counted as "1h" in the expected text. This row has only
    // two cells, yet the table is three columns wide, because the next row spans 2 + 1.
    table.rows.push_back(DocxTableRow{{cell_of("a"), cell_of("b")}, true});
    DocxTableCell tall = cell_of("tall");
    // The merge starts here and reaches over two rows, printed as (1x2), columns before rows. The
    // wide cell is the opposite, two columns by one row, printed as (2x1).
    tall.v_merge = DocxVMerge::Restart;
    tall.row_span = 2;
    DocxTableCell wide = cell_of("wide");
    wide.grid_span = 2;
    // Holds the third column of the last row under "tall". A continuing cell is part of the merge
    // above it, so it must not come out as a cell of its own.
    DocxTableCell covered = cell_of("");
    covered.v_merge = DocxVMerge::Continue;
    table.rows.push_back(DocxTableRow{{wide, tall}, false});
    table.rows.push_back(DocxTableRow{{cell_of("c"), cell_of("d"), covered}, false});

    // In the expected text a list shows its kind and first number, with "|" between items, and a
    // table shows its columns and header rows, with "," between cells and "/" between rows. Blocks
    // are separated by spaces.
    struct Case {
        const char* name;
        std::vector<DocxBodyElement> body;
        std::string expected;
    };
    // Two similar cases differ on purpose. A hidden paragraph that has numbering is skipped, so a
    // and b share one list even though it names numbering "2". An empty paragraph without
    // numbering yields no block either, but it closes the list: a took number 3, so the second
    // list begins at 4.
    const Case cases[] = {
        {"plain paragraphs", {element(text_paragraph("A")), element(text_paragraph("B"))}, "p:A p:B"},
        {"paragraph of hidden runs gives nothing",
         {element(paragraph_of({hidden_run("gone")})), element(text_paragraph("B"))},
         "p:B"},
        {"outline level 0 is heading 1, 5 and above heading 6, 9 body text",
         {element(outline(text_paragraph("A"), 0)), element(outline(text_paragraph("B"), 4)),
          element(outline(text_paragraph("C"), 8)), element(outline(styled(text_paragraph("D"), "Heading2"), 9))},
         "h1:A h5:B h6:C p:D"},
        {"heading style by name; outline level wins over it",
         {element(styled(text_paragraph("A"), "Heading2")),
          element(outline(styled(text_paragraph("B"), "Heading2"), 0))},
         "h2:A h1:B"},
        // Level 1 of numbering 1 is a bullet: the nested list keeps its own
        // kind, and the item after it numbers on in the outer list.
        {"numbered paragraphs of one num_id nest by level",
         {element(numbered(text_paragraph("a"), "1", 0)), element(numbered(text_paragraph("b"), "1", 1)),
          element(numbered(text_paragraph("c"), "1", 0))},
         "list(ol,3):[p:a list(ul,1):[p:b]|p:c]"},
        {"start and kind come from the first item",
         {element(numbered(text_paragraph("a"), "2", 1)), element(numbered(text_paragraph("b"), "2", 0))},
         "list(ul,1):[p:a|p:b]"},
        {"another num_id starts another list",
         {element(numbered(text_paragraph("a"), "1")), element(numbered(text_paragraph("b"), "2"))},
         "list(ol,3):[p:a] list(ul,1):[p:b]"},
        {"unknown numbering is an unordered list from 1",
         {element(numbered(text_paragraph("a"), "99"))}, "list(ul,1):[p:a]"},
        {"empty num_id groups like any other",
         {element(numbered(text_paragraph("a"), "")), element(numbered(text_paragraph("b"), ""))},
         "list(ul,1):[p:a|p:b]"},
        {"hidden numbered paragraph neither ends nor extends the list",
         {element(numbered(text_paragraph("a"), "1")), element(numbered(paragraph_of({hidden_run("x")}), "2")),
          element(numbered(text_paragraph("b"), "1"))},
         "list(ol,3):[p:a|p:b]"},
        {"an empty paragraph without numbering splits the list; its numbers go on",
         {element(numbered(text_paragraph("a"), "1")), element(paragraph_of({})),
          element(numbered(text_paragraph("b"), "1"))},
         "list(ol,3):[p:a] list(ol,4):[p:b]"},
        {"numbered paragraphs never become headings",
         {element(numbered(outline(text_paragraph("a"), 0), "1"))}, "list(ol,3):[p:a]"},
        {"a table ends the list; spans, header rows, covered cells left out",
         {element(numbered(text_paragraph("a"), "1")), element(table), element(text_paragraph("after"))},
         "list(ol,3):[p:a] table(3c,1h):[p:a,p:b/p:wide(2x1),p:tall(1x2)/p:c,p:d] p:after"},
        {"a table without rows", {element(DocxTable{})}, "table(0c,0h):[]"},
    };
    for (const Case& c : cases) {
        // Adds the case name to any failure inside the loop body, since all cases share the same
        // line of the check below.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(converted(document_with(c.body)), c.expected);
    }
}

// Separates the sources of bold: the run's own toggle first, then the paragraph style, then the
// style it is based on. BoldChild has no run properties itself, so its bold can only arrive
// through the chain. A style id that isn't defined falls back to plain text without failing the
// conversion.
TEST(DocxConvert, RunStylesFollowTheParagraphStyle) {
    DocxRun highlighted = text_run("hi");
    struct Case {
        const char* name;
        DocxParagraph paragraph;
        std::string expected;
    };
    const Case cases[] = {
        {"unset bold takes the style's", styled(text_paragraph("x"), "Bold"), "p:**x**"},
        {"through the based-on chain", styled(text_paragraph("x"), "BoldChild"), "p:**x**"},
        {"bold off stays off", styled(paragraph_of({with_bold(text_run("x"), DocxToggle::Off)}), "Bold"), "p:x"},
        {"bold on without a style", paragraph_of({with_bold(text_run("x"), DocxToggle::On)}), "p:**x**"},
        {"unknown style gives no default", styled(text_paragraph("x"), "Missing"), "p:x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(converted(document_with({element(c.paragraph)})), c.expected);
    }
}

// Lists that paragraphs take from their style, numbering linked through a
// numbering style, and headings whose style is bold.
TEST(DocxConvert, ListsAndBoldFromParagraphStyles) {
    // These styles replace the shared ones for this test. NumberedHeading is both a heading by
    // name and numbered, ListBullet names level 1 as well as an instance, and Outline is a
    // numbering style that no paragraph uses directly, only a numbering definition.
    const std::string styles = wordml_part(
        "styles",
        "<w:style w:styleId=\"BoldHeading\"><w:name w:val=\"heading 1\"/><w:rPr><w:b/></w:rPr></w:style>"
        "<w:style w:styleId=\"NumberedHeading\"><w:name w:val=\"heading 2\"/>"
        "<w:pPr><w:numPr><w:numId w:val=\"1\"/></w:numPr></w:pPr></w:style>"
        "<w:style w:styleId=\"ListNumber\"><w:pPr><w:numPr><w:numId w:val=\"1\"/></w:numPr></w:pPr></w:style>"
        "<w:style w:styleId=\"ListNumberChild\"><w:basedOn w:val=\"ListNumber\"/></w:style>"
        "<w:style w:styleId=\"ListBullet\"><w:pPr><w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"2\"/>"
        "</w:numPr></w:pPr></w:style>"
        "<w:style w:type=\"numbering\" w:styleId=\"Outline\"><w:pPr><w:numPr><w:numId w:val=\"3\"/></w:numPr>"
        "</w:pPr></w:style>");
    // Builds the model from scratch instead of through document_with, which would install the
    // shared styles. It captures the style text by reference, and takes the paragraphs by value so
    // that they can be moved into the body.
    auto document = [&](std::vector<DocxParagraph> paragraphs) {
        DocxDocument built;
        for (DocxParagraph& paragraph : paragraphs)
            built.body.push_back(element(std::move(paragraph)));
        built.styles_xml.assign(styles.begin(), styles.end());
        add_numbering(built.numbering, "1", "decimal", 3);
        add_numbering(built.numbering, "2", "bullet");
        add_numbering(built.numbering, "3", "lowerLetter");
        // Instance 4's definition has no levels of its own: they are those
        // of the instance the "Outline" numbering style names.
        DocxAbstractNum linked;
        // The link resolves in steps: instance "4" names the definition "linked", that names the
        // style Outline, and the style names instance "3", whose lowerLetter format gives
        // list(ol,1). The map key has to equal the identifier that instance "4" refers to.
        linked.abstract_num_id = "linked";
        linked.num_style_link = "Outline";
        built.numbering.abstract_nums.emplace("linked", linked);
        built.numbering.nums.emplace("4", DocxNum{"4", "linked", {}});
        return built;
    };
    // Only the second run sets bold itself. Under BoldHeading the first run would inherit bold
    // from the style, but that must not show as emphasis, so just B is marked.
    DocxParagraph partly_bold = paragraph_of({text_run("Plan "), with_bold(text_run("B"), DocxToggle::On)});
    // Its single run covers the whole heading, so the bold distinguishes nothing and is dropped.
    // NumberedHeading has no bold of its own, which shows that the rule does not rest on the
    // style.
    DocxParagraph all_bold = paragraph_of({with_bold(text_run("All"), DocxToggle::On)});
    // Instance "0" is an explicit "no list" that beats the style's numbering. Leaving the
    // numbering unset would let ListNumber supply it and give a list item instead of p:x.
    DocxParagraph unnumbered = styled(text_paragraph("x"), "ListNumber");
    unnumbered.numbering = DocxNumberingRef{"0", 0};
    // An empty instance id with a level means "the style's list, at this level". ListNumber
    // supplies instance "1", and level 1 of that is a bullet, hence the nested list(ul,1).
    DocxParagraph level_only = styled(text_paragraph("deep"), "ListNumber");
    level_only.numbering = DocxNumberingRef{"", 1};
    struct Case {
        const char* name;
        std::vector<DocxParagraph> paragraphs;
        std::string expected;
    };
    // Numbering that arrives through a heading style leaves the paragraph a heading, as in h2:H.
    // Numbering set on the paragraph itself behaves differently in the test of the body above,
    // where it turns a paragraph with outline level 0 into a list item.
    const Case cases[] = {
        {"the heading style's bold is no emphasis", {styled(text_paragraph("Title"), "BoldHeading")}, "h1:Title"},
        {"a run's own bold in part of a heading stays", {styled(partly_bold, "BoldHeading")}, "h1:Plan **B**"},
        {"bold throughout a heading is its look", {styled(all_bold, "NumberedHeading")}, "h2:All"},
        {"the style's list, through the based-on chain",
         {styled(text_paragraph("a"), "ListNumber"), styled(text_paragraph("b"), "ListNumberChild")},
         "list(ol,3):[p:a|p:b]"},
        {"the style's level", {styled(text_paragraph("a"), "ListBullet")}, "list(ul,1):[p:a]"},
        {"a level of the paragraph's own picks the style list's level",
         {styled(text_paragraph("a"), "ListNumber"), level_only}, "list(ol,3):[p:a list(ul,1):[p:deep]]"},
        {"numbering of a heading style numbers the heading", {styled(text_paragraph("H"), "NumberedHeading")},
         "h2:H"},
        {"instance 0 takes the style's numbering away", {unnumbered}, "p:x"},
        {"a numbering style link gives the levels", {numbered(text_paragraph("a"), "4", 0)}, "list(ol,1):[p:a]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(converted(document(c.paragraphs)), c.expected);
    }
}

// Highlight names are matched with their case, so "Yellow" is as unknown as an empty name. Names
// without a colour must leave no trace in the result, not an empty styling entry.
TEST(DocxConvert, HighlightNamesAreExact) {
    struct Case {
        std::string name;
        std::optional<core::Color> color;
    };
    const Case cases[] = {
        {"yellow", core::Color{0xFF, 0xFF, 0x00}},   {"darkYellow", core::Color{0x80, 0x80, 0x00}},
        {"lightGray", core::Color{0xD3, 0xD3, 0xD3}}, {"Yellow", std::nullopt},
        {"none", std::nullopt},                      {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocxRun run = text_run("x");
        run.extras.edit().highlight = c.name;
        auto document = docx_to_document(document_with({element(paragraph_of({run}))}));
        ASSERT_TRUE(document.ok());
        // With no colour there is no presentation at all, so the case has to end here: the checks
        // below dereference it.
        if (!c.color) {
            EXPECT_FALSE(document.value().presentation);
            continue;
        }
        ASSERT_TRUE(document.value().presentation);
        // The paragraph's only run is the first thing to take an identifier in a new document, so
        // its styling is stored under 0.
        const core::TextStyling* styling = document.value().presentation->text_styling.get(0);
        ASSERT_NE(styling, nullptr);
        EXPECT_EQ(styling->background_color, c.color);
    }
}

// One document covers duplicates and empty parts together: repeated note ids, a link address used
// twice, a bookmark named twice, a header with only hidden text and a note without paragraphs.
TEST(DocxConvert, SectionsNotesAndRelationships) {
    DocxDocument document = document_with({});
    DocxRun reference;
    reference.extras.edit().note_ref = "fn:2";
    DocxRun linked = text_run("site");
    linked.extras.edit().hyperlink = "https://example.org/";
    document.body.push_back(element(paragraph_of({text_run("Claim"), reference, linked})));
    // The three headers are merged into a single header section at the front. The middle one has
    // only hidden text and adds nothing, not even an empty paragraph.
    document.headers = {{text_paragraph("Head one")}, {paragraph_of({hidden_run("hidden")})}, {text_paragraph("Head two")}};
    document.footers = {{text_paragraph("Foot")}};
    // Both notes with id "2" are printed in the footnotes section, but the lookup by id keeps the
    // first. Note "3" has no content and appears in neither place.
    document.footnotes = {DocxNote{"2", {text_paragraph("Note a")}}, DocxNote{"2", {text_paragraph("Note b")}},
                          DocxNote{"3", {}}};
    document.endnotes = {DocxNote{"1", {text_paragraph("End")}}};
    DocxTableCell cell = cell_of("again");
    cell.hyperlinks.push_back(DocxCellHyperlink{"again", "https://example.org/"});
    cell.bookmarks = {"cell_mark"};
    DocxTable table;
    table.rows.push_back(DocxTableRow{{cell}, false});
    document.body.push_back(element(table));
    // "cell_mark" is also listed in the cell, yet the result must hold two distinct bookmarks, not
    // three.
    document.bookmarks = {"body_mark", "cell_mark"};

    auto result = docx_to_document(document);
    ASSERT_TRUE(result.ok()) << result.error().text();
    EXPECT_EQ(describe(result.value()),
              "header:{p:Head one p:Head two} p:Claim[^fn:2]<https://example.org/|site> "
              "table(1c,0h):[p:<https://example.org/|again>] footnotes:{p:Note a p:Note b} endnotes:{p:End} "
              "footer:{p:Foot}");
    ASSERT_TRUE(result.value().relationships);
    const core::Relationships& relationships = *result.value().relationships;
    // The body run and the table cell link to the same address, which is listed once.
    EXPECT_EQ(relationships.hyperlinks, std::vector<std::string>{"https://example.org/"});
    // Footnotes and endnotes share this map and are told apart by the prefix of the key, so the
    // two entries are "fn:2" and "en:1".
    ASSERT_EQ(relationships.footnotes.size(), 2u);
    std::string first_note;
    describe_blocks(relationships.footnotes.at("fn:2").content, first_note);
    EXPECT_EQ(first_note, "p:Note a");
    EXPECT_EQ(relationships.footnotes.at("en:1").label, "en:1");
    EXPECT_EQ(relationships.bookmarks.size(), 2u);
    EXPECT_TRUE(relationships.bookmarks.count("body_mark"));
    EXPECT_TRUE(relationships.bookmarks.count("cell_mark"));
    EXPECT_EQ(result.value().metadata.page_count, 1u);
    // The reference run gives a note reference and then an empty text inline.
    const auto& inlines = std::get<core::ParagraphBlock>(result.value().content[1].value).content;
    // The four are the text "Claim", the note reference, the empty text and the link. The
    // described line above can't show the empty one, so it is checked here. The paragraph is at
    // index 1 because the header section comes first.
    ASSERT_EQ(inlines.size(), 4u);
    EXPECT_EQ(std::get<core::TextInline>(inlines[2].value).text, "");
}

// Each comment comes once, after the endnotes and before the footer, in the
// comments section and in the interactions, anchored to the first paragraph
// or cell that names it; a comment nothing names, or whose paragraph gives
// no block, is anchored to its own line. Ids the part lacks anchor nothing.
TEST(DocxConvert, CommentsAreAnchoredAndListedAfterTheNotes) {
    DocxDocument document = document_with({});
    DocxParagraph body = text_paragraph("Claim");
    // No comment has the id "9". The unknown id must be passed over without disturbing the anchor
    // of "1".
    body.comment_ids.edit() = {"1", "9"};
    DocxParagraph item = text_paragraph("item");
    item.numbering = DocxNumberingRef{"2", 0};
    item.comment_ids.edit() = {"2"};
    DocxParagraph hidden = paragraph_of({hidden_run("gone")});
    hidden.comment_ids.edit() = {"5"};
    DocxTableCell cell = cell_of("cell");
    // Comment "1" was already named by the first paragraph, so it stays anchored there. Only "3"
    // gets this cell as its anchor.
    cell.comment_ids = {"3", "1"};
    DocxTable table;
    table.rows.push_back(DocxTableRow{{cell_of("left"), cell}, false});
    document.body = {element(body), element(item), element(hidden), element(table)};
    DocxParagraph note = text_paragraph("Note");
    note.comment_ids.edit() = {"4"};
    document.footnotes = {DocxNote{"2", {note}}};
    document.footers = {{text_paragraph("Foot")}};
    // Every comment made here has the same date and one paragraph; the author is optional because
    // a line without one must start with the text itself, without a name and colon.
    auto comment = [](std::string id, std::optional<std::string> author, std::string text) {
        return DocxComment{std::move(id), std::move(author), "2024-03-01T10:00:00Z", {text_paragraph(std::move(text))}};
    };
    // Comment "7" has no paragraphs, so it gives neither a line nor an interaction. That is why
    // seven comments go in and six come out.
    document.comments = {comment("1", "Ann", "on claim"), comment("2", "Ann", "on item"),
                         comment("3", std::nullopt, "on cell"), comment("4", "Bob", "on note"),
                         comment("5", "Bob", "on hidden"), comment("6", "Bob", "named nowhere"),
                         DocxComment{"7", "Bob", std::nullopt, {}}};

    auto result = docx_to_document(document);
    ASSERT_TRUE(result.ok()) << result.error().text();
    const core::Document& out = result.value();
    EXPECT_EQ(describe(out),
              "p:Claim list(ul,1):[p:item] table(2c,0h):[p:left,p:cell] footnotes:{p:Note} "
              "comments:{p:Ann: on claim p:Ann: on item p:on cell p:Bob: on note p:Bob: on hidden "
              "p:Bob: named nowhere} footer:{p:Foot}");
    ASSERT_TRUE(out.interactions);
    const auto& comments = out.interactions->comments;
    // This must stop the test when it fails, since the loop below uses the same index for the
    // array of six anchors.
    ASSERT_EQ(comments.size(), 6u);
    const auto& list = std::get<core::ListBlock>(out.content[1].value);
    const auto& cells = std::get<core::TableBlock>(out.content[2].value).table.rows[0].cells;
    const auto& notes = std::get<core::SectionBlock>(out.content[3].value);
    const auto& section = std::get<core::SectionBlock>(out.content[4].value);
    // Listed in comment order. A comment in a list is anchored to the item's paragraph, not to the
    // list, and one in a table to the cell itself. Comments 5 and 6 have no block to point at, so
    // they use their own lines, children 4 and 5 of the comments section.
    const core::NodeId anchors[] = {core::block_id(out.content[0]),       core::block_id(list.items[0].content[0]),
                                    cells[1].id,                          core::block_id(notes.children[0]),
                                    core::block_id(section.children[4]), core::block_id(section.children[5])};
    for (std::size_t i = 0; i < comments.size(); ++i) {
        SCOPED_TRACE(comments[i].text);
        EXPECT_EQ(comments[i].anchor, anchors[i]);
    }
    EXPECT_EQ(comments[0].author, "Ann");
    EXPECT_EQ(comments[0].date, "2024-03-01T10:00:00Z");
    EXPECT_EQ(comments[2].author, std::nullopt);
}

// A document with something of every kind the steps must carry from one
// element to the next: a nested list that a hidden paragraph does not end,
// a list restarted after a heading, comments named in the body and in a
// note, a link, a laid-out paragraph, a table with merged cells and a link,
// every section and the bookmarks.
DocxDocument every_part() {
    // Comments "1" to "4" are named by the heading, a nested item, a table cell and a footnote;
    // "5" is named nowhere. Changing the order or the numbering here also changes the expected
    // text and numbers in the test that follows.
    DocxDocument document = document_with({});
    DocxParagraph heading = styled(text_paragraph("Title"), "Heading2");
    heading.comment_ids.edit() = {"1"};
    DocxParagraph centred = text_paragraph("centred");
    centred.alignment = std::string("center");
    DocxRun linked = text_run("site");
    linked.extras.edit().hyperlink = "https://example.org/";
    DocxRun reference;
    reference.extras.edit().note_ref = "fn:2";
    DocxTableCell merged = cell_of("tall");
    merged.v_merge = DocxVMerge::Restart;
    merged.row_span = 2;
    DocxTableCell covered = cell_of("");
    covered.v_merge = DocxVMerge::Continue;
    DocxTableCell link_cell = cell_of("see site");
    link_cell.hyperlinks.push_back(DocxCellHyperlink{"site", "https://example.org/"});
    link_cell.comment_ids = {"3"};
    DocxTable table;
    table.rows.push_back(DocxTableRow{{merged, link_cell}, true});
    table.rows.push_back(DocxTableRow{{covered, cell_of("b")}, false});
    DocxParagraph commented = numbered(text_paragraph("two"), "1", 1);
    commented.comment_ids.edit() = {"2"};
    // The outer list numbers "one" 3 and "three" 4, since the hidden item doesn't count and "two"
    // belongs to the nested level. After the paragraphs in between, "again" therefore opens a list
    // at 5.
    document.body = {element(heading),
                     element(numbered(text_paragraph("one"), "1")),
                     element(numbered(paragraph_of({hidden_run("gone")}), "1")),
                     element(commented),
                     element(numbered(text_paragraph("three"), "1")),
                     element(paragraph_of({text_run("Claim"), reference, linked})),
                     element(centred),
                     element(numbered(text_paragraph("again"), "1")),
                     element(numbered(text_paragraph("bullet"), "2")),
                     element(table),
                     element(text_paragraph("end"))};
    document.headers = {{text_paragraph("Head")}};
    document.footers = {{text_paragraph("Foot")}};
    DocxParagraph note = text_paragraph("Note");
    note.comment_ids.edit() = {"4"};
    document.footnotes = {DocxNote{"2", {note}}};
    document.endnotes = {DocxNote{"1", {text_paragraph("End")}}};
    for (const char* id : {"1", "2", "3", "4", "5"})
        document.comments.push_back(DocxComment{id, "Ann", std::nullopt, {text_paragraph(std::string("on ") + id)}});
    document.bookmarks = {"mark"};
    return document;
}

// Callers may empty the converter's content between elements, so a list that is still growing must
// not show up there before it is complete. Taking blocks after 1, 2, 3 or 100 elements has to give
// the same blocks, identifiers and side tables as one conversion.
TEST(DocxStretchConverter, StepsGiveTheWholeConversion) {
    const DocxDocument document = every_part();
    auto whole = docx_to_document(document);
    ASSERT_TRUE(whole.ok()) << whole.error().text();
    // Pins the reference result first; without it, the loop could only show that both ways agree,
    // not that they are right.
    ASSERT_EQ(describe(whole.value()),
              "header:{p:Head} h2:Title list(ol,3):[p:one list(ul,1):[p:two]|p:three] "
              "p:Claim[^fn:2]<https://example.org/|site> p:centred list(ol,5):[p:again] list(ul,1):[p:bullet] "
              "table(2c,1h):[p:tall(1x2),p:see <https://example.org/|site>/p:b] p:end footnotes:{p:Note} "
              "endnotes:{p:End} comments:{p:Ann: on 1 p:Ann: on 2 p:Ann: on 3 p:Ann: on 4 p:Ann: on 5} "
              "footer:{p:Foot}");
    for (const std::size_t stretch : {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(100)}) {
        SCOPED_TRACE("by " + std::to_string(stretch));
        DocxStretchConverter converter(document);
        std::vector<core::Block> blocks;
        // Moves the finished blocks out and then clears the vector. Without the clear, the next
        // call would append the moved-from blocks again.
        auto take = [&] {
            std::vector<core::Block>& content = converter.document().content;
            blocks.insert(blocks.end(), std::make_move_iterator(content.begin()),
                          std::make_move_iterator(content.end()));
            content.clear();
        };
        // The calls have a fixed order: begin once, convert for each body element in document
        // order, then finish once.
        ASSERT_TRUE(converter.begin().ok());
        take();
        for (std::size_t i = 0; i < document.body.size(); ++i) {
            ASSERT_TRUE(converter.convert(document.body[i]).ok());
            // A stretch of 3 takes after elements 3, 6 and 9 of the eleven; the take after finish
            // collects the rest. A stretch of 100 never takes inside the loop.
            if ((i + 1) % stretch == 0)
                take();
        }
        ASSERT_TRUE(converter.finish().ok());
        take();
        const core::Document& out = converter.document();
        EXPECT_EQ(blocks, whole.value().content);
        // Equal counters mean that the stepwise way used up exactly as many identifiers, even
        // where the blocks alone would not tell.
        EXPECT_EQ(out.next_node_id.load(), whole.value().next_node_id.load());
        EXPECT_EQ(out.metadata, whole.value().metadata);
        EXPECT_EQ(out.relationships, whole.value().relationships);
        EXPECT_EQ(out.interactions, whole.value().interactions);
        EXPECT_EQ(out.presentation, whole.value().presentation);
    }
}

// The bound is computed from the model before conversion and may be too high but not too low. The
// cases therefore favour content that needs many identifiers for little input.
TEST(DocxNodeIdBound, NeverBelowTheIdentifiersUsed) {
    struct Case {
        std::string name;
        DocxDocument document;
    };
    std::vector<Case> cases;
    cases.push_back({"every part", every_part()});
    // Every run a note reference with a link and pictures, the most one
    // run can take.
    DocxDocument pictures = document_with({});
    DocxRun run = text_run("text");
    run.extras.edit().note_ref = "fn:1";
    run.extras.edit().hyperlink = "https://example.org/";
    // Both pictures use the relationship "rId1", so they share one target and the result holds a
    // single image, although the run is placed twice.
    run.extras.edit().images = {DocxRunImage{"rId1", "a", 0}, DocxRunImage{"rId1", "b", 2}};
    pictures.image_targets = {{"rId1", "word/media/a.png"}};
    // The picture has to be in the package under the very path that image_targets gives for
    // "rId1", or there would be no bytes to load.
    pictures.package_bytes = MiniDocx::with_document(document_xml("")).add("word/media/a.png", "\x89PNG").bytes();
    pictures.sink = std::make_shared<core::NullDiagnostics>();
    pictures.body = {element(numbered(paragraph_of({run, run}), "1", 2))};
    cases.push_back({"runs with pictures", std::move(pictures)});
    // Cells whose text is cut by several links.
    DocxDocument links = document_with({});
    DocxTableCell cell = cell_of("a x b y c");
    // The two links cut the text into five pieces, "a ", "x", " b ", "y" and " c", and the row
    // holds the cell twice.
    cell.hyperlinks = {DocxCellHyperlink{"x", "u"}, DocxCellHyperlink{"y", "v"}};
    DocxTable table;
    table.rows.push_back(DocxTableRow{{cell, cell}, false});
    links.body = {element(table)};
    cases.push_back({"cells cut by links", std::move(links)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto converted = docx_to_document(c.document);
        ASSERT_TRUE(converted.ok()) << converted.error().text();
        EXPECT_GE(docx_node_id_bound(c.document), converted.value().next_node_id.load());
        if (!c.document.image_targets.empty()) {
            EXPECT_EQ(converted.value().images.size(), 1u);  // the pictures took their identifiers
        }
    }
}

// The model still carries styles and numbering, but nothing uses them, so the optional parts of
// the result must stay absent rather than be present and empty.
TEST(DocxConvert, NothingButTheBody) {
    auto result = docx_to_document(document_with({element(text_paragraph("Only"))}));
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(describe(result.value()), "p:Only");
    EXPECT_FALSE(result.value().relationships);
    EXPECT_FALSE(result.value().presentation);
}

TEST(DocxConvert, BlockLayoutOnlyWhenTheParagraphHasSome) {
    struct Case {
        const char* name;
        // Changes a fresh paragraph for each case, so settings from one case can't carry over into
        // the next.
        std::function<void(DocxParagraph&)> set;
        std::optional<core::BlockLayout> expected;
    };
    const Case cases[] = {
        {"nothing", [](DocxParagraph&) {}, std::nullopt},
        {"unknown alignment only", [](DocxParagraph& p) { p.alignment = "distribute"; }, std::nullopt},
        {"centred", [](DocxParagraph& p) { p.alignment = "center"; },
         core::BlockLayout{core::Alignment::Center, {}, {}, {}, {}, {}}},
        {"indents and spacing in points",
         [](DocxParagraph& p) {
             p.spacing.edit().indent_left = 36;
             p.spacing.edit().indent_right = 18;
             p.spacing.edit().before = 6;
             p.spacing.edit().after = 12;
         },
         core::BlockLayout{std::nullopt, 36.0, 18.0, 6.0, 12.0, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocxParagraph paragraph = text_paragraph("x");
        c.set(paragraph);
        auto result = docx_to_document(document_with({element(paragraph)}));
        ASSERT_TRUE(result.ok());
        // Stays null both when the document has no presentation and when that has no entry for the
        // block; either counts as no layout. The block's identifier is 1 because its text inline
        // took 0.
        const core::BlockLayout* layout = nullptr;
        if (result.value().presentation)
            layout = result.value().presentation->block_layout.get(1);
        if (!c.expected) {
            EXPECT_EQ(layout, nullptr);
            continue;
        }
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(*layout, *c.expected);
    }
}

// Calls the cell function directly, because a cell's links come as separate texts that have to be
// found again within the cell's plain text.
TEST(DocxConvert, CellTextSplitByItsLinks) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<DocxCellHyperlink> links;
        std::string expected;
    };
    // For "x y x" the first link matches at position 0 and the second search starts behind it,
    // finding the x at position 4. Searching from the start each time would match the first x
    // twice and leave the last one as plain text.
    const Case cases[] = {
        {"link in the middle", "See the site here", {{"site", "u"}}, "See the |<u|site>| here"},
        {"link text not in the cell places nothing", "plain", {{"absent", "u"}}, "plain"},
        {"empty link text is a link at the current position", "abc", {{"", "u"}}, "<u|>|abc"},
        {"two links in order", "a x b y", {{"x", "1"}, {"y", "2"}}, "a |<1|x>| b |<2|y>"},
        {"a later link is searched after the earlier one", "x y x", {{"x", "1"}, {"x", "2"}},
         "<1|x>| y |<2|x>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::Document out = core::new_document();
        DocxTableCell cell = cell_of(c.text);
        cell.hyperlinks = c.links;
        auto inlines = docx_cell_inlines(out, cell);
        ASSERT_TRUE(inlines.ok());
        std::string described;
        // Describes the inlines one at a time with "|" between them, so the expected text shows
        // where the cell was cut and not just its joined content.
        for (std::size_t i = 0; i < inlines.value().size(); ++i) {
            if (i > 0)
                described += "|";
            describe_inlines({inlines.value()[i]}, described);
        }
        EXPECT_EQ(described, c.expected);
    }
}

// With every identifier used up, each step fails with its own contexts.
TEST(DocxConvert, RunningOutOfIdentifiersNamesTheStep) {
    DocxRun reference;
    reference.extras.edit().note_ref = "fn:1";
    DocxTableCell linked = cell_of("a b");
    linked.hyperlinks.push_back(DocxCellHyperlink{"b", "u"});
    DocxTable linked_table;
    linked_table.rows.push_back(DocxTableRow{{linked}, false});
    DocxTable plain_table;
    plain_table.rows.push_back(DocxTableRow{{cell_of("x")}, false});
    struct Case {
        const char* name;
        // Counting down to the exact allocation that fails selects the step to be named. With 1
        // left, the header's text inline takes it and the block fails; a plain table uses 4 before
        // its cell text; with 5, the text "a " succeeds and the link after it fails.
        std::uint64_t left;  // identifiers still free
        std::function<core::Result<void>(core::Document&)> step;
        std::string expected;
    };
    core::SeenUrls seen;
    DocxStyleMap styles;
    const Case cases[] = {
        {"note reference", 0,
         [&](core::Document& out) -> core::Result<void> {
             ZARN_TRY(docx_emit_run(out, paragraph_of({reference}), styles, seen));
             return {};
         },
         "allocating footnote ref id: NodeId allocation limit exceeded"},
        {"run text", 0,
         [&](core::Document& out) -> core::Result<void> {
             ZARN_TRY(docx_emit_run(out, text_paragraph("x"), styles, seen));
             return {};
         },
         "emitting DOCX run: NodeId allocation limit exceeded"},
        {"header paragraph block", 1,
         [&](core::Document& out) -> core::Result<void> {
             ZARN_TRY(docx_ancillary_blocks(out, {{text_paragraph("x")}}, styles, seen));
             return {};
         },
         "allocating ancillary block id: NodeId allocation limit exceeded"},
        {"table", 0,
         [&](core::Document& out) -> core::Result<void> {
             ZARN_TRY(docx_table_block(out, plain_table, seen));
             return {};
         },
         "allocating table id: NodeId allocation limit exceeded"},
        {"cell text", 4,
         [&](core::Document& out) -> core::Result<void> {
             ZARN_TRY(docx_table_block(out, plain_table, seen));
             return {};
         },
         "converting table rows: creating table cell text inline: NodeId allocation limit exceeded"},
        {"link of a cell", 5,
         [&](core::Document& out) -> core::Result<void> {
             ZARN_TRY(docx_table_block(out, linked_table, seen));
             return {};
         },
         "converting table rows: building table cell inlines with hyperlinks: allocating table cell hyperlink "
         "id: NodeId allocation limit exceeded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::Document out = core::new_document();
        // Places the counter so that exactly c.left identifiers remain below the limit of
        // 16,000,000. With 1 left it stands at 15,999,999; with 0 the very first allocation fails.
        out.next_node_id = 16'000'000 - c.left;
        auto result = c.step(out);
        ASSERT_FALSE(result.ok());
        // Compares the complete text, so the contexts must come outermost first, each exactly
        // once.
        EXPECT_EQ(result.error().text(), c.expected);
    }
}

}  // namespace convert_test
}  // namespace zarn::docx
