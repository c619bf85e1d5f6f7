/*
 * Builds a document of a chosen size from index arithmetic alone, with no randomness or input, so
 * one block count gives the same content on every run. A single loop turns each index into a page,
 * a height and a block kind, appends the block to the content, and records its page and box in the
 * presentation layer under the block's node id. Ids come from the document, and apart from tables
 * a block's id is taken before the block is built, then reused to place it.
 */
#include "bench/synthetic_document.h"

#include "core/src/document/builders.h"

#include <string>

namespace zarn::bench {

namespace {

constexpr const char* words[] = {"extraction", "of", "text", "from", "documents", "keeps", "reading", "order",
                                 "and", "tables", "intact", "for", "search", "indexes", "pipelines", "cafe"};

// Steps through the 16 words seven at a time; 7 and 16 share no factor, so no word repeats within
// 16. sentence(0, 4) reads entries 0, 7, 14 and 5: "extraction order pipelines keeps". Seeds 16
// apart give the same text.
std::string sentence(std::size_t seed, std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        if (i > 0)
            text += ' ';
        text += words[(seed + i * 7) % std::size(words)];
    }
    return text;
}

core::NodeId take(core::Document& document) { return core::alloc_node_id(document).value(); }

// Covers just the id it is given; for a list the caller passes the list's own id, not those of its
// items.
void place(core::Document& document, core::NodeId id, std::size_t page, double y) {
    core::Presentation& presentation = core::presentation_mut(document);
    (void)presentation.page_assignments.set(id, page);
    (void)presentation.geometry.set(id, core::BoundingBox{72, y, 540, y + 12});
}

}  // namespace

core::Document make_synthetic_document(std::size_t block_count) {
    core::Document document = core::new_document();
    core::SeenUrls seen;
    constexpr std::size_t blocks_per_page = 40;
    document.metadata = core::metadata_with_page_count(block_count / blocks_per_page + 1);
    document.metadata.title = "Synthetic benchmark document";
    // The inclusive bound matches the page count set above: 80 blocks give pages 0 to 2, the last
    // without blocks, and zero blocks still give one page.
    for (std::size_t page = 0; page <= block_count / blocks_per_page; ++page)
        core::presentation_mut(document).pages.push_back(core::PageDef{page, 612, 792, 0, 0, 0});
    // One font name, shared by every raw span as a reader's spans share it.
    const core::SharedName serif("Serif");

    for (std::size_t i = 0; i < block_count; ++i) {
        std::size_t page = i / blocks_per_page;
        double y = 720 - double(i % blocks_per_page) * 16;
        // The first index of each later page becomes a break in place of a block, so index 40
        // yields no heading.
        if (i % blocks_per_page == 0 && i > 0) {
            (void)core::push_page_break(document);
            continue;
        }
        switch (i % 10) {
        case 0: {
            core::NodeId id = take(document);
            std::vector<core::Inline> inlines;
            (void)core::push_styled_run(document, seen, inlines,
                                        {core::TextStyling{}, sentence(i, 4), std::nullopt, core::TextStyle{}});
            document.content.push_back(core::Block{core::HeadingBlock{id, std::uint8_t(1 + i % 3), inlines}});
            place(document, id, page, y);
            break;
        }
        case 5: {
            std::vector<core::PageTable> tables(1);
            for (std::size_t r = 0; r < 3; ++r) {
                core::PageTableRow row;
                row.is_header = r == 0;
                for (std::size_t c = 0; c < 3; ++c)
                    row.cells.push_back(core::PageTableCell{std::nullopt, sentence(i + r + c, 2), 1, 1});
                tables[0].rows.push_back(row);
            }
            tables[0].num_columns = 3;
            tables[0].header_row_count = 1;
            (void)core::push_table_blocks(document, tables);
            // The table's id is not taken here but read back from the end of the content, so this
            // must directly follow the push.
            place(document, core::block_id(document.content.back()), page, y);
            break;
        }
        case 8: {
            core::NodeId id = take(document);
            core::ListBlock list{id, {}, core::ListKind::Ordered, 1};
            // Braced initialisers run left to right, so each item's id is taken before its
            // paragraph is made.
            for (std::size_t item = 0; item < 3; ++item)
                list.items.push_back(core::ListItem{take(document), {core::paragraph_from_text(document, sentence(i + item, 6)).value()}});
            document.content.push_back(core::Block{std::move(list)});
            place(document, id, page, y);
            break;
        }
        default: {
            core::NodeId id = take(document);
            std::vector<core::Inline> inlines;
            for (std::size_t run = 0; run < 3; ++run) {
                core::TextStyling styling;
                if (run == 1) {
                    styling.font_name = "Serif";
                    styling.font_size = 11.5;
                }
                std::string text = sentence(i + run, 8);
                std::optional<std::string_view> url;
                if (run == 2 && i % 4 == 0)
                    url = "https://example.org/page";
                (void)core::push_styled_run(document, seen, inlines,
                                            {styling, text, url, core::TextStyle{run == 1, false, false, false, false, false}});
            }
            document.content.push_back(core::Block{core::ParagraphBlock{id, std::move(inlines)}});
            place(document, id, page, y);
            core::RawSpan span;
            // Repeats the paragraph's first run only, 8 of its 24 words.
            span.text = sentence(i, 8);
            span.bbox = core::BoundingBox{72, y, 400, y + 11};
            span.page_index = page;
            span.font_name = serif;
            span.font_size = 11.5;
            core::presentation_mut(document).raw_spans.push_back(std::move(span));
            break;
        }
        }
    }
    return document;
}

}  // namespace zarn::bench
