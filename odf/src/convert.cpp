#include "odf/src/convert.h"

#include "core/src/document/builders.h"
#include "core/src/document/comments.h"
#include "core/src/document/document.h"
#include "core/src/checked.h"
#include "core/src/document/heading_bold.h"
#include "core/src/document/keywords.h"
#include "core/src/document/list_nesting.h"
#include "core/src/document/page_assign.h"
#include "core/src/limits.h"
#include "odf/src/image_assets.h"
#include "odf/src/limits.h"
#include "odf/src/odf_common.h"
#include "odf/src/page.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace zarn::odf {

namespace {

core::Result<core::NodeId> take_id(const core::Document& out) {
    auto id = core::alloc_node_id(out);
    if (!id.ok())
        return core::Failure{odf_error_context(std::move(id).error(), "allocating ODF node")};
    return id;
}

// The comments met so far, in document order, each with the node of the
// paragraph or cell it annotates; they become the comments section.
using PendingComments = std::vector<core::ReaderComment>;

void note_comments(PendingComments& pending, const std::vector<OdfComment>& comments,
                   std::optional<core::NodeId> anchor) {
    for (const OdfComment& comment : comments)
        pending.push_back(core::ReaderComment{anchor, comment.author, comment.date, comment.text});
}

// The identifier of a cell of the table block at `position` of the content,
// if the block is there and is a table holding that cell.
std::optional<core::NodeId> table_cell_id(const core::Document& out, std::size_t position, std::uint64_t row,
                                          std::uint64_t cell) {
    if (position >= out.content.size())
        return std::nullopt;
    const auto* block = std::get_if<core::TableBlock>(&out.content[position].value);
    if (!block)
        return std::nullopt;
    const core::SheetCells& sheet = *block->table.sheet;
    if (!sheet.rows.empty()) {
        if (row >= sheet.rows.size())
            return std::nullopt;
        const std::uint64_t begin = row == 0 ? 0 : sheet.rows[row - 1].cell_end;
        if (cell >= sheet.rows[row].cell_end - begin)
            return std::nullopt;
        return sheet.cells[begin + cell].id;
    }
    if (row >= block->table.rows.size() || cell >= block->table.rows[row].cells.size())
        return std::nullopt;
    return block->table.rows[row].cells[cell].id;
}

// What a paragraph's style lends the runs that do not say otherwise.
struct ParagraphDefaults {
    OdfEmphasis emphasis;
    std::optional<OdfTextProps> text_props;
};

// Whether the bold a paragraph style gives is emphasis: in a heading it is
// the heading's own look, and only a run's own bold stays.
enum class StyleBold : std::uint8_t { Emphasis, HeadingLook };

ParagraphDefaults paragraph_defaults(const OdtParagraph& paragraph, const OdfStyleMap& styles,
                                     StyleBold style_bold = StyleBold::Emphasis) {
    if (!paragraph.style_name)
        return {};
    ParagraphDefaults defaults{odf_resolve_style(styles, *paragraph.style_name),
                               odf_resolve_text_props(styles, *paragraph.style_name)};
    if (style_bold == StyleBold::HeadingLook)
        defaults.emphasis.bold.reset();
    return defaults;
}

core::TextStyle run_style(const OdtRun& run, const OdfEmphasis& defaults) {
    core::TextStyle style;
    style.bold = run.bold.value_or(defaults.bold.value_or(false));
    style.italic = run.italic.value_or(defaults.italic.value_or(false));
    style.underline = run.underline.value_or(defaults.underline.value_or(false));
    style.strikethrough = run.strikethrough.value_or(defaults.strikethrough.value_or(false));
    return style;
}

// The run's own style replaces the paragraph's text properties whole; only
// font, size and colours reach the overlay.
core::Result<void> odf_set_text_styling(core::Document& out, core::NodeId id, const OdtRun& run,
                                        const std::optional<OdfTextProps>& paragraph_props,
                                        const OdfStyleMap& styles) {
    std::optional<OdfTextProps> props = paragraph_props;
    if (run.style_name)
        props = odf_resolve_text_props(styles, *run.style_name);
    if (!props || (!props->font_size && !props->font_name && !props->color && !props->background_color))
        return {};
    core::TextStyling styling;
    styling.font_size = props->font_size;
    styling.font_name = props->font_name;
    styling.color = props->color;
    styling.background_color = props->background_color;
    return core::presentation_mut(out).text_styling.set(id, std::move(styling));
}

core::Result<core::Inline> text_inline(core::Document& out, const OdtRun& run, const ParagraphDefaults& defaults,
                                       const OdfStyleMap& styles) {
    ZARN_TRY_ASSIGN(const core::NodeId id, take_id(out));
    ZARN_TRY(odf_set_text_styling(out, id, run, defaults.text_props, styles));
    return core::Inline{core::TextInline{id, run.text, run_style(run, defaults.emphasis)}};
}

// The paragraph's pictures that stand before run `run_index`, from
// `next` on, as inline images; a picture that cannot be had leaves none.
core::Result<void> push_images_before(core::Document& out, const OdtParagraph& paragraph, std::size_t run_index,
                                      std::size_t& next, OdfImageAssets* images,
                                      std::vector<core::Inline>& inlines) {
    for (; next < paragraph.images.size() && paragraph.images[next].run_index <= run_index; ++next) {
        const std::optional<std::uint64_t> asset = images ? images->asset_for(out, paragraph.images[next].href)
                                                          : std::nullopt;
        if (!asset)
            continue;
        ZARN_TRY_ASSIGN(const core::NodeId id, take_id(out));
        inlines.push_back(core::Inline{core::InlineImage{id, core::ImageRef{*asset}, std::nullopt}});
    }
    return {};
}

// Runs with text in order, the pictures between them where they stand;
// consecutive runs with the same link become one link inline around their
// text inlines, its id taken after theirs.
core::Result<std::vector<core::Inline>> odf_paragraph_inlines(core::Document& out, const OdtParagraph& paragraph,
                                                              const OdfStyleMap& styles, core::SeenUrls& seen_urls,
                                                              OdfImageAssets* images,
                                                              StyleBold style_bold = StyleBold::Emphasis) {
    const ParagraphDefaults defaults = paragraph_defaults(paragraph, styles, style_bold);
    // Each run with text, with its position among all the runs.
    std::vector<std::pair<const OdtRun*, std::size_t>> runs;
    runs.reserve(paragraph.runs.size());
    for (std::size_t index = 0; index < paragraph.runs.size(); ++index)
        if (!paragraph.runs[index].text.empty())
            runs.emplace_back(&paragraph.runs[index], index);
    std::size_t next_image = 0;
    const auto image_due = [&](std::size_t run_index) {
        return next_image < paragraph.images.size() && paragraph.images[next_image].run_index <= run_index;
    };

    std::vector<core::Inline> inlines;
    inlines.reserve(runs.size() + paragraph.images.size());
    for (std::size_t i = 0; i < runs.size();) {
        ZARN_TRY(push_images_before(out, paragraph, runs[i].second, next_image, images, inlines));
        const OdtRun& run = *runs[i].first;
        if (!run.link) {
            ZARN_TRY_ASSIGN(core::Inline text, text_inline(out, run, defaults, styles));
            inlines.push_back(std::move(text));
            ++i;
            continue;
        }
        const std::string& url = *run.link;
        std::vector<core::Inline> children;
        // A picture between two runs of a link ends the link inline.
        for (; i < runs.size() && runs[i].first->link && *runs[i].first->link == url &&
               (children.empty() || !image_due(runs[i].second));
             ++i) {
            ZARN_TRY_ASSIGN(core::Inline text, text_inline(out, *runs[i].first, defaults, styles));
            children.push_back(std::move(text));
        }
        ZARN_TRY_ASSIGN(const core::NodeId id, take_id(out));
        core::register_hyperlink(out, seen_urls, url);
        inlines.push_back(core::Inline{core::LinkInline{id, url, std::move(children)}});
    }
    ZARN_TRY(push_images_before(out, paragraph, SIZE_MAX, next_image, images, inlines));
    return inlines;
}

// Paragraph blocks of the paragraphs with text, never headings, no layout;
// their comments join `comments`.
core::Result<std::vector<core::Block>> odf_note_blocks(core::Document& out, const std::vector<OdtParagraph>& paragraphs,
                                                       const OdfStyleMap& styles, core::SeenUrls& seen_urls,
                                                       PendingComments& comments, OdfImageAssets* images) {
    std::vector<core::Block> blocks;
    for (const OdtParagraph& paragraph : paragraphs) {
        ZARN_TRY_ASSIGN(std::vector<core::Inline> inlines,
                        odf_paragraph_inlines(out, paragraph, styles, seen_urls, images));
        if (inlines.empty()) {
            note_comments(comments, paragraph.comments, std::nullopt);
            continue;
        }
        ZARN_TRY_ASSIGN(const core::NodeId id, take_id(out));
        note_comments(comments, paragraph.comments, id);
        blocks.push_back(core::Block{core::ParagraphBlock{id, std::move(inlines)}});
    }
    return blocks;
}

// A layout entry only when the style gives a recognised alignment or a margin.
core::Result<void> set_block_layout(core::Document& out, core::NodeId id, const OdfParagraphProps& props) {
    std::optional<core::Alignment> alignment;
    if (props.text_align)
        alignment = core::parse_alignment(*props.text_align);
    if (!alignment && !props.margin_left && !props.margin_right && !props.margin_top && !props.margin_bottom)
        return {};
    core::BlockLayout layout;
    layout.alignment = alignment;
    layout.indent_left = props.margin_left;
    layout.indent_right = props.margin_right;
    layout.space_before = props.margin_top;
    layout.space_after = props.margin_bottom;
    return core::presentation_mut(out).block_layout.set(id, std::move(layout));
}

core::Result<void> convert_paragraph(core::Document& out, const OdtParagraph& paragraph, const OdfStyleMap& styles,
                                     core::SeenUrls& seen_urls, PendingComments& comments, OdfImageAssets& images) {
    std::uint8_t level = paragraph.outline_level;
    if (paragraph.style_name && level == 0)
        level = odf_resolve_outline_level(styles, *paragraph.style_name);
    ZARN_TRY_ASSIGN(std::vector<core::Inline> inlines,
                    odf_paragraph_inlines(out, paragraph, styles, seen_urls, &images,
                                          level > 0 ? StyleBold::HeadingLook : StyleBold::Emphasis));
    if (inlines.empty()) {
        note_comments(comments, paragraph.comments, std::nullopt);
        return {};
    }
    ZARN_TRY_ASSIGN(const core::NodeId id, take_id(out));
    note_comments(comments, paragraph.comments, id);
    if (paragraph.style_name)
        ZARN_TRY(set_block_layout(out, id, odf_resolve_paragraph_props(styles, *paragraph.style_name)));
    if (level > 0) {
        core::clear_uniform_heading_bold(inlines);
        out.content.push_back(core::Block{core::HeadingBlock{id, level, std::move(inlines)}});
    } else
        out.content.push_back(core::Block{core::ParagraphBlock{id, std::move(inlines)}});
    return {};
}

// The number the next top-level item would take after the last list of each
// list style, and after each list with an xml:id, for a list that numbers
// on from the one before (text:continue-numbering) or from a named one
// (text:continue-list). At most one entry per list of the body.
struct ContinuedNumbers {
    std::unordered_map<std::string, std::uint64_t> by_style;
    std::unordered_map<std::string, std::uint64_t> by_id;
};

// The format of `level` of a list with style `style_name`: unordered when
// the style is unknown.
core::ListLevelFormat list_level_format(const OdtBody& body, const std::optional<std::string>& style_name,
                                        std::uint8_t level) {
    if (!style_name)
        return {};
    auto found = body.list_styles.find(*style_name);
    if (found == body.list_styles.end())
        return {};
    return found->second.levels[std::min<std::size_t>(level, odf_list_levels - 1)];
}

// Items without text leave no item and a list without such items no block;
// their ids stay taken. The list's id comes first, then per item its own
// and its paragraphs'; the lists nested in it take theirs as they close.
core::Result<void> convert_list(core::Document& out, const OdtList& list, const OdtBody& body,
                                const OdfStyleMap& styles, core::SeenUrls& seen_urls, ContinuedNumbers& continued,
                                PendingComments& comments, OdfImageAssets& images) {
    ZARN_TRY_ASSIGN(const core::NodeId list_id, take_id(out));
    core::ListNesting nesting;
    std::uint64_t top_items = 0;
    core::ListLevelFormat top_format = list_level_format(body, list.style_name, 0);
    const std::string style_key = list.style_name.value_or(std::string());
    if (list.continue_list) {
        if (auto found = continued.by_id.find(*list.continue_list); found != continued.by_id.end())
            top_format.start = found->second;
    } else if (list.continue_numbering) {
        if (auto found = continued.by_style.find(style_key); found != continued.by_style.end())
            top_format.start = found->second;
    }
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        ZARN_TRY_ASSIGN(const core::NodeId item_id, take_id(out));
        ZARN_TRY_ASSIGN(std::vector<core::Block> blocks, odf_note_blocks(out, list.items[i], styles, seen_urls, comments, &images));
        if (blocks.empty())
            continue;
        const std::uint8_t level = i < list.levels.size() ? list.levels[i] : 0;
        const core::ListLevelFormat format = level == 0 ? top_format : list_level_format(body, list.style_name, level);
        auto added = nesting.add(out, level, format, core::ListItem{item_id, std::move(blocks)});
        if (!added.ok())
            return core::Failure{odf_error_context(std::move(added).error(), "allocating ODF node")};
        if (level == 0)
            ++top_items;
    }
    const std::uint64_t next = core::saturating_add(top_format.start, top_items);
    continued.by_style[style_key] = next;
    if (list.xml_id)
        continued.by_id[*list.xml_id] = next;
    auto finished = nesting.finish(out);
    if (!finished.ok())
        return core::Failure{odf_error_context(std::move(finished).error(), "allocating ODF node")};
    if (!finished.value())
        return {};
    // The outermost list keeps the id taken before its items.
    auto& block = std::get<core::ListBlock>(finished.value()->value);
    block.id = list_id;
    out.content.push_back(std::move(*finished.value()));
    return {};
}

// A header or footer section of the running paragraphs, when any has text.
core::Result<void> push_page_section(core::Document& out, const std::vector<OdtParagraph>& paragraphs,
                                     core::SectionRoleKind role, const OdfStyleMap& styles,
                                     core::SeenUrls& seen_urls, PendingComments& comments, OdfImageAssets& images) {
    ZARN_TRY_ASSIGN(std::vector<core::Block> blocks,
                    odf_note_blocks(out, paragraphs, styles, seen_urls, comments, &images));
    if (blocks.empty())
        return {};
    ZARN_TRY_ASSIGN(const core::NodeId id, take_id(out));
    out.content.push_back(core::Block{core::SectionBlock{id, core::SectionRole{role, {}}, std::move(blocks)}});
    return {};
}

// The comments of a text document's table, each anchored to its cell, which
// the table block at `position` holds in the same rows and order.
void note_table_comments(PendingComments& pending, const OdtTable& table, const core::Document& out,
                         std::size_t position) {
    for (std::size_t row = 0; row < table.rows.size(); ++row)
        for (std::size_t cell = 0; cell < table.rows[row].size(); ++cell)
            if (!table.rows[row][cell].comments.empty())
                note_comments(pending, table.rows[row][cell].comments, table_cell_id(out, position, row, cell));
}

core::Result<void> convert_text(core::Document& out, const OdtBody& body, const OdfStyleMap& styles,
                                core::SeenUrls& seen_urls, OdfImageAssets& images) {
    PendingComments comments;
    ZARN_TRY(push_page_section(out, body.header, core::SectionRoleKind::Header, styles, seen_urls, comments, images));
    ContinuedNumbers continued;
    for (const OdtBlock& block : body.blocks) {
        if (const auto* paragraph = std::get_if<OdtParagraph>(&block)) {
            ZARN_TRY(convert_paragraph(out, *paragraph, styles, seen_urls, comments, images));
        } else if (const auto* table = std::get_if<OdtTable>(&block)) {
            const core::PageTable tables[] = {odt_page_table(*table)};
            const std::size_t position = out.content.size();
            ZARN_TRY(core::push_table_blocks(out, tables));
            note_table_comments(comments, *table, out, position);
        } else if (const auto* list = std::get_if<OdtList>(&block)) {
            ZARN_TRY(convert_list(out, *list, body, styles, seen_urls, continued, comments, images));
        }
    }
    ZARN_TRY_ASSIGN(std::vector<core::Block> footnotes,
                    odf_note_blocks(out, body.notes.footnotes, styles, seen_urls, comments, &images));
    ZARN_TRY(core::push_section(out, "footnotes", std::move(footnotes)));
    ZARN_TRY_ASSIGN(std::vector<core::Block> endnotes,
                    odf_note_blocks(out, body.notes.endnotes, styles, seen_urls, comments, &images));
    ZARN_TRY(core::push_section(out, "endnotes", std::move(endnotes)));
    ZARN_TRY(push_page_section(out, body.footer, core::SectionRoleKind::Footer, styles, seen_urls, comments, images));
    return core::push_comment_section(out, std::move(comments));
}

// The fewest identifiers a sheet's table takes: one per row and one per
// cell, the empty cells that fill the columns before a value included.
std::uint64_t sheet_fewest_ids(const OdsSheet& sheet) {
    std::uint64_t ids = 0;
    for (const OdsRow& row : sheet.rows) {
        std::uint64_t width = 0;
        if (!row.cells.empty())
            width = core::saturating_add(row.cells.back().column, row.cells.back().repeat);
        const std::uint64_t per_row = core::saturating_add(std::min(width, limits::ods_max_row_cells), 1);
        ids = core::saturating_add(ids, core::checked_mul(per_row, row.repeat).value_or(UINT64_MAX));
    }
    return ids;
}

core::Result<void> convert_sheets(core::Document& out, const OdfDocument& document, std::uint64_t count,
                                  const core::PageFilter& pages, OdfImageAssets& images) {
    const auto& sheets = std::get<std::vector<OdsSheet>>(document.body);
    for (std::uint64_t index = 0; index < count; ++index) {
        if (!pages.contains(index))
            continue;
        // A sheet that cannot fit in the identifiers left fails before its
        // table is built: millions of cells would otherwise be laid out
        // only to be dropped.
        const std::uint64_t used = std::min(out.next_node_id.load(), core::limits::max_node_ids);
        if (sheet_fewest_ids(sheets[index]) > core::limits::max_node_ids - used)
            return core::Failure{odf_error_context(core::Error("NodeId allocation limit exceeded"), "allocating ODF node")};
        const std::size_t first = out.content.size();
        ZARN_TRY(core::push_page_break(out));
        ZARN_TRY(core::push_sheet_heading(out, sheets[index].name));
        std::vector<OdsCommentPlace> places;
        const std::size_t position = out.content.size();
        ZARN_TRY(odf_push_sheet_table(out, sheets[index], places));
        // The sheet's comments follow its table on its page: those of its
        // stored cells in table order, then those of cells without a node.
        PendingComments comments;
        for (const OdsCommentPlace& place : places)
            note_comments(comments, *place.comments, table_cell_id(out, position, place.row, place.cell));
        note_comments(comments, sheets[index].comments, std::nullopt);
        ZARN_TRY(core::push_comment_section(out, std::move(comments)));
        // A sheet's drawings are listed without a place.
        for (const std::string& href : sheets[index].image_refs)
            (void)images.asset_for(out, href);
        core::PageDef page;
        page.index = index;
        page.name = sheets[index].name;
        core::finish_page(out, first, std::move(page));
    }
    return {};
}

// The slide's pictures that stand before paragraph `paragraph_index`, from
// `next` on, as image blocks; a picture that cannot be had leaves none.
core::Result<void> push_slide_images(core::Document& out, const OdpSlide& slide, std::size_t paragraph_index,
                                     std::size_t& next, OdfImageAssets& images) {
    for (; next < slide.images.size() && slide.images[next].paragraph_index <= paragraph_index; ++next) {
        const std::optional<std::uint64_t> asset = images.asset_for(out, slide.images[next].href);
        if (!asset)
            continue;
        ZARN_TRY_ASSIGN(const core::NodeId id, take_id(out));
        out.content.push_back(core::Block{core::ImageBlock{id, core::ImageRef{*asset}, std::nullopt}});
    }
    return {};
}

// Titles and subtitles become headings of their level, the pictures stand
// among them; the notes a section whose id comes before its paragraph's.
core::Result<void> convert_slide(core::Document& out, const OdpSlide& slide, std::uint64_t index,
                                 const std::optional<OdfPageSize>& size, OdfImageAssets& images) {
    const std::size_t first = out.content.size();
    ZARN_TRY(core::push_page_break(out));
    std::size_t next_image = 0;
    for (std::size_t position = 0; position < slide.paragraphs.size(); ++position) {
        ZARN_TRY(push_slide_images(out, slide, position, next_image, images));
        const OdpParagraph& paragraph = slide.paragraphs[position];
        if (paragraph.text.empty())
            continue;
        ZARN_TRY_ASSIGN(const core::NodeId block_id, take_id(out));
        ZARN_TRY_ASSIGN(const core::NodeId inline_id, take_id(out));
        std::vector<core::Inline> inlines;
        inlines.push_back(core::Inline{core::TextInline{inline_id, paragraph.text, {}}});
        if (paragraph.level != 0)
            out.content.push_back(core::Block{core::HeadingBlock{block_id, paragraph.level, std::move(inlines)}});
        else
            out.content.push_back(core::Block{core::ParagraphBlock{block_id, std::move(inlines)}});
    }
    ZARN_TRY(push_slide_images(out, slide, SIZE_MAX, next_image, images));
    if (slide.notes && !slide.notes->empty()) {
        ZARN_TRY_ASSIGN(const core::NodeId section_id, take_id(out));
        ZARN_TRY_ASSIGN(core::Block paragraph, core::paragraph_from_text(out, *slide.notes));
        std::vector<core::Block> children;
        children.push_back(std::move(paragraph));
        out.content.push_back(
            core::Block{core::SectionBlock{section_id, core::section_role_from_name("notes"), std::move(children)}});
    }
    core::PageDef page;
    page.index = index;
    if (size) {
        page.width = size->width;
        page.height = size->height;
    }
    core::finish_page(out, first, std::move(page));
    return {};
}

}  // namespace

core::Result<core::Document> odf_to_document(const OdfDocument& document, core::DiagnosticsSink& sink,
                                             std::uint64_t max_pages, const core::PageFilter& pages) {
    core::Document out = core::new_document();
    out.metadata = odf_metadata(document);
    for (const std::string& text : document.parse_warnings)
        sink.warning(core::new_warning("OdfParse", text));
    core::SeenUrls seen_urls;
    OdfImageAssets images(document, sink);
    if (const auto* body = std::get_if<OdtBody>(&document.body)) {
        ZARN_TRY(convert_text(out, *body, document.styles, seen_urls, images));
        // Pictures of tables and of notes are listed without a place.
        images.add_unplaced(out);
    } else if (const auto* sheets = std::get_if<std::vector<OdsSheet>>(&document.body)) {
        ZARN_TRY(convert_sheets(out, document, std::min<std::uint64_t>(sheets->size(), max_pages), pages, images));
    } else {
        const auto& slides = std::get<std::vector<OdpSlide>>(document.body);
        const std::uint64_t count = std::min<std::uint64_t>(slides.size(), max_pages);
        for (std::uint64_t index = 0; index < count; ++index)
            if (pages.contains(index))
                ZARN_TRY(convert_slide(out, slides[index], index, document.slide_size, images));
    }
    // A header's, master page's or background's pictures are listed last.
    images.add_package_pictures(out);
    return out;
}

}  // namespace zarn::odf
