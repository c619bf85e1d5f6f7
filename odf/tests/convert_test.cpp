#include "odf/src/convert.h"

#include "core/src/diagnostics.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace zarn::odf {
namespace {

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

// Sheets: a table per sheet with rows, page breaks between, none before the
// first; max_pages stops the sheets but not the page count.
TEST(OdfConvert, SheetsAndSlidesByMaxPages) {
    const OdsRow row{{OdsCell{OdfCell{"x", 1, 1}, 1, 1}}, 1};
    const OdfDocument sheets = with_body(std::vector<OdsSheet>{OdsSheet{{row}}, OdsSheet{}, OdsSheet{{row}}});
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

// A slide's block takes its id before its inline; the notes section before
// its paragraph.
// A sheet whose table cannot fit in the identifiers left fails at once,
// before millions of cells are laid out: ten million rows of two cells need
// thirty million identifiers, and the empty columns before a value count.
TEST(OdfConvert, SheetsPastTheIdentifiersFailBeforeTheirTable) {
    const OdsRow wide_row{{OdsCell{OdfCell{"x", 1, 1}, 0, 2}}, 10'000'000};
    const OdsRow far_row{{OdsCell{OdfCell{"x", 1, 1}, 16'000, 1}}, 1'000};
    for (const OdsRow& row : {wide_row, far_row}) {
        core::NullDiagnostics sink;
        auto converted = odf_to_document(with_body(std::vector<OdsSheet>{OdsSheet{{row}}}), sink, 10);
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

}  // namespace
}  // namespace zarn::odf
