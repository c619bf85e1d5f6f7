/*
 * Flattens an opened document into one logical page of text, lines or spans. The three builders
 * share one walk over the stories that skips empty paragraphs, so they agree on which paragraphs
 * appear and in what order. Lines and spans also cut each paragraph at the character runs to carry
 * its styling.
 */
#include "doc/src/page.h"

#include "doc/src/run_index.h"

namespace zarn::doc {
namespace {

// Calls visit(paragraph) for each paragraph with text: the body's, then
// the text boxes', footnotes', endnotes' and headers' and footers'.
template <class Visit>
void for_each_text_paragraph(const DocDocument& document, Visit&& visit) {
    // The array is a temporary the loop keeps alive; its pointers lead into `document`, so nothing
    // is copied.
    for (const std::vector<DocParagraph>* story : text_stories(document))
        for (const DocParagraph& paragraph : *story)
            if (!paragraph.text.empty())
                visit(paragraph);
}

}  // namespace

std::vector<core::TextSpan> doc_paragraph_spans(const DocParagraph& paragraph,
                                                CharRunList character_runs,
                                                std::span<const std::string> fonts, double position) {
    std::vector<core::TextSpan> spans;
    for (const RunSlice& slice : run_slices(paragraph, character_runs)) {
        core::TextSpan& span = spans.emplace_back();
        span.text = std::string(slice.text);
        span.y = position;
        if (!slice.run)
            continue;
        // An index past the font table leaves the name unset: with 3 fonts, index 3 is ignored.
        if (slice.run->font_index && *slice.run->font_index < fonts.size())
            span.font_name = core::SharedName(std::optional<std::string>(fonts[*slice.run->font_index]));
        // A run that leaves bold or italic unset counts as off; the style sheet is not consulted
        // here.
        span.is_bold = slice.run->bold.value_or(false);
        span.is_italic = slice.run->italic.value_or(false);
    }
    return spans;
}

std::string doc_page_text(const DocDocument& document) {
    std::string text;
    bool first = true;
    for_each_text_paragraph(document, [&](const DocParagraph& paragraph) {
        if (!first)
            text += '\n';
        first = false;
        text += paragraph.text;
    });
    return text;
}

std::vector<core::TextLine> doc_page_lines(const DocDocument& document) {
    std::vector<core::TextLine> lines;
    for_each_text_paragraph(document, [&](const DocParagraph& paragraph) {
        // Taken before the line is added, so the first line gets 0.
        const double index = double(lines.size());
        core::TextLine& line = lines.emplace_back();
        line.spans = doc_paragraph_spans(paragraph, document.character_runs, document.fonts, index);
        line.baseline = index;
    });
    return lines;
}

std::vector<core::TextSpan> doc_page_spans(const DocDocument& document) {
    std::vector<core::TextSpan> spans;
    for_each_text_paragraph(document, [&](const DocParagraph& paragraph) {
        // The size is read before the insertion: paragraphs of 3 and 2 slices get y 0 and 3, and
        // the next one 5.
        std::vector<core::TextSpan> more =
            doc_paragraph_spans(paragraph, document.character_runs, document.fonts, double(spans.size()));
        spans.insert(spans.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    });
    return spans;
}

std::vector<core::PageTable> doc_page_tables(const DocDocument& document) { return document.tables; }

core::DocumentMetadata doc_metadata(const DocDocument& document) { return document.metadata; }

}  // namespace zarn::doc
