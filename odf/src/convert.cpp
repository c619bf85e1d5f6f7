#include "odf/src/convert.h"

#include "core/src/document/builders.h"
#include "core/src/document/document.h"
#include "core/src/checked.h"
#include "core/src/document/keywords.h"
#include "core/src/limits.h"
#include "odf/src/image_assets.h"
#include "odf/src/limits.h"
#include "odf/src/odf_common.h"
#include "odf/src/page.h"

#include <algorithm>
#include <cstdint>
#include <optional>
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

// What a paragraph's style lends the runs that do not say otherwise.
struct ParagraphDefaults {
    OdfEmphasis emphasis;
    std::optional<OdfTextProps> text_props;
};

ParagraphDefaults paragraph_defaults(const OdtParagraph& paragraph, const OdfStyleMap& styles) {
    if (!paragraph.style_name)
        return {};
    return {odf_resolve_style(styles, *paragraph.style_name), odf_resolve_text_props(styles, *paragraph.style_name)};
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
                                                              OdfImageAssets* images) {
    const ParagraphDefaults defaults = paragraph_defaults(paragraph, styles);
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

// Paragraph blocks of the paragraphs with text, never headings, no layout.
core::Result<std::vector<core::Block>> odf_note_blocks(core::Document& out, const std::vector<OdtParagraph>& paragraphs,
                                                       const OdfStyleMap& styles, core::SeenUrls& seen_urls,
                                                       OdfImageAssets* images) {
    std::vector<core::Block> blocks;
    for (const OdtParagraph& paragraph : paragraphs) {
        ZARN_TRY_ASSIGN(std::vector<core::Inline> inlines,
                        odf_paragraph_inlines(out, paragraph, styles, seen_urls, images));
        if (inlines.empty())
            continue;
        ZARN_TRY_ASSIGN(const core::NodeId id, take_id(out));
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
                                     core::SeenUrls& seen_urls, OdfImageAssets& images) {
    ZARN_TRY_ASSIGN(std::vector<core::Inline> inlines,
                    odf_paragraph_inlines(out, paragraph, styles, seen_urls, &images));
    if (inlines.empty())
        return {};
    ZARN_TRY_ASSIGN(const core::NodeId id, take_id(out));
    std::uint8_t level = paragraph.outline_level;
    if (paragraph.style_name) {
        if (level == 0)
            level = odf_resolve_outline_level(styles, *paragraph.style_name);
        ZARN_TRY(set_block_layout(out, id, odf_resolve_paragraph_props(styles, *paragraph.style_name)));
    }
    if (level > 0)
        out.content.push_back(core::Block{core::HeadingBlock{id, level, std::move(inlines)}});
    else
        out.content.push_back(core::Block{core::ParagraphBlock{id, std::move(inlines)}});
    return {};
}

// Items without text and a list without such items leave no block; their
// ids stay taken.
core::Result<void> convert_list(core::Document& out, const OdtList& list, const OdfStyleMap& styles,
                                core::SeenUrls& seen_urls, OdfImageAssets& images) {
    ZARN_TRY_ASSIGN(const core::NodeId list_id, take_id(out));
    std::vector<core::ListItem> items;
    for (const OdtListItem& item : list.items) {
        ZARN_TRY_ASSIGN(const core::NodeId item_id, take_id(out));
        ZARN_TRY_ASSIGN(std::vector<core::Block> blocks, odf_note_blocks(out, item, styles, seen_urls, &images));
        if (!blocks.empty())
            items.push_back(core::ListItem{item_id, std::move(blocks)});
    }
    if (items.empty())
        return {};
    out.content.push_back(core::Block{core::ListBlock{list_id, std::move(items), core::ListKind::Unordered, 1}});
    return {};
}

core::Result<void> convert_text(core::Document& out, const OdtBody& body, const OdfStyleMap& styles,
                                core::SeenUrls& seen_urls, OdfImageAssets& images) {
    for (const OdtBlock& block : body.blocks) {
        if (const auto* paragraph = std::get_if<OdtParagraph>(&block)) {
            ZARN_TRY(convert_paragraph(out, *paragraph, styles, seen_urls, images));
        } else if (const auto* table = std::get_if<OdtTable>(&block)) {
            const core::PageTable tables[] = {odt_page_table(*table)};
            ZARN_TRY(core::push_table_blocks(out, tables));
        } else if (const auto* list = std::get_if<OdtList>(&block)) {
            ZARN_TRY(convert_list(out, *list, styles, seen_urls, images));
        }
    }
    ZARN_TRY_ASSIGN(std::vector<core::Block> footnotes, odf_note_blocks(out, body.notes.footnotes, styles, seen_urls, &images));
    ZARN_TRY(core::push_section(out, "footnotes", std::move(footnotes)));
    ZARN_TRY_ASSIGN(std::vector<core::Block> endnotes, odf_note_blocks(out, body.notes.endnotes, styles, seen_urls, &images));
    ZARN_TRY(core::push_section(out, "endnotes", std::move(endnotes)));
    return {};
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
                                  OdfImageAssets& images) {
    const auto& sheets = std::get<std::vector<OdsSheet>>(document.body);
    for (std::uint64_t index = 0; index < count; ++index) {
        // A sheet that cannot fit in the identifiers left fails before its
        // table is built: millions of cells would otherwise be laid out
        // only to be dropped.
        const std::uint64_t used = std::min(out.next_node_id.load(), core::limits::max_node_ids);
        if (sheet_fewest_ids(sheets[index]) > core::limits::max_node_ids - used)
            return core::Failure{odf_error_context(core::Error("NodeId allocation limit exceeded"), "allocating ODF node")};
        ZARN_TRY(core::push_page_break(out));
        const std::vector<core::PageTable> tables = odf_page_tables(document, index);
        ZARN_TRY(core::push_table_blocks(out, tables));
        // A sheet's drawings are listed without a place.
        for (const std::string& href : sheets[index].image_refs)
            (void)images.asset_for(out, href);
    }
    return {};
}

// Titles and subtitles become headings of their level; the notes a section
// whose id comes before its paragraph's.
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

core::Result<void> convert_slide(core::Document& out, const OdpSlide& slide, OdfImageAssets& images) {
    ZARN_TRY(core::push_page_break(out));
    std::size_t next_image = 0;
    for (std::size_t index = 0; index < slide.paragraphs.size(); ++index) {
        ZARN_TRY(push_slide_images(out, slide, index, next_image, images));
        const OdpParagraph& paragraph = slide.paragraphs[index];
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
    if (!slide.notes || slide.notes->empty())
        return {};
    ZARN_TRY_ASSIGN(const core::NodeId section_id, take_id(out));
    ZARN_TRY_ASSIGN(core::Block paragraph, core::paragraph_from_text(out, *slide.notes));
    std::vector<core::Block> children;
    children.push_back(std::move(paragraph));
    out.content.push_back(
        core::Block{core::SectionBlock{section_id, core::section_role_from_name("notes"), std::move(children)}});
    return {};
}

}  // namespace

core::Result<core::Document> odf_to_document(const OdfDocument& document, core::DiagnosticsSink& sink,
                                             std::uint64_t max_pages) {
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
        ZARN_TRY(convert_sheets(out, document, std::min<std::uint64_t>(sheets->size(), max_pages), images));
    } else {
        const auto& slides = std::get<std::vector<OdpSlide>>(document.body);
        const std::uint64_t count = std::min<std::uint64_t>(slides.size(), max_pages);
        for (std::uint64_t index = 0; index < count; ++index)
            ZARN_TRY(convert_slide(out, slides[index], images));
    }
    // A header's, master page's or background's pictures are listed last.
    images.add_package_pictures(out);
    return out;
}

}  // namespace zarn::odf
