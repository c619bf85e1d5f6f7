#include "doc/src/convert.h"

#include "core/src/document/builders.h"
#include "doc/src/run_index.h"

#include <algorithm>
#include <utility>

namespace zarn::doc {
namespace {

// The style of a character run as the model holds it: size in points and
// the font's name when the run names a font the table has.
core::TextStyling run_styling(const DocCharRun& run, std::span<const std::string> fonts) {
    core::TextStyling styling;
    if (run.font_size)
        styling.font_size = double(*run.font_size) / 2;
    if (run.font_index && *run.font_index < fonts.size())
        styling.font_name = fonts[*run.font_index];
    return styling;
}

core::Result<core::Inline> text_inline(core::Document& document, std::string_view text, const DocCharRun* run,
                                       std::span<const std::string> fonts) {
    ZARN_TRY_ASSIGN(core::NodeId id, core::alloc_node_id(document));
    core::TextInline inline_text{id, std::string(text), {}};
    if (run) {
        inline_text.style.bold = run->bold.value_or(false);
        inline_text.style.italic = run->italic.value_or(false);
        core::TextStyling styling = run_styling(*run, fonts);
        if (styling.font_size || styling.font_name)
            ZARN_TRY(core::presentation_mut(document).text_styling.set(id, std::move(styling)));
    }
    return core::Inline{std::move(inline_text)};
}

}  // namespace

std::optional<std::uint8_t> doc_heading_level(const ParaRunIndex& runs, const DocParagraph& paragraph) {
    const DocParaRun* run = runs.first_overlapping(paragraph.cp_start, paragraph.cp_end);
    if (!run || run->istd < 1 || run->istd > 9)
        return std::nullopt;
    return std::uint8_t(std::min<std::uint16_t>(run->istd, 6));
}

core::Result<std::vector<core::Inline>> doc_paragraph_inlines(core::Document& document, const DocParagraph& paragraph,
                                                              std::span<const DocCharRun> character_runs,
                                                              std::span<const std::string> fonts) {
    std::vector<core::Inline> inlines;
    const std::vector<RunSlice> slices = run_slices(paragraph, character_runs);
    inlines.reserve(slices.size());
    for (const RunSlice& slice : slices) {
        ZARN_TRY_ASSIGN(core::Inline piece, text_inline(document, slice.text, slice.run, fonts));
        inlines.push_back(std::move(piece));
    }
    return inlines;
}

core::Result<std::vector<core::Block>> doc_story_blocks(core::Document& document,
                                                        std::span<const DocParagraph> paragraphs,
                                                        std::span<const DocCharRun> character_runs,
                                                        std::span<const std::string> fonts) {
    std::vector<core::Block> blocks;
    for (const DocParagraph& paragraph : paragraphs) {
        if (paragraph.text.empty())
            continue;
        ZARN_TRY_ASSIGN(core::NodeId id, core::alloc_node_id(document));
        ZARN_TRY_ASSIGN(std::vector<core::Inline> inlines,
                        doc_paragraph_inlines(document, paragraph, character_runs, fonts));
        blocks.emplace_back().value.emplace<core::ParagraphBlock>(core::ParagraphBlock{id, std::move(inlines)});
    }
    return blocks;
}

core::Result<core::Document> doc_to_document(const DocDocument& document) {
    core::Document out = core::new_document();
    out.metadata = document.metadata;
    const ParaRunIndex paragraph_runs(document.paragraph_runs);
    // Each table goes where it stands in the body, before the paragraph
    // that follows it; a table without a position goes after the body.
    std::size_t next_table = 0;
    auto push_tables_before = [&](std::size_t paragraph_index) -> core::Result<void> {
        std::size_t end = next_table;
        while (end < std::min(document.tables.size(), document.table_positions.size()) &&
               document.table_positions[end] <= paragraph_index)
            ++end;
        ZARN_TRY(core::push_table_blocks(
            out, std::span<const core::PageTable>(document.tables).subspan(next_table, end - next_table)));
        next_table = end;
        return {};
    };
    for (std::size_t k = 0; k < document.paragraphs.size(); ++k) {
        ZARN_TRY(push_tables_before(k));
        const DocParagraph& paragraph = document.paragraphs[k];
        if (paragraph.text.empty())
            continue;
        const std::optional<std::uint8_t> level = doc_heading_level(paragraph_runs, paragraph);
        ZARN_TRY_ASSIGN(core::NodeId id, core::alloc_node_id(out));
        ZARN_TRY_ASSIGN(std::vector<core::Inline> inlines,
                        doc_paragraph_inlines(out, paragraph, document.character_runs, document.fonts));
        core::Block& block = out.content.emplace_back();
        if (level)
            block.value.emplace<core::HeadingBlock>(core::HeadingBlock{id, *level, std::move(inlines)});
        else
            block.value.emplace<core::ParagraphBlock>(core::ParagraphBlock{id, std::move(inlines)});
    }
    ZARN_TRY(core::push_table_blocks(
        out, std::span<const core::PageTable>(document.tables).subspan(next_table)));

    const std::pair<std::string_view, const std::vector<DocParagraph>*> sections[] = {
        {"text-boxes", &document.text_boxes},
        {"footnotes", &document.footnotes},
        {"endnotes", &document.endnotes},
        {"headers-footers", &document.headers_footers},
    };
    for (const auto& [name, paragraphs] : sections) {
        ZARN_TRY_ASSIGN(std::vector<core::Block> blocks,
                        doc_story_blocks(out, *paragraphs, document.character_runs, document.fonts));
        ZARN_TRY(core::push_section(out, name, std::move(blocks)));
    }
    return out;
}

}  // namespace zarn::doc
