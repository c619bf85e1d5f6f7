#include "docx/src/convert.h"

#include "core/src/document/heading_bold.h"
#include "core/src/document/comments.h"
#include "core/src/document/keywords.h"
#include "core/src/format.h"
#include "docx/src/convert_inlines.h"
#include "docx/src/convert_table.h"
#include "docx/src/document_styles.h"
#include "docx/src/numbering.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace zarn::docx {

namespace {

// The list being gathered during the body walk: consecutive numbered
// paragraphs with the same num_id, nested by their levels.
struct PendingList {
    std::string num_id;
    core::ListNesting nesting;
};

// The number the last item of each level of one numbering instance took, so
// a list that resumes after other content numbers on, and a level numbers
// from its start again after an item of a level above it.
using LevelNumbers = std::array<std::optional<std::uint64_t>, max_numbering_levels>;

struct Conversion {
    core::Document& out;
    const DocxDocument& source;
    const DocxStyleMap& styles;
    core::SeenUrls seen_urls;
    std::optional<PendingList> pending;
    // By num_id, for the instances the numbering part defines.
    std::unordered_map<std::string, LevelNumbers> numbers;
    // The ids of the comments part, and the node each is anchored to: the
    // first paragraph or cell that names it and has a node. Only ids of the
    // part are kept, so the map holds no more entries than the part has.
    std::unordered_set<std::string_view> comment_ids;
    std::unordered_map<std::string_view, core::NodeId> comment_anchors;
    DocxImageAssets images;
};

void anchor_comments(Conversion& conversion, const std::vector<std::string>& ids, core::NodeId node) {
    for (const std::string& id : ids) {
        const auto known = conversion.comment_ids.find(id);
        if (known != conversion.comment_ids.end())
            conversion.comment_anchors.try_emplace(*known, node);
    }
}

core::Result<void> flush_list(Conversion& conversion) {
    if (!conversion.pending)
        return {};
    core::ListNesting nesting = std::move(conversion.pending->nesting);
    conversion.pending.reset();
    auto block = nesting.finish(conversion.out);
    if (!block.ok())
        return std::move(block).error().with_context("allocating list id");
    if (block.value())
        conversion.out.content.push_back(std::move(*block.value()));
    return {};
}

// The heading level of a body paragraph without numbering: its own outline
// level first (the body-text level makes it no heading), else its style's.
std::optional<std::uint8_t> heading_level(const DocxParagraph& paragraph, const DocxStyleMap& styles) {
    if (paragraph.outline_level && *paragraph.outline_level >= body_text_outline_level)
        return std::nullopt;
    if (paragraph.outline_level)
        return std::uint8_t(paragraph.outline_level.value() >= 5 ? 6 : paragraph.outline_level.value() + 1);
    if (paragraph.style_id)
        return docx_style_heading_level(styles, *paragraph.style_id, 0);
    return std::nullopt;
}

// The list a body paragraph is an item of: its own w:numPr, else its
// style's (a w:ilvl of its own still picks the level). Numbering that a
// heading takes from its style numbers the heading, not a list, and the
// instance "0" takes numbering away.
std::optional<DocxNumberingRef> list_reference(const DocxParagraph& paragraph, const DocxStyleMap& styles) {
    if (paragraph.numbering && !paragraph.numbering->num_id.empty()) {
        if (paragraph.numbering->num_id == "0")
            return std::nullopt;
        return paragraph.numbering.to_optional();
    }
    std::optional<DocxStyleNumbering> from_style;
    if (paragraph.style_id && !heading_level(paragraph, styles))
        from_style = docx_style_numbering(styles, *paragraph.style_id);
    if (!from_style || from_style->num_id.empty() || from_style->num_id == "0")
        return paragraph.numbering.to_optional();
    return DocxNumberingRef{from_style->num_id, paragraph.numbering ? paragraph.numbering->ilvl : from_style->level};
}

// The number the item takes at `level` of its instance; deeper levels start
// over after it.
std::uint64_t next_number(LevelNumbers& numbers, std::uint8_t level, std::uint64_t start) {
    std::optional<std::uint64_t>& last = numbers[level];
    const std::uint64_t number =
        !last ? start : (*last == std::numeric_limits<std::uint64_t>::max() ? *last : *last + 1);
    last = number;
    for (std::size_t deeper = std::size_t{level} + 1; deeper < numbers.size(); ++deeper)
        numbers[deeper].reset();
    return number;
}

core::Result<void> convert_list_item(Conversion& conversion, const DocxParagraph& paragraph,
                                     const DocxNumberingRef& numbering) {
    core::Document& out = conversion.out;
    auto inlines = docx_emit_run(out, paragraph, conversion.styles, conversion.seen_urls, StyleBold::Emphasis,
                                 &conversion.images);
    if (!inlines.ok())
        return std::move(inlines).error().with_context("converting list item paragraph");
    // A paragraph of hidden runs neither ends nor extends the list.
    if (inlines.value().empty())
        return {};
    auto item_id = core::alloc_node_id(out);
    if (!item_id.ok())
        return std::move(item_id).error().with_context("allocating list item id");
    auto paragraph_id = core::alloc_node_id(out);
    if (!paragraph_id.ok())
        return std::move(paragraph_id).error().with_context("allocating list para id");
    ZARN_TRY(docx_record_layout(out, paragraph, paragraph_id.value()));
    anchor_comments(conversion, *paragraph.comment_ids, paragraph_id.value());
    core::ListItem item;
    item.id = item_id.value();
    item.content.push_back(core::Block{core::ParagraphBlock{paragraph_id.value(), std::move(inlines).value()}});

    // Word offers nine levels; a deeper w:ilvl is numbered as the last.
    const std::uint8_t level = std::min<std::uint8_t>(numbering.ilvl, max_numbering_levels - 1);
    core::ListLevelFormat format =
        docx_list_level_format(conversion.source.numbering, conversion.styles, numbering.num_id, level);
    // Only defined instances are counted, so the counters stay within the
    // numbering part's own limit whatever ids the paragraphs name.
    if (conversion.source.numbering.nums.find(numbering.num_id) != conversion.source.numbering.nums.end())
        format.start = next_number(conversion.numbers[numbering.num_id], level, format.start);

    if (!conversion.pending || conversion.pending->num_id != numbering.num_id) {
        ZARN_TRY(flush_list(conversion));
        conversion.pending.emplace();
        conversion.pending->num_id = numbering.num_id;
    }
    auto added = conversion.pending->nesting.add(out, level, format, std::move(item));
    if (!added.ok())
        return std::move(added).error().with_context("allocating list id");
    return {};
}

core::Result<void> convert_body_paragraph(Conversion& conversion, const DocxParagraph& paragraph) {
    core::Document& out = conversion.out;
    // Any paragraph without numbering ends a list, even one that gives no block.
    ZARN_TRY(flush_list(conversion));
    std::optional<std::uint8_t> level = heading_level(paragraph, conversion.styles);
    const bool heading = level && *level >= 1 && *level <= 6;
    auto inlines = docx_emit_run(out, paragraph, conversion.styles, conversion.seen_urls,
                                 heading ? StyleBold::HeadingLook : StyleBold::Emphasis, &conversion.images);
    if (!inlines.ok())
        return std::move(inlines).error().with_context("converting body paragraph");
    if (inlines.value().empty())
        return {};
    auto id = core::alloc_node_id(out);
    if (!id.ok())
        return std::move(id).error().with_context("allocating body block id");
    ZARN_TRY(docx_record_layout(out, paragraph, id.value()));
    anchor_comments(conversion, *paragraph.comment_ids, id.value());
    if (heading) {
        core::clear_uniform_heading_bold(inlines.value());
        out.content.push_back(core::Block{core::HeadingBlock{id.value(), *level, std::move(inlines).value()}});
        return {};
    }
    out.content.push_back(core::Block{core::ParagraphBlock{id.value(), std::move(inlines).value()}});
    return {};
}

// The comments a table's cells name, each anchored to its cell. A cell that
// a vertical merge covers has no node of its own and anchors nothing.
void anchor_table_comments(Conversion& conversion, const DocxTable& table, const core::Block& block) {
    const auto* converted = std::get_if<core::TableBlock>(&block.value);
    if (!converted)
        return;
    const std::vector<core::TableRow>& rows = converted->table.rows;
    for (std::size_t r = 0; r < table.rows.size() && r < rows.size(); ++r) {
        std::size_t position = 0;
        for (const DocxTableCell& cell : table.rows[r].cells) {
            if (cell.v_merge == DocxVMerge::Continue)
                continue;
            if (position < rows[r].cells.size())
                anchor_comments(conversion, cell.comment_ids, rows[r].cells[position].id);
            ++position;
        }
    }
}

core::Result<void> convert_body_element(Conversion& conversion, const DocxBodyElement& element) {
    if (const DocxTable* table = std::get_if<DocxTable>(&element.value)) {
        ZARN_TRY(flush_list(conversion));
        ZARN_TRY_ASSIGN(core::Block block, docx_table_block(conversion.out, *table, conversion.seen_urls));
        anchor_table_comments(conversion, *table, block);
        conversion.out.content.push_back(std::move(block));
        return {};
    }
    const DocxParagraph& paragraph = std::get<DocxParagraph>(element.value);
    if (std::optional<DocxNumberingRef> numbering = list_reference(paragraph, conversion.styles))
        return convert_list_item(conversion, paragraph, *numbering);
    return convert_body_paragraph(conversion, paragraph);
}

// A header or footer section of every part's paragraphs, when any gives a block.
core::Result<void> push_page_section(Conversion& conversion, const std::vector<std::vector<DocxParagraph>>& parts,
                                     core::SectionRoleKind role, const char* converting, const char* allocating) {
    auto blocks =
        docx_ancillary_blocks(conversion.out, parts, conversion.styles, conversion.seen_urls, &conversion.images);
    if (!blocks.ok())
        return std::move(blocks).error().with_context(converting);
    if (blocks.value().empty())
        return {};
    auto id = core::alloc_node_id(conversion.out);
    if (!id.ok())
        return std::move(id).error().with_context(allocating);
    core::SectionBlock section{id.value(), core::SectionRole{role, {}}, std::move(blocks).value()};
    conversion.out.content.push_back(core::Block{std::move(section)});
    return {};
}

// The footnotes (or endnotes) section; each note with blocks is also kept in
// the footnote relationships under its label, the first of a label winning.
core::Result<void> push_notes(Conversion& conversion, const std::vector<DocxNote>& notes, std::string_view prefix,
                              std::string_view section_name) {
    core::Document& out = conversion.out;
    std::vector<core::Block> children;
    for (const DocxNote& note : notes) {
        if (note.paragraphs.empty())
            continue;
        std::string label = core::format("{}:{}", prefix, note.id);
        std::vector<core::Block> blocks;
        for (const DocxParagraph& paragraph : note.paragraphs) {
            auto inlines = docx_emit_run(out, paragraph, conversion.styles, conversion.seen_urls, StyleBold::Emphasis,
                                         &conversion.images,
                                         DocxImageSource::OtherPart);
            if (!inlines.ok())
                return std::move(inlines).error().with_context("converting footnote paragraph");
            if (inlines.value().empty())
                continue;
            auto id = core::alloc_node_id(out);
            if (!id.ok())
                return std::move(id).error().with_context("allocating footnote block id");
            ZARN_TRY(docx_record_layout(out, paragraph, id.value()));
            anchor_comments(conversion, *paragraph.comment_ids, id.value());
            blocks.push_back(core::Block{core::ParagraphBlock{id.value(), std::move(inlines).value()}});
        }
        if (blocks.empty())
            continue;
        children.insert(children.end(), blocks.begin(), blocks.end());
        core::insert_footnote(core::relationships_mut(out), label, core::Footnote{label, std::move(blocks)});
    }
    if (children.empty())
        return {};
    auto id = core::alloc_node_id(out);
    if (!id.ok())
        return std::move(id).error().with_context("allocating notes section id");
    core::SectionBlock section{id.value(), core::section_role_from_name(section_name), std::move(children)};
    out.content.push_back(core::Block{std::move(section)});
    return {};
}

// The comments section, comments in the order of the comments part, each
// anchored to the first node that names it (none: to its own line).
core::Result<void> push_comments(Conversion& conversion) {
    std::vector<core::ReaderComment> comments;
    comments.reserve(conversion.source.comments.size());
    for (const DocxComment& comment : conversion.source.comments) {
        std::optional<core::NodeId> anchor;
        if (auto found = conversion.comment_anchors.find(comment.id); found != conversion.comment_anchors.end())
            anchor = found->second;
        comments.push_back(core::ReaderComment{anchor, comment.author, comment.date, docx_comment_text(comment)});
    }
    auto pushed = core::push_comment_section(conversion.out, std::move(comments));
    if (!pushed.ok())
        return std::move(pushed).error().with_context("converting comments");
    return {};
}

}  // namespace

core::DocumentMetadata docx_metadata(const DocxDocument& document) {
    core::DocumentMetadata metadata = document.core_properties;
    metadata.page_count = 1;
    return metadata;
}

struct DocxStretchConverter::State {
    explicit State(const DocxDocument& document)
        : out(core::new_document()),
          conversion{out, document, docx_document_styles(document), {}, std::nullopt, {}, {}, {},
                     DocxImageAssets(document)} {
        out.metadata = docx_metadata(document);
        for (const DocxComment& comment : document.comments)
            conversion.comment_ids.insert(comment.id);
    }

    core::Document out;
    Conversion conversion;
};

DocxStretchConverter::DocxStretchConverter(const DocxDocument& document)
    : m_state(std::make_unique<State>(document)) {}

DocxStretchConverter::~DocxStretchConverter() = default;

core::Document& DocxStretchConverter::document() { return m_state->out; }

core::Result<void> DocxStretchConverter::begin() {
    return push_page_section(m_state->conversion, m_state->conversion.source.headers, core::SectionRoleKind::Header,
                             "converting headers", "allocating header section id");
}

core::Result<void> DocxStretchConverter::convert(const DocxBodyElement& element) {
    return convert_body_element(m_state->conversion, element);
}

core::Result<void> DocxStretchConverter::finish() {
    Conversion& conversion = m_state->conversion;
    const DocxDocument& source = conversion.source;
    core::Document& out = m_state->out;
    ZARN_TRY(flush_list(conversion));
    ZARN_TRY(push_notes(conversion, source.footnotes, "fn", "footnotes"));
    ZARN_TRY(push_notes(conversion, source.endnotes, "en", "endnotes"));
    ZARN_TRY(push_comments(conversion));
    ZARN_TRY(push_page_section(conversion, source.footers, core::SectionRoleKind::Footer, "converting footers",
                               "allocating footer section id"));
    conversion.images.add_unplaced(out);
    if (!source.bookmarks.empty()) {
        core::Relationships& relationships = core::relationships_mut(out);
        for (const std::string& name : source.bookmarks)
            core::insert_bookmark(relationships, name, core::Anchor{core::PositionalAnchor{}});
    }
    return {};
}

namespace {

// With `consumed`, the body, each element is let go once converted, so the
// parsed body and the converted blocks never both stand whole.
core::Result<core::Document> convert_document(const DocxDocument& document, DocxBody* consumed) {
    DocxStretchConverter converter(document);
    core::Document& out = converter.document();
    // A block per body element at most, and one each for the header,
    // notes, comments and footer sections: reserved at once, a long body's
    // blocks are never moved while the list grows.
    out.content.reserve(document.body.size() + 5);
    ZARN_TRY(converter.begin());
    if (consumed) {
        for (; !consumed->empty(); consumed->pop_front())
            ZARN_TRY(converter.convert(consumed->front()));
    } else {
        for (const DocxBodyElement& element : document.body)
            ZARN_TRY(converter.convert(element));
    }
    ZARN_TRY(converter.finish());
    return std::move(out);
}

std::uint64_t paragraph_node_id_bound(const DocxParagraph& paragraph) {
    // The paragraph's own node, and the list item and list around it. Per
    // run: a note reference, its text and a link around it, and each
    // picture.
    std::uint64_t bound = 3;
    for (const DocxRun& run : paragraph.runs)
        bound += 3 + run.extras->images.size();
    return bound;
}

std::uint64_t paragraphs_node_id_bound(const std::vector<DocxParagraph>& paragraphs) {
    std::uint64_t bound = 0;
    for (const DocxParagraph& paragraph : paragraphs)
        bound += paragraph_node_id_bound(paragraph);
    return bound;
}

}  // namespace

std::uint64_t docx_node_id_bound(const DocxBodyElement& element) {
    const DocxTable* table = std::get_if<DocxTable>(&element.value);
    if (!table)
        return paragraph_node_id_bound(std::get<DocxParagraph>(element.value));
    // The table, its rows, and per cell the cell, its paragraph and its
    // text, each link of it cutting the text into three more.
    std::uint64_t bound = 1;
    for (const DocxTableRow& row : table->rows) {
        bound += 1;
        for (const DocxTableCell& cell : row.cells)
            bound += 3 + 3 * cell.hyperlinks.size();
    }
    return bound;
}

std::uint64_t docx_node_id_bound(const DocxDocument& document) {
    // The six sections, and per comment its paragraph and text.
    std::uint64_t bound = 6 + 2 * document.comments.size();
    for (const auto* parts : {&document.headers, &document.footers})
        for (const std::vector<DocxParagraph>& part : *parts)
            bound += paragraphs_node_id_bound(part);
    for (const auto* notes : {&document.footnotes, &document.endnotes})
        for (const DocxNote& note : *notes)
            bound += paragraphs_node_id_bound(note.paragraphs);
    for (const DocxBodyElement& element : document.body)
        bound += docx_node_id_bound(element);
    return bound;
}

core::Result<core::Document> docx_to_document(const DocxDocument& document) {
    return convert_document(document, nullptr);
}

core::Result<core::Document> docx_to_document(DocxDocument&& document) {
    return convert_document(document, &document.body);
}

}  // namespace zarn::docx
