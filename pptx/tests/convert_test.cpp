/*
 * Builds small decks in memory, runs them through pptx_to_document and checks the document that
 * comes back. Much of the checking goes through outline, which flattens the block tree to a short
 * string, so a case reads as input slides against expected text. Node ids, page assignments,
 * layout, styling and images don't show fully in that string and are compared directly. The
 * convert helper suits decks that must convert without warnings; tests that need a page filter, a
 * slide size or pictures fill a PptxDocument and call the conversion themselves.
 */
#include "pptx/src/convert.h"
#include "pptx/tests/pptx_records.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zarn::pptx {
namespace convert_test {

using testing::bulleted;
using testing::cell;
using testing::numbered;
using testing::paragraph;
using testing::placeholder;
using testing::slide;
using testing::table_shape;
using testing::text_shape;

// Recurses into a link's content, so a link reads as its text in square brackets followed by its
// target in round ones. Inline kinds other than text and link add nothing to the string.
std::string inline_text(const std::vector<core::Inline>& inlines) {
    std::string out;
    for (const core::Inline& node : inlines) {
        if (const auto* text = std::get_if<core::TextInline>(&node.value))
            out += text->text;
        else if (const auto* link = std::get_if<core::LinkInline>(&node.value))
            out += "[" + inline_text(link->content) + "](" + link->url + ")";
    }
    return out;
}

// The blocks as a short text: H1(..) P(..) UL[..|..] OL[..] T[cells] BR
// NOTES{..} IMG0(alt).
std::string outline(const std::vector<core::Block>& blocks) {
    std::string out;
    for (const core::Block& block : blocks) {
        // The space goes between blocks of one level. A nested call starts with its own empty
        // string, which is why two table cells side by side read T[P(x)P()] without a space.
        if (!out.empty())
            out += ' ';
        if (const auto* heading = std::get_if<core::HeadingBlock>(&block.value)) {
            out += "H" + std::to_string(heading->level) + "(" + inline_text(heading->content) + ")";
        } else if (const auto* paragraph = std::get_if<core::ParagraphBlock>(&block.value)) {
            out += "P(" + inline_text(paragraph->content) + ")";
        } else if (const auto* list = std::get_if<core::ListBlock>(&block.value)) {
            out += list->kind == core::ListKind::Ordered ? "OL[" : "UL[";
            // The bar stands between items, not before the first. Each item goes through outline
            // again, so a paragraph in a list shows as P(..) inside the brackets.
            for (std::size_t i = 0; i < list->items.size(); ++i)
                out += (i ? "|" : "") + outline(list->items[i].content);
            out += "]";
        } else if (const auto* table = std::get_if<core::TableBlock>(&block.value)) {
            out += "T[";
            for (const core::TableRow& row : table->table.rows)
                for (const core::TableCell& cell : row.cells)
                    out += outline(cell.content);
            out += "]";
        } else if (std::holds_alternative<core::PageBreakBlock>(block.value)) {
            out += "BR";
        } else if (const auto* section = std::get_if<core::SectionBlock>(&block.value)) {
            // A section without the notes role gets a different word, so a lost or wrong role
            // fails the comparison instead of passing as notes.
            out += (section->role && section->role->kind == core::SectionRoleKind::Notes ? "NOTES{" : "SECTION{") +
                   outline(section->children) + "}";
        } else if (const auto* image = std::get_if<core::ImageBlock>(&block.value)) {
            // The number is the picture's index in the document's image list, counted over the
            // whole deck and not per slide. A picture without alt text gives empty brackets.
            out += "IMG" + std::to_string(image->image_ref.index) + "(" + image->alt_text.value_or("") + ")";
        } else {
            // A block kind not handled above leaves a mark, so an unexpected block breaks the
            // comparison rather than vanishing from it.
            out += "?";
        }
    }
    return out;
}

// Converts the slides as a whole deck. Any warning fails the calling test, so decks meant to warn
// can't go through here.
core::Document convert(std::vector<PptxSlide> slides, std::uint64_t max_pages = 100'000) {
    PptxDocument document;
    // The count must be taken before the next line moves the slides away. It is the size of the
    // full deck, whatever max_pages later cuts.
    document.metadata.page_count = slides.size();
    document.slides = std::move(slides);
    core::DiagnosticsCollector sink;
    auto converted = pptx_to_document(std::move(document), sink, max_pages);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and this function
    // has to return one. After a failure the caller gets an empty document.
    EXPECT_TRUE(converted.ok());
    EXPECT_TRUE(sink.take_warnings().empty());
    return converted.ok() ? std::move(converted).value() : core::new_document();
}

TEST(PptxToDocument, HeadingsParagraphsListsTablesAndNotes) {
    struct Case {
        const char* name;
        std::vector<PptxSlide> slides;
        std::string expected;
    };
    // Some rules are easy to miss here. The type "Title" with a capital is not taken as a title,
    // so its text is a plain paragraph. The table is the first shape of its slide yet comes after
    // the text. In the page break case the leading empty slide gives no break, since nothing
    // precedes it; the second gives P(a), and the third and fourth each open with a break, hence
    // P(a) BR BR P(b).
    const Case cases[] = {
        {"title and bulleted body",
         {slide({placeholder("title", {paragraph({"Plan"})}),
                 placeholder("body", {bulleted("a"), bulleted("b"), bulleted("c")})})},
         "H1(Plan) UL[P(a)|P(b)|P(c)]"},
        {"centred title and subtitle",
         {slide({placeholder("ctrTitle", {paragraph({"T"})}),
                 placeholder("subTitle", {paragraph({"x"}), paragraph({""}), paragraph({"y"})})})},
         "H1(T) H2(x) H2(y)"},
        {"other placeholders and bullets are plain paragraphs",
         {slide({placeholder("Title", {paragraph({"a"})}), placeholder("body", {paragraph({"b"}, PptxBulletNone{})})})},
         "P(a) P(b)"},
        {"a paragraph without bullet splits the list",
         {slide({text_shape({bulleted("a"), bulleted("b"), paragraph({"c"}), bulleted("d"), bulleted("e")})})},
         "UL[P(a)|P(b)] P(c) UL[P(d)|P(e)]"},
        {"numbering after bullets opens an ordered list",
         {slide({text_shape({bulleted("a"), numbered("b"), numbered("c")})})}, "UL[P(a)] OL[P(b)|P(c)]"},
        {"empty paragraphs do not split a list",
         {slide({text_shape({bulleted("a"), paragraph({""}), bulleted("b")})})}, "UL[P(a)|P(b)]"},
        {"shapes never share a list", {slide({text_shape({bulleted("a")}), text_shape({bulleted("b")})})},
         "UL[P(a)] UL[P(b)]"},
        {"bullets inside a title stay list items",
         {slide({placeholder("title", {bulleted("a"), paragraph({"b"})})})}, "UL[P(a)] H1(b)"},
        {"tables follow the slide's text",
         {slide({table_shape({{cell({"x"}), cell({})}}), text_shape({paragraph({"below"})})})},
         "P(below) T[P(x)P()]"},
        {"notes as one paragraph in a notes section",
         {slide({text_shape({paragraph({"a"})})}, {paragraph({"one"}), paragraph({""}), paragraph({"two"})})},
         "P(a) NOTES{P(one\ntwo)}"},
        {"page breaks only after content, empty slides included",
         {slide({}), slide({text_shape({paragraph({"a"})})}), slide({}), slide({text_shape({paragraph({"b"})})})},
         "P(a) BR BR P(b)"},
        {"runs of a paragraph become one block", {slide({text_shape({paragraph({"Hel", "", "lo"})})})}, "P(Hello)"},
    };
    for (const Case& c : cases) {
        // The slides are copied into the call, so c.slides still holds the input when its size is
        // checked below.
        const core::Document document = convert(c.slides);
        EXPECT_EQ(outline(document.content), c.expected) << c.name;
        EXPECT_EQ(document.metadata.page_count, c.slides.size()) << c.name;
        // Unstyled slides give the layer nothing but their pages.
        ASSERT_TRUE(document.presentation) << c.name;
        // Takes over the pages and assignments of the result and leaves every other field at its
        // default. Equality then shows that unstyled slides added nothing else, even in fields
        // this test does not name.
        core::Presentation pages_only;
        pages_only.pages = document.presentation->pages;
        pages_only.page_assignments = document.presentation->page_assignments;
        EXPECT_EQ(*document.presentation, pages_only) << c.name;
        // Empty slides count as pages too, though they give no blocks of their own beyond a
        // possible break.
        EXPECT_EQ(document.presentation->pages.size(), c.slides.size()) << c.name;
        EXPECT_FALSE(document.relationships) << c.name;
    }
}

// The page of each top-level block, in order, as one digit each.
std::string block_pages(const core::Document& document) {
    // The digits line up with the blocks only while page indexes stay below 10. A block without an
    // assignment adds a dash, so it shows up without shifting the ones after it.
    std::string pages;
    for (const core::Block& block : document.content) {
        const std::uint64_t* page =
            document.presentation ? document.presentation->page_assignments.get(core::block_id(block)) : nullptr;
        pages += page ? std::to_string(*page) : "-";
    }
    return pages;
}

// Selections hold slide indexes counted from 0. Pages keep their index in the full deck, so
// choosing the first and last slide gives pages 0 and 2, not 0 and 1.
TEST(PptxToDocument, SelectedSlidesArePages) {
    using Selection = std::optional<std::vector<std::uint64_t>>;
    struct Case {
        const char* name;
        Selection selection;
        std::uint64_t max_pages;
        std::string outline;
        std::string pages;  // of each block
        std::vector<std::uint64_t> defs;
    };
    // A page break belongs to the page it opens: for the whole deck, title and text are 0, then
    // break, title and notes are 1, then break and text are 2, giving 0011122. The limit bounds
    // the index in the deck and not the number of chosen slides, so with a limit of 2 the
    // selection of 0 and 2 keeps slide 0 alone.
    const Case cases[] = {
        {"every slide", std::nullopt, 100, "H1(One) P(a) BR H1(Two) NOTES{P(said)} BR P(c)", "0011122",
         {0, 1, 2}},
        {"the second alone, notes and all", Selection{{1}}, 100, "H1(Two) NOTES{P(said)}", "11", {1}},
        {"first and last", Selection{{0, 2}}, 100, "H1(One) P(a) BR P(c)", "0022", {0, 2}},
        {"past the last", Selection{{5}}, 100, "", "", {}},
        {"max pages cuts the selection", Selection{{0, 2}}, 2, "H1(One) P(a)", "00", {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PptxDocument deck;
        // The deck is built anew for each case because the conversion takes it by move.
        deck.slides = {slide({placeholder("title", {paragraph({"One"})}), text_shape({paragraph({"a"})})}),
                       slide({placeholder("title", {paragraph({"Two"})})}, {paragraph({"said"})}),
                       slide({text_shape({paragraph({"c"})})})};
        deck.metadata.page_count = 3;
        deck.slide_size = PptxSlideSize{720, 540};
        core::DiagnosticsCollector sink;
        auto converted = pptx_to_document(std::move(deck), sink, c.max_pages, core::PageFilter::of(c.selection));
        ASSERT_TRUE(converted.ok()) << converted.error().text();
        const core::Document& document = converted.value();
        EXPECT_EQ(outline(document.content), c.outline);
        EXPECT_EQ(block_pages(document), c.pages);
        std::vector<core::PageDef> expected;
        for (std::uint64_t index : c.defs)
            expected.push_back(core::PageDef{index, 720, 540, 0, 0, 0});
        // Stands in when the document has no presentation layer, so a selection past the last
        // slide may give either no layer or one without pages.
        const std::vector<core::PageDef> none;
        EXPECT_EQ(document.presentation ? document.presentation->pages : none, expected);
        // The page count stays that of the deck, even when the selection matches no slide.
        EXPECT_EQ(document.metadata.page_count, 3u);
    }
}

TEST(PptxToDocument, SlidesWithoutASizeAreZeroByZero) {
    const core::Document document = convert({slide({text_shape({paragraph({"a"})})})});
    ASSERT_TRUE(document.presentation);
    // The deck's single slide has index 0, so a default PageDef matches in its index as well as in
    // its size.
    EXPECT_EQ(document.presentation->pages, std::vector<core::PageDef>{core::PageDef{}});
}

TEST(PptxToDocument, MaxPagesCutsSlidesButNotThePageCount) {
    std::vector<PptxSlide> slides;
    for (const char* text : {"1", "2", "3", "4", "5"})
        slides.push_back(slide({text_shape({paragraph({text})})}));
    // Passes a copy, since the same five slides are converted again below with another limit.
    const core::Document document = convert(slides, 2);
    EXPECT_EQ(outline(document.content), "P(1) BR P(2)");
    EXPECT_EQ(document.metadata.page_count, 5u);
    // A limit of 0 converts no slide; it does not mean unlimited.
    EXPECT_EQ(outline(convert(slides, 0).content), "");
}

// Pins the exact numbering, so a change in the order in which the conversion creates nodes shows
// up here even when the outline stays the same.
TEST(PptxToDocument, IdentifiersInConversionOrder) {
    // Inlines before their item or block; a list's own id after its items;
    // then table, notes and the next slide's page break.
    const core::Document document =
        convert({slide({text_shape({bulleted("a"), paragraph({"b"})}), table_shape({{cell({"c"})}})},
                       {paragraph({"n"})}),
                 slide({text_shape({paragraph({"d"})})})});
    // Fatal on a mismatch, because the lookups below index blocks and name their kinds outright
    // and rely on this exact shape.
    ASSERT_EQ(outline(document.content), "UL[P(a)] P(b) T[P(c)] NOTES{P(n)} BR P(d)");
    const auto& list = std::get<core::ListBlock>(document.content[0].value);
    const auto& item_paragraph = std::get<core::ParagraphBlock>(list.items[0].content[0].value);
    const auto& paragraph_b = std::get<core::ParagraphBlock>(document.content[1].value);
    const auto& table = std::get<core::TableBlock>(document.content[2].value);
    const auto& notes = std::get<core::SectionBlock>(document.content[3].value);
    const auto& notes_paragraph = std::get<core::ParagraphBlock>(notes.children[0].value);
    const auto& page_break = std::get<core::PageBreakBlock>(document.content[4].value);
    const auto& paragraph_d = std::get<core::ParagraphBlock>(document.content[5].value);

    struct Case {
        const char* name;
        core::NodeId id;
        core::NodeId expected;
    };
    // The list gets 4, after run b with 3: it stays open until the next paragraph proves to be no
    // item, and that paragraph's run is numbered by then. Ids 7 to 10 and 12 go to nodes not
    // checked here.
    const Case cases[] = {
        {"run a", core::inline_id(item_paragraph.content[0]), 0},
        {"item", list.items[0].id, 1},
        {"item paragraph", item_paragraph.id, 2},
        {"run b", core::inline_id(paragraph_b.content[0]), 3},
        {"list", list.id, 4},
        {"paragraph b", paragraph_b.id, 5},
        {"table", table.id, 6},
        {"notes paragraph", notes_paragraph.id, 11},
        {"notes section", notes.id, 13},
        {"page break", page_break.id, 14},
        {"run d", core::inline_id(paragraph_d.content[0]), 15},
        {"paragraph d", paragraph_d.id, 16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.id, c.expected) << c.name;
    // One past the highest id given out, which is paragraph d with 16.
    EXPECT_EQ(document.next_node_id.load(), 17u);
}

TEST(PptxToDocument, AlignmentByParagraphId) {
    PptxParagraph centred = paragraph({"c"});
    centred.alignment = "ctr";
    // The alignment of a list item is expected on the paragraph inside the item, id 4, and not on
    // the item itself, id 3.
    PptxParagraph right_item = bulleted("r");
    right_item.alignment = "r";
    PptxParagraph unknown = paragraph({"u"});
    // The text body parser keeps just l, r, ctr and just, so this value is set by hand to show
    // that the conversion gives an unknown one no layout entry.
    unknown.alignment = "dist";
    const core::Document document = convert({slide({text_shape({centred, right_item, unknown})})});
    ASSERT_EQ(outline(document.content), "P(c) UL[P(r)] P(u)");
    ASSERT_TRUE(document.presentation);
    const auto& layouts = document.presentation->block_layout;
    struct Case {
        core::NodeId id;
        std::optional<core::Alignment> expected;
    };
    // c: run 0, block 1; r: run 2, item 3, paragraph 4; u: run 5, list 6, block 7.
    const Case cases[] = {
        {1, core::Alignment::Center}, {3, std::nullopt}, {4, core::Alignment::Right}, {7, std::nullopt}};
    for (const Case& c : cases) {
        // An entry holds the alignment and nothing else.
        std::optional<core::BlockLayout> expected;
        if (c.expected) {
            expected.emplace();
            expected->alignment = c.expected;
        }
        const core::BlockLayout* layout = layouts.get(c.id);
        // Turns the pointer into an optional so that a missing entry equals an empty expectation,
        // while a present one is compared by value.
        EXPECT_EQ(layout ? std::optional<core::BlockLayout>(*layout) : std::nullopt, expected) << c.id;
    }
    EXPECT_TRUE(document.presentation->text_styling.empty());
}

// Run formatting is split in two: bold, italic, underline and strike go into the inline's own
// style, while typeface, size and colour go into a styling entry found by the inline's id.
TEST(PptxToDocument, StyledRunsAndLinksRegisteredOnce) {
    PptxParagraph styled = paragraph({"bold", "link", "again", "plain"});
    styled.runs[0].bold = true;
    styled.runs[0].italic = true;
    styled.runs[0].underline = true;
    styled.runs[0].strike = true;
    styled.runs[0].typeface = "Sans";
    styled.runs[0].font_size = 20.0;
    styled.runs[0].color = core::Color{1, 2, 3};
    styled.runs[1].hyperlink = "https://example.com/";
    styled.runs[2].hyperlink = "https://example.com/";
    // Being a field leaves no trace in the result: the run becomes text with a default style and
    // gets no styling entry.
    styled.runs[3].is_field = true;
    const core::Document document = convert({slide({text_shape({styled})})});
    EXPECT_EQ(outline(document.content), "P(bold[link](https://example.com/)[again](https://example.com/)plain)");

    const auto& inlines = std::get<core::ParagraphBlock>(document.content[0].value).content;
    const auto& bold = std::get<core::TextInline>(inlines[0].value);
    EXPECT_EQ(bold.style, (core::TextStyle{true, true, true, true, false, false}));
    EXPECT_EQ(std::get<core::TextInline>(inlines[3].value).style, core::TextStyle{});

    ASSERT_TRUE(document.presentation);
    const core::TextStyling* styling = document.presentation->text_styling.get(bold.id);
    ASSERT_TRUE(styling);
    EXPECT_EQ(styling->font_name, "Sans");
    EXPECT_EQ(styling->font_size, 20.0);
    EXPECT_EQ(styling->color, (core::Color{1, 2, 3}));
    // One entry for four runs: links and plain text without a font, size or colour get none.
    EXPECT_EQ(document.presentation->text_styling.size(), 1u);

    ASSERT_TRUE(document.relationships);
    // Two runs share this target, yet it is listed once.
    EXPECT_EQ(document.relationships->hyperlinks, std::vector<std::string>{"https://example.com/"});
}

}  // namespace convert_test
}  // namespace zarn::pptx

namespace zarn::pptx {
namespace convert_test {

PptxShape picture_shape(std::string embed_id, std::optional<std::string> description = std::nullopt) {
    PptxShape shape;
    shape.content = PptxPicture{std::move(embed_id), std::move(description)};
    return shape;
}

TEST(PptxToDocument, PicturesAreImageBlocksInShapeOrder) {
    // The last value of each PptxImage is the position of its shape in the slide: the title is
    // shape 0, so the pictures sit at 1, 2 and 4. Shape 2 has no image with its position and so
    // gives no block.
    PptxSlide first = slide({placeholder("title", {paragraph({"Harbour"})}), picture_shape("rId2", "Quay"),
                             picture_shape("rId3"), text_shape({paragraph({"after"})}), picture_shape("rId4")});
    // The picture of rId3 could not be read: it has no image and no block.
    first.images = {PptxImage{{0x89, 'P', 'N', 'G'}, "Quay", 1}, PptxImage{{'G', 'I', 'F'}, std::nullopt, 4}};
    PptxSlide second = slide({picture_shape("rId2")});
    second.images = {PptxImage{{1, 2, 3}, std::nullopt, 0}};
    PptxDocument document;
    document.slides = {first, second};
    document.other_pictures = {{9, 9}};  // a master's picture, listed last
    core::DiagnosticsCollector sink;
    auto converted = pptx_to_document(std::move(document), sink, 100);
    ASSERT_TRUE(converted.ok());
    const core::Document& out = converted.value();
    // Image numbers run on across slides, so the second slide's picture is 2. The entry from
    // other_pictures takes 3 and has no block, which makes four images for three IMG marks.
    EXPECT_EQ(outline(out.content), "H1(Harbour) IMG0(Quay) P(after) IMG1() BR IMG2()");
    ASSERT_EQ(out.images.size(), 4u);
    EXPECT_EQ(out.images[3].data, (std::vector<std::uint8_t>{9, 9}));
    EXPECT_EQ(out.images[0].data, (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'}));
    EXPECT_EQ(out.images[2].data, (std::vector<std::uint8_t>{1, 2, 3}));
}

}  // namespace convert_test
}  // namespace zarn::pptx
