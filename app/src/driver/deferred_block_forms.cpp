#include "app/src/driver/deferred_block_forms.h"

#include "app/src/output/text_writer.h"

namespace zarn::app {

TextBlockForm::TextBlockForm() : m_sink(m_text), m_out(m_sink) {}

DeferredLayout TextBlockForm::layout() const {
    return DeferredLayout{DeferredLayout::Paragraphs::RunOn, DeferredLayout::HeadingText::AsParagraph, 255};
}

// A string sink never fails, so finishing only hands the bytes over.
void TextBlockForm::block(const core::Block& block) {
    write_text(block, m_out);
    (void)m_out.finish();
}

void TextBlockForm::paragraph(std::span<const core::Inline> inlines) {
    write_inlines_text(inlines, m_out);
    (void)m_out.finish();
}

void TextBlockForm::heading(std::span<const core::Inline> inlines) { paragraph(inlines); }

MarkdownBlockForm::MarkdownBlockForm(const core::Document& document, const core::Presentation* presentation)
    : m_writer(document, Citations::On) {
    m_writer.presentation = presentation;
}

DeferredLayout MarkdownBlockForm::layout() const {
    return DeferredLayout{DeferredLayout::Paragraphs::Apart, DeferredLayout::HeadingText::OwnForm, 6};
}

// Text escaped as the start of a line is the start of a paragraph's or a
// list item's text, which each marks itself; a block written after others
// never starts where an earlier one left the mark.
void MarkdownBlockForm::block(const core::Block& block) {
    m_writer.line_start = std::string::npos;
    render_markdown_block(m_writer, block, 0);
}

void MarkdownBlockForm::lead(core::NodeId paragraph) { write_citation_comment(m_writer, paragraph); }

void MarkdownBlockForm::paragraph(std::span<const core::Inline> inlines) {
    render_markdown_paragraph_text(m_writer, inlines);
}

void MarkdownBlockForm::heading(std::span<const core::Inline> inlines) {
    m_writer.line_start = std::string::npos;
    render_markdown_heading_text(m_writer, inlines);
}

}  // namespace zarn::app
