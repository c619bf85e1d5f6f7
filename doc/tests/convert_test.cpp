/*
 * Checks the conversion of a DocDocument into blocks, from single functions up to whole documents.
 * Small builders make paragraphs and runs at chosen CPs, and the expected results follow from how
 * those positions overlap, so the CPs in a case matter as much as its text. Results are flattened
 * by view() into plain records or by outline() into one string, which leaves out node identifiers;
 * these are checked separately where their order or number counts. The last tests hold
 * DocStretchConverter against doc_to_document and the identifier bound against the identifiers
 * really used.
 */
#include "doc/src/convert.h"

#include "doc/tests/doc_fixtures.h"
#include "doc/tests/doc_printers.h"
#include "doc/tests/stretch_steps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zarn::doc {
namespace convert_test {

// Places the text at cp_start with its mark right after it. The end counts one CP per byte, so it
// suits ASCII text, and it takes no account of breaks: "see link." from CP 1 ends at 10 even when
// a break moves "link" to 21.
DocParagraph para(std::string text, std::uint32_t cp_start, std::vector<CpBreak> breaks = {}) {
    // Worked out before the return statement moves the text away.
    const auto end = std::uint32_t(cp_start + text.size());
    return {std::move(text), cp_start, end, ParagraphMark::Paragraph, std::move(breaks)};
}

// A run over CPs cp_start..cp_end - 1 with both flags off and its format left at the default, so
// the style index alone can have an effect.
DocParaRun style_run(std::uint32_t cp_start, std::uint32_t cp_end, std::uint16_t istd) {
    return {cp_start, cp_end, istd, false, false};
}

// An inline's text, bold, italic and text_styling entry.
struct InlineView {
    std::string text;
    bool bold = false;
    bool italic = false;
    // Empty when the document has no entry for this inline, which differs from an entry whose size
    // and font are both unset.
    std::optional<core::TextStyling> styling;
    bool operator==(const InlineView&) const = default;
};

// Pairs each inline with its styling, which is kept outside the inline in the document's
// presentation under the inline's identifier. It expects text inlines only: std::get throws on a
// link.
std::vector<InlineView> view(const core::Document& document, const std::vector<core::Inline>& inlines) {
    std::vector<InlineView> out;
    for (const core::Inline& item : inlines) {
        const auto& text = std::get<core::TextInline>(item.value);
        InlineView v{text.text, text.style.bold, text.style.italic, std::nullopt};
        // The presentation is optional, and the lookup gives a null pointer for an inline without
        // an entry. Either way `styling` stays empty.
        if (document.presentation)
            if (const core::TextStyling* styling = document.presentation->text_styling.get(text.id))
                v.styling = *styling;
        out.push_back(std::move(v));
    }
    return out;
}

core::TextStyling styling(std::optional<double> size, std::optional<std::string> font) {
    core::TextStyling s;
    s.font_size = size;
    s.font_name = std::move(font);
    return s;
}

// Each case gives the runs over "abcdefg" and the inlines that should come out. Runs are written
// relative to the paragraph's start and moved to its CPs in the loop.
TEST(DocParagraphInlines, RunsGiveStyledInlines) {
    const std::vector<std::string> fonts = {"Serif"};
    // A size of 24 comes out as 12 in the styling, so runs hold half points. The last value is an
    // index into `fonts`, here "Serif".
    DocCharRun sized{0, 7, true, std::nullopt, 24, 0};
    // Index 5 lies past the one-entry font table. The size must still be kept, with the font left
    // unset.
    DocCharRun unknown_font{0, 7, std::nullopt, true, 24, 5};
    // Bold and italic are set to false rather than left unset. That changes nothing visible and
    // must not create a styling entry.
    DocCharRun bare{0, 7, false, false, std::nullopt, std::nullopt};
    DocCharRun first_three{0, 3, true, std::nullopt, std::nullopt, std::nullopt};
    DocCharRun last_two{5, 7, std::nullopt, true, std::nullopt, std::nullopt};
    struct Case {
        std::string name;
        std::vector<DocCharRun> runs;
        std::vector<InlineView> inlines;
    };
    const std::vector<Case> cases = {
        {"no run: one plain inline", {}, {{"abcdefg", false, false, std::nullopt}}},
        {"size and font", {sized}, {{"abcdefg", true, false, styling(12, "Serif")}}},
        {"a font past the table names no font", {unknown_font}, {{"abcdefg", false, true, styling(12, std::nullopt)}}},
        {"neither size nor font: no styling entry", {bare}, {{"abcdefg", false, false, std::nullopt}}},
        // Text between two runs is kept as a plain inline rather than lost.
        {"a gap between runs stays",
         {first_three, last_two},
         {{"abc", true, false, std::nullopt}, {"de", false, false, std::nullopt}, {"fg", false, true, std::nullopt}}},
        {"a run ending before the paragraph is not used",
         {{0, 10, true, std::nullopt, std::nullopt, std::nullopt}},
         {{"abcdefg", false, false, std::nullopt}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::Document document = core::new_document();
        // The paragraph sits at CPs 10..17 except for the run that ends at 10.
        std::vector<DocCharRun> runs = c.runs;
        // Moves CPs 0..7 to 10..17, where the paragraph sits. The "ending before" case stays at
        // 0..10, and as the end is exclusive it stops just short of the first character.
        for (DocCharRun& run : runs)
            if (c.name.find("ending before") == std::string::npos) {
                run.cp_start += 10;
                run.cp_end += 10;
            }
        core::SeenUrls seen;
        auto inlines = doc_paragraph_inlines(document, para("abcdefg", 10), InlineSources{runs, fonts, {}}, seen);
        ASSERT_TRUE(inlines.ok());
        EXPECT_EQ(view(document, inlines.value()), c.inlines);
    }
}

TEST(DocParagraphInlines, RunsFollowFilePositionsPastRemovedText) {
    // "see link." where a hyperlink field's instruction (CPs 5..20) was
    // removed: "link" sits at CPs 21..24, the bold run covers exactly it.
    const DocParagraph paragraph = para("see link.", 1, {{4, 21}});
    // No run covers CP 4, the space after "see". It must come out as a plain inline of its own,
    // which makes four inlines from three runs.
    const std::vector<DocCharRun> runs = {{1, 4, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
                                          {21, 25, true, std::nullopt, std::nullopt, std::nullopt},
                                          {25, 26, std::nullopt, std::nullopt, std::nullopt, std::nullopt}};
    core::Document document = core::new_document();
    core::SeenUrls seen;
    auto inlines = doc_paragraph_inlines(document, paragraph, InlineSources{runs, {}, {}}, seen);
    ASSERT_TRUE(inlines.ok());
    const std::vector<InlineView> expected = {{"see", false, false, std::nullopt},
                                              {" ", false, false, std::nullopt},
                                              {"link", true, false, std::nullopt},
                                              {".", false, false, std::nullopt}};
    EXPECT_EQ(view(document, inlines.value()), expected);
}

// Only the first run that overlaps the paragraph counts. With runs 0..3 and 3..6 over a paragraph
// at CP 2, the first covers CP 2 and decides, although the second covers more of the text.
TEST(DocHeadingLevel, TheFirstOverlappingParagraphRunDecides) {
    struct Case {
        std::string name;
        std::vector<DocParaRun> runs;
        std::optional<std::uint8_t> level;
    };
    const std::vector<Case> cases = {
        {"istd 1", {style_run(0, 6, 1)}, 1},
        {"istd 9 is capped at 6", {style_run(0, 6, 9)}, 6},
        {"istd 0", {style_run(0, 6, 0)}, std::nullopt},
        {"istd 10", {style_run(0, 6, 10)}, std::nullopt},
        {"a second run's heading style does not count", {style_run(0, 3, 0), style_run(3, 6, 3)}, std::nullopt},
        {"a run ending where the paragraph starts does not overlap", {style_run(0, 2, 2), style_run(2, 6, 0)},
         std::nullopt},
        {"no run", {}, std::nullopt},
    };
    const DocParagraph paragraph = para("head", 2);  // CPs 2..6, mark at 6
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The style sheet is empty, so style indexes 1 to 9 count as headings by themselves, with
        // levels above 6 lowered to 6.
        EXPECT_EQ(doc_heading_level(ParaRunIndex(c.runs), DocStyleSheet{}, paragraph), c.level);
    }
}

// The blocks of a document as kind and text: "h1:Title", "p:Body",
// "table", "section:footnotes[p:...]".
std::string outline(const std::vector<core::Block>& blocks);

// Writes a link as [content](url) and calls itself for the content, so text split into several
// styled inlines inside a link reads as one string.
std::string inline_text(const std::vector<core::Inline>& inlines) {
    std::string text;
    for (const core::Inline& item : inlines) {
        if (const auto* link = std::get_if<core::LinkInline>(&item.value))
            text += "[" + inline_text(link->content) + "](" + link->url + ")";
        else
            text += std::get<core::TextInline>(item.value).text;
    }
    return text;
}

// Flattens blocks to one line so that order and nesting can be compared at a glance. Sections and
// list items recurse. A table shows only as "table", so its cells are not checked this way.
std::string outline(const std::vector<core::Block>& blocks) {
    std::string out;
    for (const core::Block& block : blocks) {
        // Puts one space between blocks and none before the first, which also keeps nested
        // outlines free of a leading space.
        if (!out.empty())
            out += ' ';
        if (const auto* heading = std::get_if<core::HeadingBlock>(&block.value))
            out += "h" + std::to_string(heading->level) + ":" + inline_text(heading->content);
        else if (const auto* paragraph = std::get_if<core::ParagraphBlock>(&block.value))
            out += "p:" + inline_text(paragraph->content);
        else if (std::holds_alternative<core::TableBlock>(block.value))
            out += "table";
        else if (const auto* section = std::get_if<core::SectionBlock>(&block.value))
            out += "section[" + outline(section->children) + "]";
        else if (const auto* list = std::get_if<core::ListBlock>(&block.value)) {
            // An ordered list shows its start number, so "ol4" means a list that begins at 4. A
            // bulleted list has no number to show.
            out += list->kind == core::ListKind::Ordered ? "ol" + std::to_string(list->start) : std::string("ul");
            out += "[";
            for (std::size_t k = 0; k < list->items.size(); ++k)
                out += (k > 0 ? " | " : "") + outline(list->items[k].content);
            out += "]";
        }
    }
    return out;
}

TEST(DocToDocument, BodyThenTablesThenSections) {
    DocDocument document;
    // The empty paragraph gives no block, yet it still takes an index: "After" is paragraph 3, the
    // index the table position further down refers to.
    document.paragraphs = {para("Title", 0), para("", 6), para("Before", 7), para("After", 30)};
    // The first run, with style 1, covers just "Title" and its mark, so that paragraph alone
    // becomes a heading. The second covers the rest of the body.
    document.paragraph_runs = {style_run(0, 6, 1), style_run(6, 40, 0)};
    core::PageTable table;
    table.rows.resize(1);
    table.rows[0].cells.resize(2);
    table.rows[0].cells[0].text = "a";
    table.rows[0].cells[1].text = "b";
    table.num_columns = 2;
    document.tables = {table};
    document.footnotes = {para("Note", 40)};
    document.headers_footers = {para("Running", 50)};
    document.text_boxes = {para("Boxed", 60)};
    document.metadata.title = "T";
    document.metadata.page_count = 1;

    // Without a position the table follows the body.
    auto unplaced = doc_to_document(document);
    ASSERT_TRUE(unplaced.ok());
    EXPECT_EQ(outline(unplaced.value().content),
              "h1:Title p:Before p:After table section[p:Boxed] section[p:Note] section[p:Running]");

    // The table stands before the fourth paragraph; no endnotes section.
    document.table_positions = {3};
    auto converted = doc_to_document(document);
    ASSERT_TRUE(converted.ok());
    const core::Document& out = converted.value();
    EXPECT_EQ(outline(out.content),
              "h1:Title p:Before table p:After section[p:Boxed] section[p:Note] section[p:Running]");
    EXPECT_EQ(out.metadata.title, "T");
    // Blocks 0 to 3 are the heading, "Before", the table and "After", so the sections begin at
    // index 4.
    const auto& boxes = std::get<core::SectionBlock>(out.content[4].value);  // after the body
    const auto& footnotes = std::get<core::SectionBlock>(out.content[5].value);
    const auto& headers = std::get<core::SectionBlock>(out.content[6].value);
    ASSERT_TRUE(boxes.role);
    // The text box section is told apart by its role's name, while footnotes and headers have a
    // role kind of their own.
    EXPECT_EQ(boxes.role->name, "text-boxes");
    ASSERT_TRUE(footnotes.role && headers.role);
    EXPECT_EQ(footnotes.role->kind, core::SectionRoleKind::Footnotes);
    EXPECT_EQ(headers.role->kind, core::SectionRoleKind::HeadersFooters);

    // Identifiers in content order: each block's before its inlines'.
    const auto& heading = std::get<core::HeadingBlock>(out.content[0].value);
    EXPECT_LT(heading.id, std::get<core::TextInline>(heading.content[0].value).id);
    const auto& before = std::get<core::ParagraphBlock>(out.content[1].value);
    EXPECT_LT(std::get<core::TextInline>(heading.content[0].value).id, before.id);
}

// The run gives style 1 to the note's CPs, which would make a heading of a body paragraph. In a
// note it must stay a paragraph.
TEST(DocStoryBlocks, NotesNeverBecomeHeadings) {
    DocDocument document;
    document.footnotes = {para("Note", 0)};
    document.paragraph_runs = {style_run(0, 5, 1)};
    auto converted = doc_to_document(document);
    ASSERT_TRUE(converted.ok());
    EXPECT_EQ(outline(converted.value().content), "section[p:Note]");
}

// Adds paragraph formatting of its own to a style run. The format lists the outline level first,
// then the list override and the list level.
DocParaRun format_run(std::uint32_t cp_start, std::uint32_t cp_end, std::uint16_t istd, DocParagraphFormat format) {
    DocParaRun run = style_run(cp_start, cp_end, istd);
    run.format = format;
    return run;
}

TEST(DocHeadingLevel, OwnOutlineLevelThenTheStyleSheet) {
    // Style 0 Normal, style 1 a user style with outline level 2.
    DocStyleSheet styles;
    // A style is found by its position in this list, so istd 1 means the second entry. It is based
    // on style 0 and sets outline level 2 itself.
    styles.styles = {DocStyle{0, DocStyleKind::Paragraph, no_style, {}, {}},
                     DocStyle{0x0FFE, DocStyleKind::Paragraph, 0, {2, {}, {}}, {}}};
    struct Case {
        const char* name;
        DocParaRun run;
        std::optional<std::uint8_t> level;
    };
    // Outline levels count from 0, so 0 gives heading 1, 2 gives heading 3 and 7 is lowered to 6.
    // Level 9 means body text, and set on the run it wins over the style's level. The sheet has
    // two styles, so istd 2 finds nothing.
    const Case cases[] = {
        {"own outline level 0", format_run(0, 6, 0, {0, {}, {}}), 1},
        {"own outline level 7 is capped", format_run(0, 6, 0, {7, {}, {}}), 6},
        {"own body-text level over a heading style", format_run(0, 6, 1, {9, {}, {}}), std::nullopt},
        {"the style's outline level", style_run(0, 6, 1), 3},
        // With a style sheet the istd is no built-in heading by itself.
        {"istd 2 names no style", style_run(0, 6, 2), std::nullopt},
    };
    const DocParagraph paragraph = para("head", 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<DocParaRun> runs = {c.run};
        EXPECT_EQ(doc_heading_level(ParaRunIndex(runs), styles, paragraph), c.level);
    }
}

// Overrides 1 (numbers from 3, letters below) and 2 (bullets).
DocListTables numbered_and_bulleted() {
    DocListTables lists;
    DocList numbers{1, std::vector<DocListLevel>(9)};
    // A level holds its start number and then its number format. Top-level items count from 3 and
    // second-level items from 1, so the start shown by outline() tells the levels apart.
    numbers.levels[0] = {3, 0};
    numbers.levels[1] = {1, 4};
    DocList bullets{2, std::vector<DocListLevel>(9, DocListLevel{1, 23})};
    lists.lists = {numbers, bullets};
    lists.overrides.resize(2);
    // Paragraphs name overrides counting from 1, so list override 1 in a paragraph means
    // overrides[0]. Each override gives both the list's identifier and its index in `lists`, and
    // the two have to agree.
    lists.overrides[0].list_id = 1;
    lists.overrides[0].list = 0;
    lists.overrides[1].list_id = 2;
    lists.overrides[1].list = 1;
    return lists;
}

TEST(DocToDocument, ListParagraphsNestByLevelAndCountOn) {
    struct Item {
        const char* text;
        // Differs from 0: none leaves the format untouched, while 0 is stored in the paragraph and
        // must still be read as no list.
        std::optional<std::uint16_t> list;  // none: a plain paragraph
        std::uint8_t level = 0;
        std::uint16_t istd = 0;
    };
    struct Case {
        const char* name;
        std::vector<Item> items;
        std::string outline;
    };
    // Counting goes on per list and level. In the second case "a" takes 3 and "x" closes the list,
    // so "b" opens a new one at 4, while "b1" starts again at 1 below its new parent. In the
    // heading case "b" also gets 4, so the heading used up no number.
    const Case cases[] = {
        {"nested, then back out",
         {{"a", 1}, {"a1", 1, 1}, {"a2", 1, 1}, {"b", 1}},
         "ol3[p:a ol1[p:a1 | p:a2] | p:b]"},
        {"numbers go on after an interruption, sublevels start anew",
         {{"a", 1}, {"a1", 1, 1}, {"x", {}}, {"b", 1}, {"b1", 1, 1}},
         "ol3[p:a ol1[p:a1]] p:x ol4[p:b ol1[p:b1]]"},
        {"another list closes the open one", {{"a", 1}, {"dot", 2}, {"b", 1}}, "ol3[p:a] ul[p:dot] ol4[p:b]"},
        {"a first item deeper than level 0", {{"a1", 1, 1}, {"a", 1}}, "ol1[p:a1] ol3[p:a]"},
        {"a list override the tables lack is a paragraph", {{"a", 5}}, "p:a"},
        {"list override 0 is no list", {{"a", 0}}, "p:a"},
        // Outline numbering puts headings into lists; they stay headings.
        {"a numbered heading", {{"a", 1}, {"Head", 1, 0, 1}, {"b", 1}}, "ol3[p:a] h1:Head ol4[p:b]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocDocument document;
        document.lists = numbered_and_bulleted();
        std::uint32_t cp = 0;
        for (const Item& item : c.items) {
            document.paragraphs.push_back(para(item.text, cp));
            // One more than the text's length, for the mark. The run then covers the text and its
            // mark, and the next paragraph starts right after: "a1" at CP 0 ends at 3.
            const auto end = std::uint32_t(cp + std::string_view(item.text).size() + 1);
            DocParagraphFormat format;
            if (item.list) {
                format.list_format = *item.list;
                format.list_level = item.level;
            }
            document.paragraph_runs.push_back(format_run(cp, end, item.istd, format));
            cp = end;
        }
        auto converted = doc_to_document(document);
        ASSERT_TRUE(converted.ok());
        EXPECT_EQ(outline(converted.value().content), c.outline);
    }
}

TEST(DocToDocument, TablesCloseLists) {
    DocDocument document;
    document.lists = numbered_and_bulleted();
    document.paragraphs = {para("a", 0), para("b", 2)};
    // One run covers both paragraphs, so they are items of the same list and only the table
    // between them can split it.
    document.paragraph_runs = {format_run(0, 4, 0, {{}, 1, 0})};
    document.tables = {core::PageTable{}};
    document.tables[0].rows.resize(1);
    document.tables[0].rows[0].cells.resize(1);
    document.tables[0].num_columns = 1;
    // Puts the table before paragraph 1, between the two items. The list resumes after it as a new
    // block that starts at 4, since "a" took 3.
    document.table_positions = {1};
    auto converted = doc_to_document(document);
    ASSERT_TRUE(converted.ok());
    EXPECT_EQ(outline(converted.value().content), "ol3[p:a] table ol4[p:b]");
}

TEST(DocToDocument, LinksGatherTheirStyledStretches) {
    // "See the guide now." with "the guide" at CPs 14..22 after a removed
    // instruction, "guide" bold, and a link in a footnote to the same URL.
    DocDocument document;
    // "See " is at CPs 0..3. The break at byte 4 moves the rest to CP 14, so "the guide" ends at
    // 22 and " now." begins at 23.
    document.paragraphs = {para("See the guide now.", 0, {{4, 14}})};
    document.footnotes = {para("guide", 40)};
    document.character_runs =
        intern_char_runs(std::vector<DocCharRun>{{18, 23, true, std::nullopt, std::nullopt, std::nullopt}});
    document.links = {{14, 23, "https://example.com/guide"}, {40, 45, "https://example.com/guide"}};
    auto converted = doc_to_document(document);
    ASSERT_TRUE(converted.ok());
    const core::Document& out = converted.value();
    EXPECT_EQ(outline(out.content),
              "p:See [the guide](https://example.com/guide) now. "
              "section[p:[guide](https://example.com/guide)]");
    const auto& paragraph = std::get<core::ParagraphBlock>(out.content[0].value);
    // The text before the link, the link and the text after it. A link split where the bold begins
    // would give four.
    ASSERT_EQ(paragraph.content.size(), 3u);
    const auto& link = std::get<core::LinkInline>(paragraph.content[1].value);
    ASSERT_EQ(link.content.size(), 2u);
    EXPECT_FALSE(std::get<core::TextInline>(link.content[0].value).style.bold);
    EXPECT_TRUE(std::get<core::TextInline>(link.content[1].value).style.bold);
    ASSERT_TRUE(out.relationships);
    // Two links share this URL, one in the body and one in the footnote, yet it is listed once.
    EXPECT_EQ(out.relationships->hyperlinks, (std::vector<std::string>{"https://example.com/guide"}));
}

// A document with something of every kind the stretches must carry over:
// a heading, a list and a link across paragraph boundaries, two tables,
// the header and footer sections and every side story.
DocDocument every_part() {
    // Each paragraph starts one CP past the previous one's mark, and each side story has its own
    // range from CP 60 up, so a run or link meant for one story cannot touch another.
    DocDocument document;
    document.lists = numbered_and_bulleted();
    document.headers = {para("Head", 100)};
    document.paragraphs = {para("Title", 0), para("a", 6),    para("b", 8),
                           para("c link", 10), para("starts", 17), para("", 24), para("end", 25)};
    // The second run covers CPs 6..9, which hold "a" and "b" with their marks, and makes both
    // items of list 1.
    document.paragraph_runs = {style_run(0, 6, 1), format_run(6, 10, 0, {{}, 1, 0})};
    document.character_runs = intern_char_runs(
        std::vector<DocCharRun>{{0, 5, true, std::nullopt, 20, 0}, {12, 20, std::nullopt, true, std::nullopt, 0}});
    document.fonts = {"Serif"};
    // The first link runs from CP 12 to 22, across the mark at 16, so it covers "link" in one
    // paragraph and "starts" in the next. The second covers "ea" of the header's "Head".
    document.links = {{12, 23, "https://example.com/a"}, {101, 103, "https://example.com/h"}};
    core::PageTable table;
    table.rows.resize(2);
    table.rows[0].cells.resize(2);
    table.rows[0].cells[0].text = "x";
    // The second row has one cell where the first has two, so the rows are uneven while
    // num_columns stays at 2.
    table.rows[1].cells.resize(1);
    table.num_columns = 2;
    document.tables = {table, table};
    // The tables stand before "c link" and before "end". The empty paragraph at index 5 counts
    // towards the second position.
    document.table_positions = {3, 6};
    document.text_boxes = {para("Box", 60)};
    document.footnotes = {para("Note", 70)};
    document.endnotes = {para("End note", 80)};
    document.headers_footers = {para("Both", 90)};
    document.footers = {para("Foot", 110)};
    return document;
}

// Converts the same document whole and in stretches, with text styling on and off. A stretch of 1
// cuts inside the list and inside the link that spans two paragraphs, while 1000 takes the whole
// body at once.
TEST(DocStretchConverter, StepsGiveTheWholeConversion) {
    for (const bool text_styling : {true, false}) {
        DocDocument document = every_part();
        auto whole = doc_to_document(document, {text_styling});
        ASSERT_TRUE(whole.ok());
        // Pins the whole conversion first. Without this, the stretches could match a result that
        // is wrong in the same way.
        ASSERT_EQ(outline(whole.value().content),
                  "section[p:H[ea](https://example.com/h)d] h1:Title ol3[p:a | p:b] table p:c [link](https://example.com/a) "
                  "p:[starts](https://example.com/a) table p:end section[p:Box] section[p:Note] "
                  "section[p:End note] section[p:Both] section[p:Foot]");
        for (const std::size_t stretch : {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(1000)}) {
            SCOPED_TRACE(std::to_string(stretch) + (text_styling ? " styled" : " plain"));
            // Built from a fresh document each time, because the converter takes its document
            // over.
            DocStretchConverter converter(every_part(), {text_styling});
            const std::vector<core::Block> blocks = testing::convert_in_stretches(converter, stretch, 100);
            const core::Document& out = converter.document();
            EXPECT_EQ(blocks, whole.value().content);
            EXPECT_EQ(out.next_node_id.load(), whole.value().next_node_id.load());
            EXPECT_EQ(out.metadata, whole.value().metadata);
            EXPECT_EQ(out.relationships, whole.value().relationships);
            // Whether a presentation exists at all must match, and its entries are counted only
            // when both sides have one.
            EXPECT_EQ(out.presentation.has_value(), whole.value().presentation.has_value());
            if (out.presentation && whole.value().presentation) {
                EXPECT_EQ(out.presentation->text_styling.size(), whole.value().presentation->text_styling.size());
            }
        }
    }
}

// Checks that the bound worked out before conversion is no lower than the identifier counter after
// it. The cases include documents with many links, with no character runs and with real files'
// content.
TEST(DocNodeIdBound, NeverBelowTheIdentifiersUsed) {
    struct Case {
        std::string name;
        DocDocument document;
    };
    std::vector<Case> cases;
    cases.push_back({"every part", every_part()});
    DocDocument unstyled = every_part();
    unstyled.character_runs.clear();
    cases.push_back({"without character runs", std::move(unstyled)});
    // Breaks cut a link into stretches one by one.
    DocDocument broken;
    broken.paragraphs = {para("a b c d", 0, {{2, 10}, {4, 20}, {6, 30}})};
    // The breaks put "a", "b", "c" and "d" at CPs 0, 10, 20 and 30, so each letter is a link of
    // its own with a plain space between. Seven characters thus give four links and their texts as
    // well as the spaces, far more identifiers than one paragraph usually needs.
    broken.links = {{0, 1, "u"}, {10, 11, "v"}, {20, 21, "u"}, {30, 31, "v"}};
    cases.push_back({"a link cut by breaks", std::move(broken)});
    for (const char* name : {"features.doc", "story.doc", "structure.doc", "textbox.doc", "wide.doc"}) {
        const std::vector<std::uint8_t> bytes = testing::read_fixture(name);
        ASSERT_FALSE(bytes.empty()) << name;
        auto opened = doc_open(bytes, std::make_shared<core::NullDiagnostics>());
        ASSERT_TRUE(opened.ok()) << name;
        cases.push_back({name, std::move(opened).value()});
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken first, because the next line moves the document into the conversion.
        const std::uint64_t bound = doc_node_id_bound(c.document);
        auto converted = doc_to_document(std::move(c.document));
        ASSERT_TRUE(converted.ok());
        EXPECT_GE(bound, converted.value().next_node_id.load());
    }
}

}  // namespace convert_test
}  // namespace zarn::doc
