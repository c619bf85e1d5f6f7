#include "rtf/src/convert.h"

#include "core/src/document/builders.h"
#include "rtf/src/image/read_picture.h"
#include "rtf/src/page.h"

#include <span>

namespace zarn::rtf {

namespace {

std::optional<core::Alignment> alignment_of(RtfAlignment alignment) {
    switch (alignment) {
    case RtfAlignment::Left: return core::Alignment::Left;
    case RtfAlignment::Center: return core::Alignment::Center;
    case RtfAlignment::Right: return core::Alignment::Right;
    case RtfAlignment::Justify: return core::Alignment::Justify;
    case RtfAlignment::None: return std::nullopt;
    }
    return std::nullopt;
}

core::Result<void> convert_paragraph(core::Document& out, core::SeenUrls& seen, RtfParagraph& paragraph) {
    std::vector<core::Inline> inlines;
    for (const RtfRun& run : paragraph.runs) {
        if (run.flags.hidden)
            continue;
        core::StyledRun styled;
        styled.text = run.text;
        styled.styling.font_size = run.font_size;
        if (run.font_name)
            styled.styling.font_name = *run.font_name;
        styled.styling.color = run.color;
        styled.styling.background_color = run.background;
        if (run.hyperlink)
            styled.url = std::string_view(*run.hyperlink);
        styled.style = core::TextStyle{run.flags.bold,        run.flags.italic,      run.flags.underline,
                                       run.flags.strikethrough, run.flags.superscript, run.flags.subscript};
        auto pushed = core::push_styled_run(out, seen, inlines, styled);
        if (!pushed.ok())
            return std::move(pushed).error().with_context("emitting RTF run");
    }
    if (inlines.empty())
        return {};
    auto id = core::alloc_node_id(out);
    if (!id.ok())
        return std::move(id).error().with_context("allocating RTF block node");
    core::Block& block = out.content.emplace_back();
    block.value.emplace<core::ParagraphBlock>(core::ParagraphBlock{id.value(), std::move(inlines)});

    std::optional<core::Alignment> alignment = alignment_of(paragraph.alignment);
    if (alignment || paragraph.space_before || paragraph.space_after || paragraph.left_indent ||
        paragraph.right_indent) {
        core::BlockLayout layout;
        layout.alignment = alignment;
        layout.indent_left = paragraph.left_indent;
        layout.indent_right = paragraph.right_indent;
        layout.space_before = paragraph.space_before;
        layout.space_after = paragraph.space_after;
        ZARN_TRY(core::presentation_mut(out).block_layout.set(id.value(), layout));
    }
    return {};
}

core::Result<void> convert_picture(core::Document& out, const RtfPicture& picture) {
    std::optional<core::PageImage> image = rtf_read_picture(picture);
    if (!image)
        return {};
    core::ImageAsset asset;
    asset.data = std::move(image->data);
    asset.filter = image->format;
    asset.width = image->width;
    asset.height = image->height;
    asset.bits_per_component = image->bits_per_component;
    out.images.push_back(std::move(asset));
    ZARN_TRY_ASSIGN(core::NodeId id, core::alloc_node_id(out));
    out.content.emplace_back().value.emplace<core::ImageBlock>(
        core::ImageBlock{id, core::ImageRef{out.images.size() - 1}, std::nullopt});
    return {};
}

}  // namespace

core::Result<core::Document> rtf_build_document(RtfDocument document) {
    core::Document out = core::new_document();
    out.metadata = rtf_metadata(document);
    core::SeenUrls seen;
    for (const RtfBlockRef& ref : document.order) {
        switch (ref.kind) {
        case RtfBlockKind::Paragraph: {
            RtfParagraph& paragraph = document.paragraphs[ref.index];
            ZARN_TRY(convert_paragraph(out, seen, paragraph));
            // Dropped at once, so the two forms of the text never both stand whole.
            paragraph.runs = std::vector<RtfRun>();
            break;
        }
        case RtfBlockKind::Table: {
            core::PageTable table = rtf_page_table(document.tables[ref.index]);
            ZARN_TRY(core::push_table_blocks(out, std::span<const core::PageTable>(&table, 1)));
            document.tables[ref.index] = RtfTable{};
            break;
        }
        case RtfBlockKind::Picture: {
            RtfPicture& picture = document.pictures[ref.index];
            ZARN_TRY(convert_picture(out, picture));
            picture.data = std::vector<std::uint8_t>();
            break;
        }
        }
    }
    return out;
}

}  // namespace zarn::rtf
