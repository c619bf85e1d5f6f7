/*
 * Turns a parsed presentation into the core document model, one page per selected slide. For each
 * slide it pushes a page break, walks the shapes in order to emit headings, paragraphs, lists and
 * images, then adds tables and speaker notes and finishes the page. The output document and the
 * set of seen URLs are shared by all slides and passed down to the helpers. Errors travel up
 * through the Result values and end the conversion, whereas a picture over the byte limit only
 * causes a warning.
 */
#include "pptx/src/convert.h"

#include "core/src/document/builders.h"
#include "core/src/document/image_assets.h"
#include "core/src/format.h"
#include "core/src/limits.h"
#include "core/src/document/keywords.h"
#include "core/src/document/page_assign.h"
#include "pptx/src/page.h"
#include "pptx/src/pptx_common.h"

#include <algorithm>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace zarn::pptx {

namespace {

enum class PendingKind : std::uint8_t { None, Unordered, Ordered };

// Bulleted paragraphs that follow one another in a shape gather into one list
// until a paragraph of another kind (or the shape's end) closes it.
struct PendingList {
    std::vector<core::ListItem> items;
    // None goes with an empty item list; a real kind is set just before the first item is added.
    PendingKind kind = PendingKind::None;
};

// Title placeholders make headings: the title level 1, the subtitle level 2.
std::uint8_t heading_level(const PptxShape& shape) {
    // Zero means "not a heading", which covers shapes without a placeholder type as well as types
    // not matched below.
    if (!shape.placeholder_type)
        return 0;
    const std::string& type = *shape.placeholder_type;
    if (type == "title" || type == "ctrTitle")
        return 1;
    if (type == "subTitle")
        return 2;
    return 0;
}

// Allocates an id and, on failure, adds the caller's context so the error tells which kind of node
// was being built.
core::Result<core::NodeId> take_id(const core::Document& out, const char* context) {
    auto id = core::alloc_node_id(out);
    if (!id.ok())
        return pptx_error_context(std::move(id).error(), context);
    return id;
}

// One non-empty run is enough, and a run of spaces counts as text. A paragraph that passes
// therefore has at least one run for paragraph_inlines to push.
bool has_text(const PptxParagraph& paragraph) {
    return std::any_of(paragraph.runs.begin(), paragraph.runs.end(),
                       [](const PptxRun& run) { return !run.text.empty(); });
}

core::Result<std::vector<core::Inline>> paragraph_inlines(core::Document& out, core::SeenUrls& seen_urls,
                                                          const PptxParagraph& paragraph) {
    std::vector<core::Inline> inlines;
    for (const PptxRun& run : paragraph.runs) {
        if (run.text.empty())
            continue;
        core::StyledRun styled;
        styled.text = run.text;
        styled.styling.font_name = run.typeface;
        styled.styling.font_size = run.font_size;
        styled.styling.color = run.color;
        if (run.hyperlink)
            styled.url = *run.hyperlink;
        styled.style.bold = run.bold;
        styled.style.italic = run.italic;
        styled.style.underline = run.underline;
        styled.style.strikethrough = run.strike;
        auto pushed = core::push_styled_run(out, seen_urls, inlines, styled);
        // The inner context names the run and the outer one the paragraph, so the error reads from
        // the wider step to the narrower.
        if (!pushed.ok())
            return pptx_error_context(pptx_error_context(std::move(pushed).error(), "emitting PPTX run"),
                                      "converting PPTX paragraph to inlines");
    }
    return inlines;
}

// Only a recognised alignment gets an entry, so a presentation without one
// gets no presentation layer from here.
core::Result<void> apply_alignment(core::Document& out, const PptxParagraph& paragraph, core::NodeId id) {
    if (!paragraph.alignment)
        return {};
    // An alignment that does not parse is ignored without a warning, and the paragraph keeps its
    // text.
    const std::optional<core::Alignment> alignment = core::parse_alignment(*paragraph.alignment);
    if (!alignment)
        return {};
    core::BlockLayout layout;
    layout.alignment = alignment;
    return core::presentation_mut(out).block_layout.set(id, layout);
}

// Closes the pending list, if it has items, and appends it to the shape's blocks. The list takes
// its id here, after its items and their paragraphs have taken theirs.
core::Result<void> flush_list(const core::Document& out, PendingList& pending, std::vector<core::Block>& blocks) {
    if (pending.items.empty())
        return {};
    ZARN_TRY_ASSIGN(const core::NodeId id, take_id(out, "allocating PPTX list id"));
    core::ListBlock list{id, std::move(pending.items),
                         pending.kind == PendingKind::Ordered ? core::ListKind::Ordered : core::ListKind::Unordered, 1};
    blocks.emplace_back().value = std::move(list);
    // The items were moved from, which leaves the vector in an unspecified state; clearing it
    // makes it reliably empty for the next list.
    pending.items.clear();
    pending.kind = PendingKind::None;
    return {};
}

// Any bullet that is neither a character nor an automatic number gives None, so its paragraph is
// treated as plain text and closes an open list.
PendingKind list_kind(const PptxBullet& bullet) {
    if (std::holds_alternative<PptxBulletChar>(bullet))
        return PendingKind::Unordered;
    if (std::holds_alternative<PptxBulletAutoNumber>(bullet))
        return PendingKind::Ordered;
    return PendingKind::None;
}

// Converts one shape's paragraphs into blocks, gathering neighbouring bullets of the same kind.
// Two character bullets followed by a numbered one give an unordered list of two items and then an
// ordered list of one.
core::Result<void> convert_text_shape(core::Document& out, core::SeenUrls& seen_urls, const PptxShape& shape,
                                      const std::vector<PptxParagraph>& paragraphs) {
    const std::uint8_t level = heading_level(shape);
    PendingList pending;
    // Blocks collect here and reach the document only once the whole shape has converted.
    std::vector<core::Block> blocks;
    for (const PptxParagraph& paragraph : paragraphs) {
        // Skipped before the bullet is looked at, so an empty paragraph between two bullets of the
        // same kind does not split their list.
        if (!has_text(paragraph))
            continue;
        ZARN_TRY_ASSIGN(std::vector<core::Inline> inlines, paragraph_inlines(out, seen_urls, paragraph));
        const PendingKind kind = list_kind(paragraph.bullet);
        if (kind != PendingKind::None) {
            if (pending.kind != kind) {
                // The flush must come before the new kind is set, because it builds the list from
                // the old kind and then resets it to None. For the first bullet there is nothing
                // to flush.
                ZARN_TRY(flush_list(out, pending, blocks));
                pending.kind = kind;
            }
            ZARN_TRY_ASSIGN(const core::NodeId item_id, take_id(out, "allocating PPTX list item id"));
            ZARN_TRY_ASSIGN(const core::NodeId paragraph_id, take_id(out, "allocating PPTX list para id"));
            // The alignment is tied to the paragraph inside the item, not to the item or the list.
            ZARN_TRY(apply_alignment(out, paragraph, paragraph_id));
            std::vector<core::Block> item_blocks;
            item_blocks.push_back(core::Block{core::ParagraphBlock{paragraph_id, std::move(inlines)}});
            pending.items.push_back(core::ListItem{item_id, std::move(item_blocks)});
            continue;
        }
        // Flushing first keeps the earlier bullets ahead of this paragraph in the output.
        ZARN_TRY(flush_list(out, pending, blocks));
        ZARN_TRY_ASSIGN(const core::NodeId id, take_id(out, "allocating PPTX block id"));
        // The level matters only for paragraphs without a list bullet; a bulleted one in a title
        // shape has already become a list item. Each remaining paragraph of a title shape makes
        // its own heading.
        if (level != 0)
            blocks.emplace_back().value = core::HeadingBlock{id, level, std::move(inlines)};
        else
            blocks.emplace_back().value = core::ParagraphBlock{id, std::move(inlines)};
        ZARN_TRY(apply_alignment(out, paragraph, id));
    }
    // A shape that ends in bullets still has its last list open here; without this flush those
    // items would be lost.
    ZARN_TRY(flush_list(out, pending, blocks));
    std::move(blocks.begin(), blocks.end(), std::back_inserter(out.content));
    return {};
}

// The slide's picture of shape `shape`, if it was read, as an image block.
core::Result<void> convert_picture(core::Document& out, core::DiagnosticsSink& sink, const PptxSlide& slide,
                                   std::size_t shape, std::size_t& next_image) {
    // The cursor moves only on a match, so the images must be sorted by shape index. With images
    // for shapes 2 and 5, shape 2 takes the first and the cursor then waits for shape 5.
    if (next_image >= slide.images.size() || slide.images[next_image].shape != shape)
        return {};
    // Advancing before the asset is stored means a picture skipped for the byte limit does not
    // block the later ones.
    const PptxImage& image = slide.images[next_image++];
    const std::optional<std::uint64_t> asset = core::push_image_asset(out, image.data);
    if (!asset) {
        sink.warning(pptx_warning("PptxImageBytesLimit",
                                  core::format("image bytes limit ({}) reached, skipping image",
                                               core::limits::max_document_image_bytes)));
        return {};
    }
    ZARN_TRY_ASSIGN(const core::NodeId id, take_id(out, "allocating PPTX image id"));
    out.content.push_back(core::Block{core::ImageBlock{id, core::ImageRef{*asset}, image.description}});
    return {};
}

core::Result<void> convert_slide(core::Document& out, core::DiagnosticsSink& sink, core::SeenUrls& seen_urls,
                                 const PptxDocument& document, std::uint64_t index) {
    const PptxSlide& slide = document.slides[index];
    // Taken before the page break is pushed, so the start index given to finish_page precedes
    // whatever the break adds.
    const std::size_t first = out.content.size();
    ZARN_TRY(core::push_page_break(out));
    std::size_t next_image = 0;
    for (std::size_t shape = 0; shape < slide.shapes.size(); ++shape) {
        // Content other than paragraphs goes to convert_picture, which does nothing when no image
        // belongs to that shape.
        if (const auto* paragraphs = std::get_if<std::vector<PptxParagraph>>(&slide.shapes[shape].content))
            ZARN_TRY(convert_text_shape(out, seen_urls, slide.shapes[shape], *paragraphs));
        else
            ZARN_TRY(convert_picture(out, sink, slide, shape, next_image));
    }

    // Tables follow all of the slide's text, wherever they sit on it.
    const std::vector<core::PageTable> tables = pptx_slide_tables(slide);
    auto pushed = core::push_table_blocks(out, tables);
    if (!pushed.ok())
        return pptx_error_context(std::move(pushed).error(), "building PPTX table blocks");

    std::optional<std::string> notes = pptx_slide_notes_text(document, index);
    if (notes && !notes->empty()) {
        ZARN_TRY_ASSIGN(core::Block paragraph, core::paragraph_from_text(out, std::move(*notes)));
        std::vector<core::Block> children;
        children.push_back(std::move(paragraph));
        ZARN_TRY(core::push_section(out, "notes", std::move(children)));
    }
    core::PageDef page;
    // The slide's zero-based position in the presentation, not a running count of converted pages:
    // choosing slides 0 and 2 gives pages 0 and 2.
    page.index = index;
    if (document.slide_size) {
        page.width = document.slide_size->width;
        page.height = document.slide_size->height;
    }
    core::finish_page(out, first, std::move(page));
    return {};
}

}  // namespace

core::Result<core::Document> pptx_to_document(PptxDocument document, core::DiagnosticsSink& sink,
                                              std::uint64_t max_pages, const core::PageFilter& pages) {
    core::Document out = core::new_document();
    // The page count stays that of the whole presentation, converted or not.
    out.metadata = std::move(document.metadata);
    core::SeenUrls seen_urls;
    // The cap applies to slide positions before the filter does. With a maximum of 3 and a filter
    // that picks slides 2 and 5, only slide 2 is converted.
    const std::uint64_t count = std::min<std::uint64_t>(document.slides.size(), max_pages);
    for (std::uint64_t index = 0; index < count; ++index)
        if (pages.contains(index))
            ZARN_TRY(convert_slide(out, sink, seen_urls, document, index));
    // The pictures no slide shows (a master's, a layout's) are listed last.
    for (std::vector<std::uint8_t>& picture : document.other_pictures)
        if (!core::push_image_asset(out, std::move(picture)))
            sink.warning(pptx_warning("PptxImageBytesLimit",
                                      core::format("image bytes limit ({}) reached, skipping image",
                                                   core::limits::max_document_image_bytes)));
    return out;
}

}  // namespace zarn::pptx
