/*
 * Checks the conversion of a parsed Markdown tree into a core::Document. Most tests build the tree
 * with the small helpers below, convert it in one go and inspect the blocks, the links and above
 * all the node identifiers, which are handed out from one running counter, so their values reveal
 * the order of the walk. The last tests drive StretchConverter, which takes the top-level blocks
 * in several calls and keeps its counter, link budget and failure between them. Its output must
 * equal that of a single conversion.
 */
#include "markdown/src/convert.h"

#include "markdown/src/block/block_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

namespace zarn::markdown {
namespace convert_test {

// The flags are positional, in the order bold, italic, strikethrough.
MarkdownInline text(std::string value, bool bold = false, bool italic = false, bool strikethrough = false) {
    return MarkdownInline{TextInline{std::move(value), bold, italic, strikethrough}};
}
MarkdownInline link(std::string url, std::vector<MarkdownInline> children) {
    return MarkdownInline{LinkInline{make_url(std::move(url)), std::move(children)}};
}
MarkdownBlock paragraph(std::vector<MarkdownInline> inlines) { return MarkdownBlock{ParagraphBlock{std::move(inlines)}}; }

MarkdownDocument document_of(std::vector<MarkdownBlock> blocks) {
    MarkdownDocument document;
    document.blocks = std::move(blocks);
    return document;
}

// For tests that expect success; those that expect an error call markdown_to_document themselves.
// The document is taken by value because the conversion consumes it.
core::Document convert(MarkdownDocument document, const core::OpenOptions& options = {}) {
    core::Result<core::Document> converted = markdown_to_document(std::move(document), options);
    EXPECT_TRUE(converted.ok());
    return std::move(converted).value();
}

// Returns a reference into the block, which must outlive it. On a wrong alternative the test is
// marked as failed and gets an empty value, so the checks that follow do not dereference a null
// pointer.
template <class T>
const T& as(const core::Block& block) {
    const T* value = std::get_if<T>(&block.value);
    EXPECT_NE(value, nullptr);
    static const T empty{};
    return value ? *value : empty;
}
// The same lookup for inline nodes, with a fallback value for each type asked for.
template <class T>
const T& as(const core::Inline& node) {
    const T* value = std::get_if<T>(&node.value);
    EXPECT_NE(value, nullptr);
    static const T empty{};
    return value ? *value : empty;
}

TEST(MarkdownToDocument, PageSelectionWithoutPageZeroGivesAnEmptyDocument) {
    auto sink = std::make_shared<core::DiagnosticsCollector>();
    core::OpenOptions options;
    options.diagnostics = sink;
    // An empty selection is not the same as no selection: it asks for no pages. A Markdown
    // document counts as a single page with index 0, so pages 1 and 2 select nothing either.
    for (std::vector<std::uint64_t> pages : {std::vector<std::uint64_t>{}, std::vector<std::uint64_t>{1, 2}}) {
        options.pages = pages;
        MarkdownDocument document = document_of({paragraph({text("x")})});
        document.warnings.push_back({"UnclosedCodeFence", "unclosed fenced code block at line 2"});
        core::Document converted = convert(std::move(document), options);
        EXPECT_TRUE(converted.content.empty());
        // The page count describes the source, so it stays 1 although no content was selected.
        EXPECT_EQ(converted.metadata, core::metadata_with_page_count(1));
        // The counter still stands at zero, so the skipped paragraph and its text took no
        // identifiers.
        EXPECT_EQ(converted.next_node_id.load(), 0u);
    }
    // The warning stored in each document must not reach the sink on this path either.
    EXPECT_TRUE(sink->take_warnings().empty());
}

TEST(MarkdownToDocument, StoredWarningsAreNotSentAgainAndNoPresentationIsSet) {
    auto sink = std::make_shared<core::DiagnosticsCollector>();
    core::OpenOptions options;
    options.diagnostics = sink;
    // Selecting page 0 explicitly converts the content, in contrast to the test above.
    options.pages = std::vector<std::uint64_t>{0};
    MarkdownDocument document = document_of({paragraph({text("x")})});
    document.warnings.push_back({"TableCellMismatch", "table row 1 has 1 cells but expected 2"});
    core::Document converted = convert(std::move(document), options);
    // Loading already reported them to the same sink.
    EXPECT_TRUE(sink->take_warnings().empty());
    EXPECT_FALSE(converted.presentation);
    EXPECT_FALSE(converted.relationships);
    EXPECT_EQ(converted.metadata, core::metadata_with_page_count(1));
}

TEST(MarkdownToDocument, InlinesTakeIdentifiersBeforeTheirBlock) {
    // Expected identifiers: the heading's texts 0 and 1, then the heading 2; the paragraph's text
    // 3, soft break 4, code 5, hard break 6, link 7 and link text 8, then the paragraph 9.
    core::Document converted = convert(document_of({
        MarkdownBlock{HeadingBlock{{text("b", true), text("s", false, false, true)}, 2}},
        paragraph({text("a"), MarkdownInline{SoftBreak{}}, MarkdownInline{CodeInline{"c"}},
                   MarkdownInline{HardBreak{}}, link("u", {text("l", false, true)})}),
    }));
    ASSERT_EQ(converted.content.size(), 2u);
    const auto& heading = as<core::HeadingBlock>(converted.content[0]);
    EXPECT_EQ(heading.id, 2u);
    EXPECT_EQ(heading.level, 2);
    core::TextStyle bold;
    bold.bold = true;
    core::TextStyle struck;
    struck.strikethrough = true;
    // Comparing the whole inline also checks that no style flag is set beyond the one given in the
    // source.
    EXPECT_EQ(heading.content[0], (core::Inline{core::TextInline{0, "b", bold}}));
    EXPECT_EQ(heading.content[1], (core::Inline{core::TextInline{1, "s", struck}}));

    const auto& paragraph_block = as<core::ParagraphBlock>(converted.content[1]);
    EXPECT_EQ(paragraph_block.id, 9u);
    ASSERT_EQ(paragraph_block.content.size(), 5u);
    EXPECT_EQ(as<core::TextInline>(paragraph_block.content[0]).id, 3u);
    EXPECT_EQ(as<core::SoftBreak>(paragraph_block.content[1]).id, 4u);
    EXPECT_EQ(as<core::CodeInline>(paragraph_block.content[2]).id, 5u);
    EXPECT_EQ(as<core::LineBreak>(paragraph_block.content[3]).id, 6u);
    const auto& link_inline = as<core::LinkInline>(paragraph_block.content[4]);
    EXPECT_EQ(link_inline.id, 7u);  // the link before its children
    EXPECT_EQ(link_inline.url, "u");
    EXPECT_EQ(as<core::TextInline>(link_inline.content[0]).id, 8u);
}

TEST(MarkdownToDocument, EmptyContentIsLeftOut) {
    // Images are reduced to their alternative text. The heading, the first paragraph and the first
    // image block therefore have nothing to show and vanish, without using up identifiers.
    core::Document converted = convert(document_of({
        MarkdownBlock{HeadingBlock{{text("", true)}, 1}},
        paragraph({text(""), MarkdownInline{CodeInline{""}}, MarkdownInline{ImageInline{"", make_url("i.png")}}}),
        MarkdownBlock{ImageBlock{"", make_url("i.png")}},
        paragraph({MarkdownInline{ImageInline{"alt", make_url("i.png")}}}),
        MarkdownBlock{ImageBlock{"Logo", make_url("logo.png")}},
    }));
    ASSERT_EQ(converted.content.size(), 2u);
    // The text takes 0 and its paragraph 1, the usual order for a paragraph.
    EXPECT_EQ(converted.content[0],
              (core::Block{core::ParagraphBlock{1, {core::Inline{core::TextInline{0, "alt", {}}}}}}));
    // An image block becomes a paragraph too, but here the paragraph takes its identifier, 2,
    // before the text, 3.
    EXPECT_EQ(converted.content[1],
              (core::Block{core::ParagraphBlock{2, {core::Inline{core::TextInline{3, "Logo", {}}}}}}));
    // Image URLs do not count as hyperlinks, so no relationships are created.
    EXPECT_FALSE(converted.relationships);
}

TEST(MarkdownToDocument, ContainersTakeIdentifiersBeforeTheirContent) {
    // The list takes 0 and its first item 1, then the text 2 and the paragraph 3. The second item
    // takes 4 and its break 5, the quote 6 and its code 7, and the empty quote 8.
    core::Document converted = convert(document_of({
        MarkdownBlock{ListBlock{{{paragraph({text("a")})}, {MarkdownBlock{ThematicBreakBlock{}}}}, 3, true}},
        MarkdownBlock{QuoteBlock{{MarkdownBlock{CodeBlock{"x", "sh"}}}}},
        MarkdownBlock{QuoteBlock{}},
    }));
    ASSERT_EQ(converted.content.size(), 3u);
    const auto& list = as<core::ListBlock>(converted.content[0]);
    EXPECT_EQ(list.id, 0u);
    EXPECT_EQ(list.kind, core::ListKind::Ordered);
    EXPECT_EQ(list.start, 3u);
    ASSERT_EQ(list.items.size(), 2u);
    EXPECT_EQ(list.items[0].id, 1u);
    EXPECT_EQ(as<core::ParagraphBlock>(list.items[0].content[0]).id, 3u);
    EXPECT_EQ(list.items[1].id, 4u);
    EXPECT_EQ(as<core::ThematicBreakBlock>(list.items[1].content[0]).id, 5u);

    // A quote has no block type of its own in the result; it is a section whose role marks it as a
    // quotation.
    const auto& quote = as<core::SectionBlock>(converted.content[1]);
    EXPECT_EQ(quote.id, 6u);
    ASSERT_TRUE(quote.role);
    EXPECT_EQ(quote.role->kind, core::SectionRoleKind::Blockquote);
    EXPECT_EQ(quote.children[0], (core::Block{core::CodeBlock{7, "x", "sh"}}));

    // An empty quote is kept and takes an identifier, unlike an empty paragraph.
    const auto& empty = as<core::SectionBlock>(converted.content[2]);
    EXPECT_EQ(empty.id, 8u);
    EXPECT_TRUE(empty.children.empty());
}

TEST(MarkdownToDocument, TableRowsHaveExactlyTheColumnCount) {
    TableBlock table;
    table.column_count = 3;
    table.header = {{text("h1")}, {text("h2")}, {text("h3")}};
    // Two cells more than the table has columns. They are dropped and take no identifiers, so
    // seven texts remain: three from the header, three from this row and one from the next.
    table.rows.push_back({{text("1")}, {text("2")}, {text("3")}, {text("4")}, {text("5")}});
    // Two cells short, so the row is filled up with cells that each hold an empty paragraph.
    table.rows.push_back({{text("x")}});
    core::Document converted = convert(document_of({MarkdownBlock{std::move(table)}}));

    const auto& block = as<core::TableBlock>(converted.content.at(0));
    EXPECT_EQ(block.id, 0u);
    EXPECT_EQ(block.table.num_columns, 3u);
    EXPECT_EQ(block.table.header_row_count, 1u);
    ASSERT_EQ(block.table.rows.size(), 3u);
    EXPECT_TRUE(block.table.rows[0].is_header);
    EXPECT_FALSE(block.table.rows[1].is_header);
    for (const core::TableRow& row : block.table.rows)
        EXPECT_EQ(row.cells.size(), 3u);

    // Row, then per cell the cell, its paragraph and the paragraph's inlines.
    const core::TableRow& header = block.table.rows[0];
    EXPECT_EQ(header.id, 1u);
    EXPECT_EQ(header.cells[0].id, 2u);
    // In a cell the paragraph comes before its text, 3 then 4, the reverse of a paragraph outside
    // a table.
    const auto& first_paragraph = as<core::ParagraphBlock>(header.cells[0].content.at(0));
    EXPECT_EQ(first_paragraph.id, 3u);
    EXPECT_EQ(as<core::TextInline>(first_paragraph.content.at(0)).id, 4u);

    const core::TableRow& short_row = block.table.rows[2];
    EXPECT_EQ(short_row.cells[1].content.size(), 1u);
    // The empty paragraph stays here because the cell must exist to keep the columns aligned.
    EXPECT_TRUE(as<core::ParagraphBlock>(short_row.cells[1].content[0]).content.empty());
    const core::TableCell& last = short_row.cells[2];
    // A filler cell covers one column and one row and carries no value, like an ordinary cell.
    EXPECT_EQ(last.col_span, 1u);
    EXPECT_EQ(last.row_span, 1u);
    EXPECT_FALSE(last.value);
    // The table, three rows of a row, three cells and three paragraphs, and 7 texts.
    EXPECT_EQ(converted.next_node_id.load(), 1 + 3 * (1 + 3 * 2) + 7);
}

// Long documents are converted a few thousand top-level blocks at a time; no
// block may be lost, repeated or reordered where one batch ends and the next
// begins, and identifiers keep counting across them.
TEST(MarkdownToDocument, ManyTopLevelBlocksKeepTheirOrderAndIdentifiers) {
    constexpr std::size_t count = 10'000;
    std::vector<MarkdownBlock> blocks;
    // The empty paragraphs at 2, 5, 8 and so on are left out of the result, so input and output
    // positions drift apart and a batch cannot rely on them being equal.
    for (std::size_t i = 0; i < count; ++i)
        blocks.push_back(paragraph({text(i % 3 == 2 ? "" : std::to_string(i))}));  // every third one empty
    core::Document converted = convert(document_of(std::move(blocks)));

    // Source index of each block that survives: 0, 1, 3, 4, 6 and so on, 6667 in total.
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < count; ++i) {
        if (i % 3 != 2)
            kept.push_back(i);
    }
    ASSERT_EQ(converted.content.size(), kept.size());
    // The checks in this loop are assertions, so a shift in the order stops at the first wrong
    // block rather than reporting thousands.
    for (std::size_t k = 0; k < kept.size(); ++k) {
        const auto& block = as<core::ParagraphBlock>(converted.content[k]);
        ASSERT_EQ(block.content.size(), 1u);
        ASSERT_EQ(as<core::TextInline>(block.content[0]).text, std::to_string(kept[k])) << k;
        // Each kept block uses two identifiers, its text first. The block at k = 2 comes from
        // source index 3 and has text 4 and paragraph 5.
        ASSERT_EQ(block.id, 2 * k + 1) << k;
    }
    // The counter holds the next free identifier, here 13334, so the empty paragraphs took none.
    EXPECT_EQ(converted.next_node_id.load(), 2 * kept.size());
}

TEST(MarkdownToDocument, HyperlinksInDocumentOrderOncePerUrl) {
    core::Document converted = convert(document_of({
        paragraph({link("b", {text("1")}), link("a", {text("2")})}),
        paragraph({link("", {text("3")}), link("b", {text("4")})}),
        MarkdownBlock{QuoteBlock{{paragraph({link("c", {link("d", {})})})}}},
    }));
    ASSERT_TRUE(converted.relationships);
    // The second "b" adds nothing and the first keeps its place. The empty URL is not listed, and
    // the link nested in "c" follows it.
    EXPECT_EQ(converted.relationships->hyperlinks, (std::vector<std::string>{"b", "a", "c", "d"}));
    // The link with an empty URL is still a link.
    EXPECT_EQ(as<core::LinkInline>(as<core::ParagraphBlock>(converted.content[1]).content[0]).url, "");
}

TEST(MarkdownToDocument, LinkTargetCopiesAreBounded) {
    // The eleven links share one string in the tree, but the limit counts its 100 bytes once per
    // link: 11 times 100 is 1100, above the 1000 allowed.
    SharedUrl shared = make_url(std::string(100, 'u'));
    std::vector<MarkdownInline> links;
    for (int i = 0; i < 11; ++i)
        links.push_back(MarkdownInline{LinkInline{shared, {}}});
    core::Result<core::Document> converted =
        markdown_to_document(document_of({paragraph(std::move(links))}), core::OpenOptions{}, ConvertLimits{1000});
    ASSERT_FALSE(converted.ok());
    EXPECT_EQ(converted.error().message(),
              "link target allocation of 1100 bytes exceeds configured limit of 1000 bytes");
    // The error keeps its typed source, so callers can recognise a limit without reading the
    // message.
    EXPECT_NE(converted.error().source_as<core::ResourceLimitExceeded>(), nullptr);
}

// The blocks of `text` converted a stretch of `stretch` top-level blocks at a time.
std::vector<core::Block> convert_in_stretches(std::string_view text, std::size_t stretch) {
    WarningList warnings;
    std::vector<MarkdownBlock> blocks = parse_markdown(text, warnings);
    StretchConverter converter;
    std::vector<core::Block> out;
    for (std::size_t begin = 0; begin < blocks.size(); begin += stretch) {
        // The last stretch may be shorter than the others.
        std::size_t end = std::min(blocks.size(), begin + stretch);
        // The blocks are moved into the part. The source vector keeps its size, with moved-from
        // elements, so the loop bound stays valid.
        std::vector<MarkdownBlock> part(std::make_move_iterator(blocks.begin() + std::ptrdiff_t(begin)),
                                        std::make_move_iterator(blocks.begin() + std::ptrdiff_t(end)));
        EXPECT_TRUE(converter.convert(part, out).ok());
    }
    return out;
}

TEST(StretchConverter, StretchesConvertAsTheWholeList) {
    // The sample mixes inline styles, images with and without alternative text, nested quotes and
    // lists, a table with a short row and a repeated link, so that cuts fall between different
    // kinds of block.
    const std::string_view text =
        "# [h](http://a) *x*\n\npara ![](i.png)\n\n![alt](i.png)\n\n> q\n> > [l](http://b)\n\n"
        "- a\n- b\n  - c\n\n| x | y |\n|---|---|\n| 1 |\n\n```\ncode\n```\n\n---\n\nend [again](http://a)\n";
    WarningList warnings;
    MarkdownDocument document;
    document.blocks = parse_markdown(text, warnings);
    const core::Document whole = convert(std::move(document));
    // A stretch of 1 cuts at each block boundary, while 100 is more than the sample has and gives
    // a single call. The text is parsed anew for each size because converting uses up the blocks.
    for (std::size_t stretch : {std::size_t(1), std::size_t(2), std::size_t(5), std::size_t(100)}) {
        SCOPED_TRACE(stretch);
        // Block equality includes the identifiers, so this also shows that counting continues
        // across stretches.
        EXPECT_EQ(convert_in_stretches(text, stretch), whole.content);
    }
}

TEST(StretchConverter, TheLinkTargetBudgetRunsOnAcrossStretchesAndAFailureStays) {
    SharedUrl shared = make_url(std::string(100, 'u'));
    // Makes one paragraph with the given number of links to the shared URL, each adding 100 bytes
    // to the budget.
    auto links = [&](int count) {
        std::vector<MarkdownInline> inlines;
        for (int i = 0; i < count; ++i)
            inlines.push_back(MarkdownInline{LinkInline{shared, {}}});
        return std::vector<MarkdownBlock>{paragraph(std::move(inlines))};
    };
    StretchConverter converter(ConvertLimits{1000});
    std::vector<core::Block> out;
    // Six links use 600 of the 1000 bytes.
    std::vector<MarkdownBlock> first = links(6);
    ASSERT_TRUE(converter.convert(first, out).ok());
    ASSERT_EQ(out.size(), 1u);
    std::vector<MarkdownBlock> second = links(5);
    // Five more links would fit a fresh budget, but 600 plus 500 gives 1100, the total named in
    // the message.
    core::Result<void> over = converter.convert(second, out);
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.error().message(), "link target allocation of 1100 bytes exceeds configured limit of 1000 bytes");
    // This paragraph has no links and would convert by itself. It is refused with the earlier
    // message because the converter stays failed.
    std::vector<MarkdownBlock> third{paragraph({text("x")})};
    core::Result<void> after = converter.convert(third, out);
    ASSERT_FALSE(after.ok());
    EXPECT_EQ(after.error().message(), over.error().message());
    // The repeated error must keep its kind as well as its text.
    EXPECT_EQ(core::classified_kind(after.error()), core::ErrorKind::ResourceLimit);
    // Neither failed call has added a block; the one from the first stretch is still there.
    EXPECT_EQ(out.size(), 1u);
}

}  // namespace convert_test
}  // namespace zarn::markdown
