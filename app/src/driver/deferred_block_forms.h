// The writers whose output can wait for a document's heading levels: plain
// text and Markdown, each giving the bytes its whole-document writer gives
// for the same blocks.
#pragma once

#include "app/src/driver/deferred_heading_text.h"
#include "app/src/output/markdown_writer.h"
#include "app/src/output/sink.h"
#include "core/src/document/document.h"
#include "core/src/document/presentation.h"

#include <span>
#include <string>

namespace zarn::app {

// write_document_text's bytes.
class TextBlockForm final : public DeferredBlockForm {
public:
    TextBlockForm();

    DeferredLayout layout() const override;
    std::string& output() override { return m_text; }
    void block(const core::Block& block) override;
    void lead(core::NodeId) override {}
    void paragraph(std::span<const core::Inline> inlines) override;
    void heading(std::span<const core::Inline> inlines) override;

private:
    std::string m_text;
    StringSink m_sink;  // into m_text
    OutputWriter m_out;
};

// write_markdown's bytes with citations on. Blocks name their images by
// their places in `document`'s list, whose bytes are not read; citations
// read `presentation` (none when it is null), which may be a layer gathered
// beside the document while it is made. Both must outlive the form. A
// document with notes listed at the end is not written so.
class MarkdownBlockForm final : public DeferredBlockForm {
public:
    MarkdownBlockForm(const core::Document& document, const core::Presentation* presentation);

    DeferredLayout layout() const override;
    std::string& output() override { return m_writer.output; }
    void block(const core::Block& block) override;
    void lead(core::NodeId paragraph) override;
    void paragraph(std::span<const core::Inline> inlines) override;
    void heading(std::span<const core::Inline> inlines) override;

private:
    MarkdownWriter m_writer;
};

}  // namespace zarn::app
