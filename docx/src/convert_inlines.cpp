/*
 * Turns the runs of a paragraph into inlines, records paragraph layout, and builds the blocks of
 * paragraphs outside the body. docx_emit_run settles the styling of a run and passes its text on
 * whole, or to push_run_with_images when pictures have to stand between pieces of it. Identifiers
 * are drawn from the document at the moment a node is made, so moving an allocation renumbers what
 * follows. The first failure ends the conversion and is returned, while a picture that cannot be
 * had is just left out.
 */
#include "docx/src/convert_inlines.h"

#include "core/src/document/builders.h"
#include "core/src/document/keywords.h"

#include <algorithm>
#include <array>
#include <utility>

namespace zarn::docx {

namespace {

struct HighlightColor {
    std::string_view name;
    core::Color color;
};

// A name not listed here, such as "none", gives no background colour. The array size is written
// out, so a new entry needs a new count.
constexpr std::array<HighlightColor, 16> highlight_colors = {{
    {"black", {0x00, 0x00, 0x00}},
    {"blue", {0x00, 0x00, 0xFF}},
    {"cyan", {0x00, 0xFF, 0xFF}},
    {"green", {0x00, 0xFF, 0x00}},
    {"magenta", {0xFF, 0x00, 0xFF}},
    {"red", {0xFF, 0x00, 0x00}},
    {"yellow", {0xFF, 0xFF, 0x00}},
    {"white", {0xFF, 0xFF, 0xFF}},
    {"darkBlue", {0x00, 0x00, 0x8B}},
    {"darkCyan", {0x00, 0x8B, 0x8B}},
    {"darkGreen", {0x00, 0x64, 0x00}},
    {"darkMagenta", {0x8B, 0x00, 0x8B}},
    {"darkRed", {0x8B, 0x00, 0x00}},
    {"darkYellow", {0x80, 0x80, 0x00}},
    {"darkGray", {0xA9, 0xA9, 0xA9}},
    {"lightGray", {0xD3, 0xD3, 0xD3}},
}};

// Off and Unset differ: in a paragraph whose style is bold, a run with Off is plain, while a run
// with Unset is bold.
bool resolve_toggle(DocxToggle toggle, bool fallback) {
    switch (toggle) {
    case DocxToggle::On: return true;
    case DocxToggle::Off: return false;
    case DocxToggle::Unset: return fallback;
    }
    return fallback;
}

// A run's text from `begin` to `end` as a styled run; nothing when empty.
core::Result<void> push_text_piece(core::Document& out, core::SeenUrls& seen_urls, std::vector<core::Inline>& inlines,
                                   core::StyledRun styled, const std::string& text, std::size_t begin,
                                   std::size_t end) {
    // Pieces are empty when a picture stands at the very start or end of the text, or directly
    // after another picture; they must not become inlines.
    if (begin >= end)
        return {};
    // `styled` is a copy, so setting its text here leaves the caller's styling ready for the next
    // piece.
    styled.text = std::string_view(text).substr(begin, end - begin);
    auto pushed = core::push_styled_run(out, seen_urls, inlines, styled);
    if (!pushed.ok())
        return std::move(pushed).error().with_context("emitting DOCX run");
    return {};
}

// The run's text with its pictures between the pieces, in order.
core::Result<void> push_run_with_images(core::Document& out, core::SeenUrls& seen_urls,
                                        std::vector<core::Inline>& inlines, const core::StyledRun& styled,
                                        const DocxRun& run, DocxImageAssets& images, DocxImageSource source) {
    // Everything before `done` has been emitted; it never moves back, so no text is repeated or
    // lost.
    std::size_t done = 0;
    for (const DocxRunImage& image : run.extras->images) {
        // The offset is held between `done` and the text's end. With the text "abcdef" and offsets
        // 2, 1 and 9 the cuts fall at 2, 2 and 6: "ab", two pictures in a row, "cdef", the last
        // picture, and an empty tail that is dropped.
        const std::size_t offset = std::min(std::max(image.text_offset, done), run.text.size());
        ZARN_TRY(push_text_piece(out, seen_urls, inlines, styled, run.text, done, offset));
        done = offset;
        const std::optional<std::uint64_t> asset = images.asset_for(out, image.relationship_id, source);
        // The text before the picture is already out and no identifier has been drawn, so skipping
        // leaves no gap in the numbering.
        if (!asset)
            continue;
        auto id = core::alloc_node_id(out);
        if (!id.ok())
            return std::move(id).error().with_context("allocating inline image id");
        inlines.push_back(core::Inline{core::InlineImage{id.value(), core::ImageRef{*asset}, image.description}});
    }
    return push_text_piece(out, seen_urls, inlines, styled, run.text, done, run.text.size());
}

}  // namespace

std::optional<core::Color> docx_highlight_color(std::string_view name) {
    for (const HighlightColor& entry : highlight_colors)
        if (entry.name == name)
            return entry.color;
    return std::nullopt;
}

core::Result<std::vector<core::Inline>> docx_emit_run(core::Document& out, const DocxParagraph& paragraph,
                                                      const DocxStyleMap& styles, core::SeenUrls& seen_urls,
                                                      StyleBold style_bold, DocxImageAssets* images,
                                                      DocxImageSource source) {
    bool default_bold = false;
    bool default_italic = false;
    if (paragraph.style_id) {
        // Under HeadingLook the default stays false, so a run with unset bold is not bold even if
        // the style is. Italic has no such exception and follows the style in headings too.
        if (style_bold == StyleBold::Emphasis)
            default_bold = docx_style_bold(styles, *paragraph.style_id).value_or(false);
        default_italic = docx_style_italic(styles, *paragraph.style_id).value_or(false);
    }
    std::vector<core::Inline> inlines;
    for (const DocxRun& run : paragraph.runs) {
        // Skips the run's note reference and pictures along with its text. Such a picture is not
        // recorded as placed here, so it can still be added later as an unplaced one.
        if (run.hidden)
            continue;
        const DocxRunExtras& extras = *run.extras;
        // The reference does not end the run: any text or pictures of the same run follow it.
        if (extras.note_ref) {
            auto id = core::alloc_node_id(out);
            if (!id.ok())
                return std::move(id).error().with_context("allocating footnote ref id");
            inlines.push_back(core::Inline{core::FootnoteRefInline{id.value(), *extras.note_ref}});
        }
        core::StyledRun styled;
        styled.text = run.text;
        styled.style.bold = resolve_toggle(run.bold, default_bold);
        styled.style.italic = resolve_toggle(run.italic, default_italic);
        styled.style.underline = run.underline;
        styled.style.strikethrough = run.strike;
        styled.styling.font_size = run.font_size;
        styled.styling.font_name = run.font_name.to_optional();
        styled.styling.color = run.color;
        // An unknown highlight name leaves the background unset instead of failing the run.
        if (extras.highlight)
            styled.styling.background_color = docx_highlight_color(*extras.highlight);
        if (extras.hyperlink)
            styled.url = std::string_view(*extras.hyperlink);
        // Without `images` the run's text takes the plain path below in one piece. The `continue`
        // matters, since push_run_with_images has already emitted the text, which would otherwise
        // appear twice.
        if (images && !extras.images.empty()) {
            ZARN_TRY(push_run_with_images(out, seen_urls, inlines, styled, run, *images, source));
            continue;
        }
        auto pushed = core::push_styled_run(out, seen_urls, inlines, styled);
        if (!pushed.ok())
            return std::move(pushed).error().with_context("emitting DOCX run");
    }
    return inlines;
}

core::Result<void> docx_record_layout(core::Document& out, const DocxParagraph& paragraph, core::NodeId id) {
    std::optional<core::Alignment> alignment;
    // An alignment that parse_alignment does not recognise counts as absent, so alone it records
    // no layout.
    if (paragraph.alignment)
        alignment = core::parse_alignment(*paragraph.alignment);
    const DocxParagraphSpacing& spacing = *paragraph.spacing;
    // Returns before presentation_mut, so a paragraph without layout leaves the document's
    // presentation data untouched.
    if (!alignment && !spacing.indent_left && !spacing.indent_right && !spacing.before && !spacing.after)
        return {};
    core::BlockLayout layout;
    layout.alignment = alignment;
    layout.indent_left = spacing.indent_left;
    layout.indent_right = spacing.indent_right;
    layout.space_before = spacing.before;
    layout.space_after = spacing.after;
    return core::presentation_mut(out).block_layout.set(id, layout);
}

core::Result<std::vector<core::Block>> docx_ancillary_blocks(core::Document& out,
                                                             const std::vector<std::vector<DocxParagraph>>& parts,
                                                             const DocxStyleMap& styles, core::SeenUrls& seen_urls,
                                                             DocxImageAssets* images) {
    std::vector<core::Block> blocks;
    for (const std::vector<DocxParagraph>& part : parts) {
        for (const DocxParagraph& paragraph : part) {
            // OtherPart makes asset_for refuse these pictures, as their ids belong to another
            // part's relationships. A paragraph holding nothing but a picture therefore comes back
            // empty.
            auto inlines = docx_emit_run(out, paragraph, styles, seen_urls, StyleBold::Emphasis, images,
                                         DocxImageSource::OtherPart);
            if (!inlines.ok())
                return std::move(inlines).error().with_context("converting ancillary paragraph");
            // Tested before the block's identifier is drawn, so skipped paragraphs use up none.
            if (inlines.value().empty())
                continue;
            auto id = core::alloc_node_id(out);
            if (!id.ok())
                return std::move(id).error().with_context("allocating ancillary block id");
            ZARN_TRY(docx_record_layout(out, paragraph, id.value()));
            blocks.push_back(core::Block{core::ParagraphBlock{id.value(), std::move(inlines).value()}});
        }
    }
    return blocks;
}

}  // namespace zarn::docx
