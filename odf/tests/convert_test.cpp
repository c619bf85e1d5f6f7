#include "odf/src/convert.h"

#include "core/src/document/sheet_table.h"
#include "core/src/diagnostics.h"
#include "odf/src/page.h"
#include "odf/tests/ods_sheets.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace zarn::odf {
namespace convert_test {

OdtRun run(std::string text, std::optional<std::string> link = std::nullopt, std::optional<bool> bold = std::nullopt) {
    OdtRun out;
    out.text = std::move(text);
    out.link = std::move(link);
    out.bold = bold;
    return out;
}

OdtParagraph paragraph(std::vector<OdtRun> runs, std::uint8_t level = 0) {
    OdtParagraph out;
    out.runs = std::move(runs);
    out.outline_level = level;
    return out;
}

OdfDocument with_body(OdfBody body) {
    OdfDocument document;
    document.body = std::move(body);
    return document;
}

core::Document convert(const OdfDocument& document, std::uint64_t max_pages = 100'000) {
    core::NullDiagnostics sink;
    auto converted = odf_to_document(document, sink, max_pages);
    // Sheet tables are compact; the checks read ordinary rows.
    if (converted.ok())
        core::expand_sheet_tables(converted.value().content);
    EXPECT_TRUE(converted.ok()) << converted.error().text();
    return std::move(converted).value();
}

// A letter per block kind, so a test states the block sequence in one string.
std::string block_kinds(const std::vector<core::Block>& blocks) {
    std::string out;
    for (const core::Block& block : blocks) {
        std::visit(
            [&](const auto& value) {
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, core::HeadingBlock>)
                    out += 'H' + std::to_string(value.level);
                else if constexpr (std::is_same_v<T, core::ParagraphBlock>)
                    out += 'P';
                else if constexpr (std::is_same_v<T, core::TableBlock>)
                    out += 'T';
                else if constexpr (std::is_same_v<T, core::ListBlock>)
                    out += 'L';
                else if constexpr (std::is_same_v<T, core::PageBreakBlock>)
                    out += '|';
                else if constexpr (std::is_same_v<T, core::SectionBlock>)
                    out += 'S';
                else
                    out += '?';
            },
            block.value);
    }
    return out;
}

// Runs that share a link become one link inline, its id after its
// children's; the URL is registered once however often it recurs. A run's
// own bold stands; the others fall back to the (absent) paragraph style.
TEST(OdfConvert, ParagraphLinksAndIds) {
    OdtBody body;
    body.blocks.push_back(paragraph({run("see "), run("here", "http://a"), run(" now", "http://a", true), run(""),
                                     run(" and "), run("again", "http://a")}));
    const core::Document out = convert(with_body(std::move(body)));
    ASSERT_EQ(block_kinds(out.content), "P");
    const auto& block = std::get<core::ParagraphBlock>(out.content[0].value);
    EXPECT_EQ(block.id, 7u);
    ASSERT_EQ(block.content.size(), 4u);
    const auto& first = std::get<core::TextInline>(block.content[0].value);
    EXPECT_EQ(first.id, 0u);
    const auto& link = std::get<core::LinkInline>(block.content[1].value);
    EXPECT_EQ(link.id, 3u);
    EXPECT_EQ(link.url, "http://a");
    ASSERT_EQ(link.content.size(), 2u);
    EXPECT_EQ(std::get<core::TextInline>(link.content[0].value).id, 1u);
    EXPECT_FALSE(std::get<core::TextInline>(link.content[0].value).style.bold);
    EXPECT_TRUE(std::get<core::TextInline>(link.content[1].value).style.bold);
    EXPECT_EQ(std::get<core::LinkInline>(block.content[3].value).id, 6u);
    ASSERT_TRUE(out.relationships);
    EXPECT_EQ(out.relationships->hyperlinks, (std::vector<std::string>{"http://a"}));
    EXPECT_FALSE(out.presentation);
    EXPECT_EQ(out.metadata.page_count, 1u);
}

// Headings keep their level; lists take their id first and drop items and
// lists without text (ids stay used); notes become sections after the body,
// their paragraphs never headings.
TEST(OdfConvert, TextBlocksAndNotes) {
    OdtBody body;
    body.blocks.push_back(paragraph({run("Title")}, 3));
    body.blocks.push_back(paragraph({}));
    body.blocks.push_back(OdtList{{{paragraph({})}, {}}});
    body.blocks.push_back(OdtList{{{paragraph({run("one")}, 2)}, {}, {paragraph({run("two")})}}});
    body.blocks.push_back(OdtTable{{{OdfCell{"a", 1, 1}, OdfCell{"b", 1, 1}}}});
    body.notes.footnotes.push_back(paragraph({run("foot")}, 1));
    const core::Document out = convert(with_body(std::move(body)));
    ASSERT_EQ(block_kinds(out.content), "H3LTS");

    const auto& list = std::get<core::ListBlock>(out.content[1].value);
    // Title (0, 1), empty list (2, 3, 4), list 5, item 6, "one" (7, 8), item 9, item 10, "two" (11, 12).
    EXPECT_EQ(list.id, 5u);
    ASSERT_EQ(list.items.size(), 2u);
    EXPECT_EQ(list.items[0].id, 6u);
    EXPECT_EQ(list.items[1].id, 10u);
    EXPECT_EQ(block_kinds(list.items[0].content), "P");
    EXPECT_EQ(list.kind, core::ListKind::Unordered);
    EXPECT_EQ(list.start, 1u);

    const auto& section = std::get<core::SectionBlock>(out.content[3].value);
    ASSERT_TRUE(section.role);
    EXPECT_EQ(section.role->kind, core::SectionRoleKind::Footnotes);
    EXPECT_EQ(block_kinds(section.children), "P");
}

// A list's levels take the kind, numbering and start of its list style's
// levels; a list continuing the numbering of its style's last list starts
// after it; headers and footers are sections around the body; bold a
// heading takes from its style is no emphasis.
TEST(OdfConvert, NestedListsHeadingsAndPageSections) {
    OdtBody body;
    OdfListStyle numbered;
    numbered.levels[0] = core::ListLevelFormat{core::ListKind::Ordered, core::ListNumbering::Decimal, 1};
    numbered.levels[1] = core::ListLevelFormat{core::ListKind::Ordered, core::ListNumbering::LowerLetter, 1};
    body.list_styles.emplace("L1", numbered);
    body.header.push_back(paragraph({run("Head")}));
    body.footer.push_back(paragraph({run("Foot")}));
    OdtParagraph title = paragraph({run("Title")}, 1);
    title.style_name = "BoldHeading";
    body.blocks.push_back(title);
    OdtParagraph partly = paragraph({run("Plan "), run("B", std::nullopt, true)}, 2);
    partly.style_name = "BoldHeading";
    body.blocks.push_back(partly);
    OdtList first;
    first.style_name = "L1";
    first.items = {{paragraph({run("one")})}, {paragraph({run("a")})}, {paragraph({run("b")})},
                   {paragraph({run("two")})}};
    first.levels = {0, 1, 1, 0};
    first.xml_id = "first";
    body.blocks.push_back(first);
    OdtList continued;
    continued.style_name = "L1";
    continued.continue_numbering = true;
    continued.items = {{paragraph({run("three")})}};
    body.blocks.push_back(continued);
    OdtList unstyled;
    unstyled.items = {{paragraph({run("dot")})}};
    unstyled.xml_id = "dots";
    body.blocks.push_back(unstyled);
    // Named by its id, the first list numbers on after its items, whatever
    // came between.
    OdtList resumed;
    resumed.style_name = "L1";
    resumed.continue_list = "first";
    resumed.items = {{paragraph({run("again")})}};
    body.blocks.push_back(resumed);
    // An id no list has gives the style's own start.
    OdtList by_unknown_id = resumed;
    by_unknown_id.continue_list = "missing";
    body.blocks.push_back(by_unknown_id);

    OdfDocument document = with_body(std::move(body));
    OdfStyle bold_heading;
    bold_heading.bold = true;
    document.styles.emplace("BoldHeading", bold_heading);
    const core::Document out = convert(document);
    ASSERT_EQ(block_kinds(out.content), "SH1H2LLLLLS");

    const auto& header = std::get<core::SectionBlock>(out.content[0].value);
    ASSERT_TRUE(header.role);
    EXPECT_EQ(header.role->kind, core::SectionRoleKind::Header);
    const auto& footer = std::get<core::SectionBlock>(out.content.back().value);
    ASSERT_TRUE(footer.role);
    EXPECT_EQ(footer.role->kind, core::SectionRoleKind::Footer);

    const auto& heading = std::get<core::HeadingBlock>(out.content[1].value);
    EXPECT_FALSE(std::get<core::TextInline>(heading.content[0].value).style.bold);
    const auto& plan = std::get<core::HeadingBlock>(out.content[2].value);
    EXPECT_FALSE(std::get<core::TextInline>(plan.content[0].value).style.bold);
    EXPECT_TRUE(std::get<core::TextInline>(plan.content[1].value).style.bold);

    const auto& list = std::get<core::ListBlock>(out.content[3].value);
    EXPECT_EQ(list.kind, core::ListKind::Ordered);
    EXPECT_EQ(list.numbering, core::ListNumbering::Decimal);
    ASSERT_EQ(list.items.size(), 2u);
    ASSERT_EQ(block_kinds(list.items[0].content), "PL");
    const auto& nested = std::get<core::ListBlock>(list.items[0].content[1].value);
    EXPECT_EQ(nested.numbering, core::ListNumbering::LowerLetter);
    EXPECT_EQ(nested.items.size(), 2u);
    EXPECT_EQ(std::get<core::ListBlock>(out.content[4].value).start, 3u);
    EXPECT_EQ(std::get<core::ListBlock>(out.content[5].value).kind, core::ListKind::Unordered);
    EXPECT_EQ(std::get<core::ListBlock>(out.content[6].value).start, 3u);
    EXPECT_EQ(std::get<core::ListBlock>(out.content[7].value).start, 1u);
}

std::string one_text(const core::Block& block) {
    const auto* paragraph = std::get_if<core::ParagraphBlock>(&block.value);
    if (!paragraph || paragraph->content.size() != 1)
        return "<not one text>";
    const auto* text = std::get_if<core::TextInline>(&paragraph->content[0].value);
    return text ? text->text : "<not text>";
}

// The comments of paragraphs, list items, cells and notes come once each,
// after the notes, in the comments section and in the interactions, each
// anchored to the node of what it annotates; a paragraph that gives no
// block leaves its comment anchored to the comment's own line.
TEST(OdfConvert, TextCommentsAreAnchoredAndListedAfterTheNotes) {
    auto with_comment = [](OdtParagraph paragraph, std::string text) {
        paragraph.comments.push_back(OdfComment{"Ann", "2024-01-02", std::move(text)});
        return paragraph;
    };
    OdtBody body;
    body.blocks.push_back(with_comment(paragraph({run("Body")}), "on body"));                     // 0 inline, 1 block
    body.blocks.push_back(with_comment(paragraph({}), "on empty"));                              // no ids
    body.blocks.push_back(OdtList{{{with_comment(paragraph({run("item")}), "on item")}}});       // 2 list, 3 item, 4, 5
    OdfCell commented{"cell", 1, 1};
    commented.comments.push_back(OdfComment{std::nullopt, std::nullopt, "on cell"});
    body.blocks.push_back(OdtTable{{{OdfCell{"a", 1, 1}, commented}}});  // 6 table, 7 row, 8 a, 9, 10, 11 cell
    body.notes.footnotes.push_back(with_comment(paragraph({run("foot")}), "on note"));
    const core::Document out = convert(with_body(std::move(body)));
    ASSERT_EQ(block_kinds(out.content), "PLTSS");

    const auto& table = std::get<core::TableBlock>(out.content[2].value).table;
    const auto& notes = std::get<core::SectionBlock>(out.content[3].value);
    const auto& section = std::get<core::SectionBlock>(out.content[4].value);
    EXPECT_EQ(section.role, core::SectionRole::named("comments"));
    std::vector<std::string> lines;
    for (const core::Block& child : section.children)
        lines.push_back(one_text(child));
    EXPECT_EQ(lines, (std::vector<std::string>{"Ann: on body", "Ann: on empty", "Ann: on item", "on cell",
                                               "Ann: on note"}));

    ASSERT_TRUE(out.interactions);
    const auto& comments = out.interactions->comments;
    ASSERT_EQ(comments.size(), 5u);
    const auto& list = std::get<core::ListBlock>(out.content[1].value);
    const core::NodeId anchors[] = {core::block_id(out.content[0]), core::block_id(section.children[1]),
                                    core::block_id(list.items[0].content[0]), table.rows[0].cells[1].id,
                                    core::block_id(notes.children[0])};
    for (std::size_t i = 0; i < comments.size(); ++i) {
        SCOPED_TRACE(comments[i].text);
        EXPECT_EQ(comments[i].anchor, anchors[i]);
    }
    EXPECT_EQ(comments[0].author, "Ann");
    EXPECT_EQ(comments[0].date, "2024-01-02");
    EXPECT_EQ(comments[3].author, std::nullopt);
}

// Each sheet's comments follow its table: a stored cell's anchored to its
// table cell (the gap before it filled by an empty cell, so not its column
// index), then those of cells without a node.
TEST(OdfConvert, SheetCommentsFollowTheirTable) {
    testing::SheetCell commented{"x", 2, 1};
    commented.comments.push_back(OdfComment{"Ann", std::nullopt, "on x"});
    OdsSheet first;
    testing::add_row(first, {testing::SheetCell{"a", 0, 1}}, 2);
    testing::add_row(first, {commented}, 1);
    first.comments.push_back(OdfComment{"Bob", std::nullopt, "on an empty cell"});
    OdsSheet second;
    second.comments.push_back(OdfComment{std::nullopt, std::nullopt, "no table"});
    const core::Document out = convert(with_body(std::vector<OdsSheet>{first, second}));
    ASSERT_EQ(block_kinds(out.content), "TS|S");

    const auto& table = std::get<core::TableBlock>(out.content[0].value).table;
    ASSERT_EQ(table.rows.size(), 3u);
    ASSERT_EQ(table.rows[2].cells.size(), 3u);
    const auto& first_section = std::get<core::SectionBlock>(out.content[1].value);
    const auto& second_section = std::get<core::SectionBlock>(out.content[3].value);
    ASSERT_EQ(first_section.children.size(), 2u);
    EXPECT_EQ(one_text(first_section.children[0]), "Ann: on x");
    EXPECT_EQ(one_text(first_section.children[1]), "Bob: on an empty cell");
    ASSERT_EQ(second_section.children.size(), 1u);

    ASSERT_TRUE(out.interactions);
    const auto& comments = out.interactions->comments;
    ASSERT_EQ(comments.size(), 3u);
    EXPECT_EQ(comments[0].anchor, table.rows[2].cells[2].id);
    EXPECT_EQ(comments[1].anchor, core::block_id(first_section.children[1]));
    EXPECT_EQ(comments[2].anchor, core::block_id(second_section.children[0]));
}

// Sheets: a table per sheet with rows, page breaks between, none before the
// first; max_pages stops the sheets but not the page count.
TEST(OdfConvert, SheetsAndSlidesByMaxPages) {
    const OdsSheet row = testing::one_row_sheet({testing::SheetCell{"x", 1, 1}});
    const OdfDocument sheets = with_body(std::vector<OdsSheet>{row, OdsSheet{}, row});
    struct Case {
        const char* name;
        const OdfDocument& document;
        std::uint64_t max_pages;
        std::string kinds;
    };
    const OdfDocument slides = with_body(std::vector<OdpSlide>{
        OdpSlide{{{"Title", 1}, {"Sub", 2}, {"", 0}, {"body", 0}}, std::nullopt}, OdpSlide{{}, "notes"}});
    const Case cases[] = {
        {"three sheets", sheets, 100, "T||T"},
        {"two of three sheets", sheets, 2, "T|"},
        {"slides", slides, 100, "H1H2P|S"},
        {"first slide", slides, 1, "H1H2P"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const core::Document out = convert(c.document, c.max_pages);
        EXPECT_EQ(block_kinds(out.content), c.kinds);
        EXPECT_EQ(out.metadata.page_count, odf_page_count(c.document));
    }

    // The grid gap before column B is an empty cell of the table.
    const core::Document out = convert(sheets);
    const auto& table = std::get<core::TableBlock>(out.content[0].value).table;
    ASSERT_EQ(table.rows.size(), 1u);
    EXPECT_EQ(table.rows[0].cells.size(), 2u);
    EXPECT_EQ(table.num_columns, 2u);
}

// The page of each top-level block, one digit each; '-' for none.
std::string block_pages(const core::Document& document) {
    std::string pages;
    for (const core::Block& block : document.content) {
        const std::uint64_t* page =
            document.presentation ? document.presentation->page_assignments.get(core::block_id(block)) : nullptr;
        pages += page ? std::to_string(*page) : "-";
    }
    return pages;
}

// The page definitions as "index:name" ("index" alone without a name).
std::string page_defs(const core::Document& document) {
    std::string out;
    if (!document.presentation)
        return out;
    for (const core::PageDef& page : document.presentation->pages) {
        if (!out.empty())
            out += ' ';
        out += std::to_string(page.index);
        if (page.name)
            out += ":" + *page.name;
    }
    return out;
}

// Each selected sheet is a page named after it, opened by a heading of its
// name (an unnamed one has none); each selected slide a page without name.
TEST(OdfConvert, SelectedSheetsAndSlidesArePages) {
    using Selection = std::optional<std::vector<std::uint64_t>>;
    const testing::SheetCell x{"x", 0, 1};
    const OdfDocument sheets =
        with_body(std::vector<OdsSheet>{testing::one_row_sheet({x}, 1, "Costs"), OdsSheet{{}, "Empty"},
                                        testing::one_row_sheet({x}, 1, "")});
    const OdfDocument slides =
        with_body(std::vector<OdpSlide>{OdpSlide{{{"One", 1}}, std::nullopt}, OdpSlide{{{"two", 0}}, "said"}});
    struct Case {
        const char* name;
        const OdfDocument& document;
        Selection selection;
        std::uint64_t max_pages;
        std::string kinds;
        std::string pages;
        std::string defs;
    };
    const Case cases[] = {
        {"every sheet", sheets, std::nullopt, 100, "H1T|H1|T", "001122", "0:Costs 1:Empty 2:"},
        {"the second sheet", sheets, Selection{{1}}, 100, "H1", "1", "1:Empty"},
        {"first and last sheets", sheets, Selection{{0, 2}}, 100, "H1T|T", "0022", "0:Costs 2:"},
        {"max pages cuts the selection", sheets, Selection{{1, 2}}, 2, "H1", "1", "1:Empty"},
        {"a sheet past the last", sheets, Selection{{3}}, 100, "", "", ""},
        {"every slide", slides, std::nullopt, 100, "H1|PS", "0111", "0 1"},
        {"the second slide, notes and all", slides, Selection{{1}}, 100, "PS", "11", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::NullDiagnostics sink;
        auto converted = odf_to_document(c.document, sink, c.max_pages, core::PageFilter::of(c.selection));
        // Sheet tables are compact; the checks read ordinary rows.
        if (converted.ok())
            core::expand_sheet_tables(converted.value().content);
        ASSERT_TRUE(converted.ok()) << converted.error().text();
        EXPECT_EQ(block_kinds(converted.value().content), c.kinds);
        EXPECT_EQ(block_pages(converted.value()), c.pages);
        EXPECT_EQ(page_defs(converted.value()), c.defs);
    }
}

TEST(OdfConvert, SlidesCarryTheSlideSize) {
    OdfDocument slides = with_body(std::vector<OdpSlide>{OdpSlide{{{"a", 0}}, std::nullopt}});
    EXPECT_EQ(convert(slides).presentation->pages, std::vector<core::PageDef>{core::PageDef{}});
    slides.slide_size = OdfPageSize{720, 540};
    EXPECT_EQ(convert(slides).presentation->pages, (std::vector<core::PageDef>{core::PageDef{0, 720, 540, 0, 0, 0}}));
}

// A slide's block takes its id before its inline; the notes section before
// its paragraph.
// A sheet whose table cannot fit in the identifiers left fails at once,
// before millions of cells are laid out: ten million rows of two cells need
// thirty million identifiers, and the empty columns before a value count.
TEST(OdfConvert, SheetsPastTheIdentifiersFailBeforeTheirTable) {
    const OdsSheet wide_row = testing::one_row_sheet({testing::SheetCell{"x", 0, 2}}, 10'000'000);
    const OdsSheet far_row = testing::one_row_sheet({testing::SheetCell{"x", 16'000, 1}}, 1'000);
    for (const OdsSheet& sheet : {wide_row, far_row}) {
        core::NullDiagnostics sink;
        auto converted = odf_to_document(with_body(std::vector<OdsSheet>{sheet}), sink, 10);
        // Sheet tables are compact; the checks read ordinary rows.
        if (converted.ok())
            core::expand_sheet_tables(converted.value().content);
        ASSERT_FALSE(converted.ok());
        EXPECT_EQ(converted.error().text(), "allocating ODF node: NodeId allocation limit exceeded");
    }
}

TEST(OdfConvert, SlideIdOrder) {
    const core::Document out = convert(with_body(std::vector<OdpSlide>{OdpSlide{{{"T", 1}}, "N"}}));
    ASSERT_EQ(block_kinds(out.content), "H1S");
    const auto& heading = std::get<core::HeadingBlock>(out.content[0].value);
    EXPECT_EQ(heading.id, 0u);
    EXPECT_EQ(std::get<core::TextInline>(heading.content[0].value).id, 1u);
    const auto& section = std::get<core::SectionBlock>(out.content[1].value);
    EXPECT_EQ(section.id, 2u);
    ASSERT_TRUE(section.role);
    EXPECT_EQ(section.role->kind, core::SectionRoleKind::Notes);
    EXPECT_EQ(core::block_id(section.children[0]), 3u);
}

// Skipped texts reach the options' sink once per conversion, in order.
TEST(OdfConvert, ParseWarnings) {
    OdfDocument document;
    document.parse_warnings = {"skipping text:table-of-content", "skipping text:table-of-content"};
    core::DiagnosticsCollector sink;
    ASSERT_TRUE(odf_to_document(document, sink, 1).ok());
    const auto warnings = sink.take_warnings();
    ASSERT_EQ(warnings.size(), 1u);  // the collector folds the repeat into the first
    EXPECT_EQ(warnings[0].kind.custom_name, "OdfParse");
    EXPECT_EQ(warnings[0].message.rfind("skipping text:table-of-content", 0), 0u);
}

}  // namespace convert_test
}  // namespace zarn::odf

namespace zarn::odf {
namespace convert_test {

// Pictures read at opening: "a.png" and "b.gif" with bytes of their own,
// and "c.png" that nothing places.
void add_pictures(OdfDocument& document) {
    for (const char* href : {"a.png", "b.gif", "c.png"}) {
        core::PageImage image;
        image.data.assign(href, href + 5);
        document.image_of_href.emplace(href, document.images.size());
        document.images.push_back(std::move(image));
    }
}

// Inlines as text: a text inline's text, "<url|...>" a link, "[i]" an
// inline image of asset i.
std::string inline_text(const std::vector<core::Inline>& inlines) {
    std::string out;
    for (const core::Inline& node : inlines) {
        if (const auto* text = std::get_if<core::TextInline>(&node.value))
            out += text->text;
        else if (const auto* link = std::get_if<core::LinkInline>(&node.value))
            out += "<" + link->url + "|" + inline_text(link->content) + ">";
        else if (const auto* image = std::get_if<core::InlineImage>(&node.value))
            out += "[" + std::to_string(image->image_ref.index) + "]";
    }
    return out;
}

std::string asset_bytes(const core::Document& out, std::size_t index) {
    return std::string(out.images[index].data.begin(), out.images[index].data.end());
}

TEST(OdfConvertPictures, TextPicturesAreInlineImagesOfOneAssetEach) {
    OdtBody body;
    OdtParagraph first = paragraph({run("a"), run("l1", "u"), run("l2", "u"), run(""), run("z")});
    first.images = {{"b.gif", 0}, {"a.png", 2}, {"missing.png", 3}, {"b.gif", 4}, {"a.png", 5}};
    OdtParagraph pictures_only;
    pictures_only.images = {{"a.png", 0}};
    body.blocks.push_back(std::move(first));
    body.blocks.push_back(std::move(pictures_only));
    OdfDocument document = with_body(std::move(body));
    add_pictures(document);
    const core::Document out = convert(document);

    ASSERT_EQ(block_kinds(out.content), "PP");
    // A picture between two runs of a link ends the link inline; an href
    // that was not read places nothing.
    EXPECT_EQ(inline_text(std::get<core::ParagraphBlock>(out.content[0].value).content),
              "[0]a<u|l1>[1]<u|l2>[0]z[1]");
    EXPECT_EQ(inline_text(std::get<core::ParagraphBlock>(out.content[1].value).content), "[1]");
    // Placed first: b.gif, a.png; then the one nothing placed.
    ASSERT_EQ(out.images.size(), 3u);
    EXPECT_EQ(asset_bytes(out, 0), "b.gif");
    EXPECT_EQ(asset_bytes(out, 1), "a.png");
    EXPECT_EQ(asset_bytes(out, 2), "c.png");
}

TEST(OdfConvertPictures, SlidePicturesAreImageBlocksAmongTheParagraphs) {
    OdpSlide slide;
    slide.paragraphs = {{"T", 1}, {"body", 0}};
    slide.images = {{"a.png", 0}, {"b.gif", 1}, {"b.gif", 2}};
    OdfDocument document = with_body(std::vector<OdpSlide>{slide, slide});
    add_pictures(document);
    document.package_images = 1;  // "c.png", a master page's
    const core::Document out = convert(document, 1);

    EXPECT_EQ(block_kinds(out.content), "?H1?P?");
    EXPECT_EQ(std::get<core::ImageBlock>(out.content[0].value).image_ref.index, 0u);
    EXPECT_EQ(std::get<core::ImageBlock>(out.content[2].value).image_ref.index, 1u);
    EXPECT_EQ(std::get<core::ImageBlock>(out.content[4].value).image_ref.index, 1u);
    // The converted slide's pictures are listed, and the package's own
    // last; the second slide's are not.
    ASSERT_EQ(out.images.size(), 3u);
    EXPECT_EQ(asset_bytes(out, 2), "c.png");
}

TEST(OdfConvertPictures, SheetPicturesAreAssetsOfTheConvertedSheets) {
    OdsSheet first;
    first.image_refs = {"b.gif", "b.gif"};
    OdsSheet second;
    second.image_refs = {"a.png"};
    OdfDocument document = with_body(std::vector<OdsSheet>{first, second});
    add_pictures(document);
    {
        SCOPED_TRACE("both sheets");
        const core::Document out = convert(document);
        ASSERT_EQ(out.images.size(), 2u);
        EXPECT_EQ(asset_bytes(out, 0), "b.gif");
        EXPECT_EQ(asset_bytes(out, 1), "a.png");
    }
    {
        SCOPED_TRACE("the first sheet only");
        const core::Document out = convert(document, 1);
        ASSERT_EQ(out.images.size(), 1u);
        EXPECT_EQ(asset_bytes(out, 0), "b.gif");
    }
}

}  // namespace convert_test
}  // namespace zarn::odf
