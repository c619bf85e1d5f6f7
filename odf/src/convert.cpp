#include "odf/src/convert.h"

#include "core/src/document/builders.h"
#include "core/src/document/document.h"
#include "core/src/checked.h"
#include "core/src/document/heading_bold.h"
#include "core/src/document/keywords.h"
#include "core/src/document/list_nesting.h"
#include "core/src/limits.h"
#include "odf/src/limits.h"
#include "odf/src/odf_common.h"
#include "odf/src/page.h"

#include <algorithm>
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

// Runs with text in order; consecutive runs with the same link become one
// link inline around their text inlines, its id taken after theirs.
core::Result<std::vector<core::Inline>> odf_paragraph_inlines(core::Document& out, const OdtParagraph& paragraph,
                                                              const OdfStyleMap& styles, core::SeenUrls& seen_urls,
                                                              StyleBold style_bold = StyleBold::Emphasis) {
    const ParagraphDefaults defaults = paragraph_defaults(paragraph, styles, style_bold);
    std::vector<const OdtRun*> runs;
    runs.reserve(paragraph.runs.size());
    for (const OdtRun& run : paragraph.runs)
        if (!run.text.empty())
            runs.push_back(&run);

    std::vector<core::Inline> inlines;
    for (std::size_t i = 0; i < runs.size();) {
        const OdtRun& run = *runs[i];
        if (!run.link) {
            ZARN_TRY_ASSIGN(core::Inline text, text_inline(out, run, defaults, styles));
            inlines.push_back(std::move(text));
            ++i;
            continue;
        }
        const std::string& url = *run.link;
        std::vector<core::Inline> children;
        for (; i < runs.size() && runs[i]->link && *runs[i]->link == url; ++i) {
            ZARN_TRY_ASSIGN(core::Inline text, text_inline(out, *runs[i], defaults, styles));
            children.push_back(std::move(text));
        }
        ZARN_TRY_ASSIGN(const core::NodeId id, take_id(out));
        core::register_hyperlink(out, seen_urls, url);
        inlines.push_back(core::Inline{core::LinkInline{id, url, std::move(children)}});
    }
    return inlines;
}

// Paragraph blocks of the paragraphs with text, never headings, no layout.
core::Result<std::vector<core::Block>> odf_note_blocks(core::Document& out, const std::vector<OdtParagraph>& paragraphs,
                                                       const OdfStyleMap& styles, core::SeenUrls& seen_urls) {
    std::vector<core::Block> blocks;
    for (const OdtParagraph& paragraph : paragraphs) {
        ZARN_TRY_ASSIGN(std::vector<core::Inline> inlines, odf_paragraph_inlines(out, paragraph, styles, seen_urls));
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
                                     core::SeenUrls& seen_urls) {
    std::uint8_t level = paragraph.outline_level;
    if (paragraph.style_name && level == 0)
        level = odf_resolve_outline_level(styles, *paragraph.style_name);
    ZARN_TRY_ASSIGN(std::vector<core::Inline> inlines,
                    odf_paragraph_inlines(out, paragraph, styles, seen_urls,
                                          level > 0 ? StyleBold::HeadingLook : StyleBold::Emphasis));
    if (inlines.empty())
        return {};
    ZARN_TRY_ASSIGN(const core::NodeId id, take_id(out));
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
                                const OdfStyleMap& styles, core::SeenUrls& seen_urls, ContinuedNumbers& continued) {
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
        ZARN_TRY_ASSIGN(std::vector<core::Block> blocks, odf_note_blocks(out, list.items[i], styles, seen_urls));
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
                                     core::SeenUrls& seen_urls) {
    ZARN_TRY_ASSIGN(std::vector<core::Block> blocks, odf_note_blocks(out, paragraphs, styles, seen_urls));
    if (blocks.empty())
        return {};
    ZARN_TRY_ASSIGN(const core::NodeId id, take_id(out));
    out.content.push_back(core::Block{core::SectionBlock{id, core::SectionRole{role, {}}, std::move(blocks)}});
    return {};
}

core::Result<void> convert_text(core::Document& out, const OdtBody& body, const OdfStyleMap& styles,
                                core::SeenUrls& seen_urls) {
    ZARN_TRY(push_page_section(out, body.header, core::SectionRoleKind::Header, styles, seen_urls));
    ContinuedNumbers continued;
    for (const OdtBlock& block : body.blocks) {
        if (const auto* paragraph = std::get_if<OdtParagraph>(&block)) {
            ZARN_TRY(convert_paragraph(out, *paragraph, styles, seen_urls));
        } else if (const auto* table = std::get_if<OdtTable>(&block)) {
            const core::PageTable tables[] = {odt_page_table(*table)};
            ZARN_TRY(core::push_table_blocks(out, tables));
        } else if (const auto* list = std::get_if<OdtList>(&block)) {
            ZARN_TRY(convert_list(out, *list, body, styles, seen_urls, continued));
        }
    }
    ZARN_TRY_ASSIGN(std::vector<core::Block> footnotes, odf_note_blocks(out, body.notes.footnotes, styles, seen_urls));
    ZARN_TRY(core::push_section(out, "footnotes", std::move(footnotes)));
    ZARN_TRY_ASSIGN(std::vector<core::Block> endnotes, odf_note_blocks(out, body.notes.endnotes, styles, seen_urls));
    ZARN_TRY(core::push_section(out, "endnotes", std::move(endnotes)));
    return push_page_section(out, body.footer, core::SectionRoleKind::Footer, styles, seen_urls);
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

core::Result<void> convert_sheets(core::Document& out, const OdfDocument& document, std::uint64_t count) {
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
    }
    return {};
}

// Titles and subtitles become headings of their level; the notes a section
// whose id comes before its paragraph's.
core::Result<void> convert_slide(core::Document& out, const OdpSlide& slide) {
    ZARN_TRY(core::push_page_break(out));
    for (const OdpParagraph& paragraph : slide.paragraphs) {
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
    if (const auto* body = std::get_if<OdtBody>(&document.body)) {
        ZARN_TRY(convert_text(out, *body, document.styles, seen_urls));
    } else if (const auto* sheets = std::get_if<std::vector<OdsSheet>>(&document.body)) {
        ZARN_TRY(convert_sheets(out, document, std::min<std::uint64_t>(sheets->size(), max_pages)));
    } else {
        const auto& slides = std::get<std::vector<OdpSlide>>(document.body);
        const std::uint64_t count = std::min<std::uint64_t>(slides.size(), max_pages);
        for (std::uint64_t index = 0; index < count; ++index)
            ZARN_TRY(convert_slide(out, slides[index]));
    }
    return out;
}

}  // namespace zarn::odf
