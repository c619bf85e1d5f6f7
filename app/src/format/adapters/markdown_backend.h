// The Markdown reader behind the FormatBackend interface. Markdown has one
// logical page and no images; its metadata is empty but for the page count.
#pragma once

#include "app/src/format/adapters/single_page_backend.h"
#include "core/src/diagnostics.h"
#include "markdown/src/document.h"

#include <cstdint>
#include <memory>
#include <span>

namespace zarn::app {

class MarkdownBackend final : public SinglePageBackend {
public:
    explicit MarkdownBackend(markdown::MarkdownDocument document)
        : SinglePageBackend(core::Format::Markdown), m_document(std::move(document)) {}

    core::DocumentMetadata metadata() const override;
    // The conversion applies the page selection itself and forwards the
    // reader's warnings to the options' sink.
    core::Result<core::Document> into_document(const core::OpenOptions& options) && override;

private:
    // Page 0 never fails; it has no images.
    core::Result<std::string> text() override;
    core::Result<std::vector<core::TextLine>> lines() override;
    core::Result<std::vector<core::TextSpan>> spans() override;
    core::Result<std::vector<core::PageTable>> tables() override;
    core::Result<std::vector<core::PageImage>> images() override;

    markdown::MarkdownDocument m_document;
};

// The opener of the Markdown format: loads the bytes (which never fails) with
// the document's sink and wraps the result.
core::Result<std::unique_ptr<FormatBackend>> open_markdown(std::span<const std::uint8_t> bytes,
                                                           core::Format requested,
                                                           std::shared_ptr<core::DiagnosticsSink> sink);

}  // namespace zarn::app
