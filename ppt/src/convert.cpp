#include "ppt/src/convert.h"

#include "core/src/document/builders.h"
#include "core/src/document/page_assign.h"
#include "ppt/src/page.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zarn::ppt {

namespace {

// 0 for a block that makes a paragraph.
std::uint8_t heading_level(PptTextType type) {
    switch (type) {
    case PptTextType::Title:
    case PptTextType::CenterTitle:
        return 1;
    case PptTextType::CenterBody:
        return 2;
    case PptTextType::Body:
    case PptTextType::Notes:
    case PptTextType::Other:
    case PptTextType::HalfBody:
        return 0;
    }
    return 0;
}

// Appends a text inline under a new NodeId; a run's font size goes to the
// presentation layer, which only sized runs bring into being.
core::Result<void> push_text(core::Document& out, std::vector<core::Inline>& inlines, std::string text,
                             core::TextStyle style, std::optional<double> font_size) {
    ZARN_TRY_ASSIGN(const core::NodeId id, core::alloc_node_id(out));
    if (font_size) {
        core::TextStyling styling;
        styling.font_size = font_size;
        ZARN_TRY(core::sparse_overlay_set(core::presentation_mut(out).text_styling, id, std::move(styling)));
    }
    inlines.push_back(core::Inline{core::TextInline{id, std::move(text), style}});
    return {};
}

core::TextStyle run_style(const PptCharRun& run) {
    core::TextStyle style;
    style.bold = run.bold.value_or(false);
    style.italic = run.italic.value_or(false);
    return style;
}

// The inlines of a block whose text is taken over. Unlike the page spans, a
// single run decides bold alone: the type's default applies only to a block
// without runs.
core::Result<std::vector<core::Inline>> block_inlines(core::Document& out, PptTextBlock& block) {
    std::vector<core::Inline> inlines;
    if (!block.runs || block.runs->empty()) {
        core::TextStyle style;
        style.bold = ppt_is_bold_by_default(block.text_type);
        ZARN_TRY(push_text(out, inlines, std::move(block.text), style, std::nullopt));
        return inlines;
    }
    const std::vector<PptCharRun>& runs = *block.runs;
    if (runs.size() == 1) {
        ZARN_TRY(push_text(out, inlines, std::move(block.text), run_style(runs.front()), runs.front().font_size));
        return inlines;
    }
    const PptSplitText split = ppt_split_runs(block.text, runs);
    inlines.reserve(split.pieces.size() + 1);
    for (const PptRunPiece& piece : split.pieces)
        ZARN_TRY(push_text(out, inlines, std::string(piece.text), run_style(*piece.run), piece.run->font_size));
    if (!split.remaining.empty())
        ZARN_TRY(push_text(out, inlines, std::string(split.remaining), core::TextStyle{}, std::nullopt));
    return inlines;
}

core::Result<void> convert_slide(core::Document& out, PptSlide& slide, std::uint64_t index,
                                 const std::optional<PptSlideSize>& size) {
    const std::size_t first = out.content.size();
    ZARN_TRY(core::push_page_break(out));
    for (PptTextBlock& block : slide.text_blocks) {
        if (block.text.empty())
            continue;
        ZARN_TRY_ASSIGN(const core::NodeId id, core::alloc_node_id(out));
        const std::uint8_t level = heading_level(block.text_type);
        ZARN_TRY_ASSIGN(std::vector<core::Inline> inlines, block_inlines(out, block));
        if (level != 0)
            out.content.emplace_back().value = core::HeadingBlock{id, level, std::move(inlines)};
        else
            out.content.emplace_back().value = core::ParagraphBlock{id, std::move(inlines)};
    }
    std::vector<core::Block> notes;
    for (PptTextBlock& block : slide.notes) {
        if (block.text.empty())
            continue;
        ZARN_TRY_ASSIGN(core::Block paragraph, core::paragraph_from_text(out, std::move(block.text)));
        notes.push_back(std::move(paragraph));
    }
    ZARN_TRY(core::push_section(out, "notes", std::move(notes)));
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

core::Result<core::Document> ppt_to_document(PptDocument document, core::DiagnosticsSink&, std::uint64_t max_pages,
                                             const core::PageFilter& pages) {
    core::Document out = core::new_document();
    // The page count stays that of the whole presentation, converted or not.
    out.metadata = std::move(document.metadata);
    const std::uint64_t count = std::min<std::uint64_t>(document.slides.size(), max_pages);
    for (std::uint64_t index = 0; index < count; ++index) {
        if (!pages.contains(index))
            continue;
        ZARN_TRY(convert_slide(out, document.slides[index], index, document.slide_size));
        // The slide's texts now live in the document; its run lists go too.
        document.slides[index] = PptSlide{};
    }
    return out;
}

}  // namespace zarn::ppt
