/*
 * Answers text, line, span and table requests by handing the one stored Markdown document to the
 * reader's page functions. open_markdown parses the bytes and wraps the resulting document in a
 * backend; into_document later gives that document away, so it has to be the last call.
 */
#include "app/src/format/adapters/markdown_backend.h"

#include "markdown/src/convert.h"
#include "markdown/src/load.h"
#include "markdown/src/page.h"

namespace zarn::app {

core::Result<std::string> MarkdownBackend::text() { return markdown::markdown_page_text(m_document); }

core::Result<std::vector<core::TextLine>> MarkdownBackend::lines() { return markdown::markdown_page_lines(m_document); }

core::Result<std::vector<core::TextSpan>> MarkdownBackend::spans() { return markdown::markdown_page_spans(m_document); }

core::Result<std::vector<core::PageTable>> MarkdownBackend::tables() {
    return markdown::markdown_page_tables(m_document);
}

core::Result<std::vector<core::PageImage>> MarkdownBackend::images() { return std::vector<core::PageImage>{}; }

core::DocumentMetadata MarkdownBackend::metadata() const { return core::metadata_with_page_count(1); }

core::Result<core::Document> MarkdownBackend::into_document(const core::OpenOptions& options) && {
    // The move leaves m_document in a moved-from state, so no page operation may follow on this
    // backend.
    return markdown::markdown_to_document(std::move(m_document), options);
}

core::Result<std::unique_ptr<FormatBackend>> open_markdown(std::span<const std::uint8_t> bytes, core::Format,
                                                           std::shared_ptr<core::DiagnosticsSink> sink) {
    core::NullDiagnostics no_sink;
    // A null sink falls back to the local no_sink, which lives only until this function returns.
    core::DiagnosticsSink& target = sink ? *sink : no_sink;
    std::unique_ptr<FormatBackend> backend =
        std::make_unique<MarkdownBackend>(markdown::load_markdown(bytes, target));
    return backend;
}

}  // namespace zarn::app
