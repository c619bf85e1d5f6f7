// The Markdown reader behind the FormatBackend interface. Markdown has one
// logical page and no images; its metadata is empty but for the page count.
#pragma once

#include "app/src/format/backend.h"
#include "core/src/diagnostics.h"
#include "markdown/src/document.h"

#include <cstdint>
#include <memory>
#include <span>

namespace zarn::app {

class MarkdownBackend final : public FormatBackend {
public:
    explicit MarkdownBackend(markdown::MarkdownDocument document) : m_document(std::move(document)) {}

    std::uint64_t page_count() const override { return 1; }
    bool is_encrypted() const override { return false; }
    // Any index but 0 fails with "opening page {}" over "page {} out of range
    // (Markdown has 1 logical page)"; page 0 never fails.
    core::Result<std::string> page_text(std::uint64_t index) override;
    core::Result<std::vector<core::TextLine>> page_lines(std::uint64_t index) override;
    core::Result<std::vector<core::TextSpan>> page_spans(std::uint64_t index) override;
    core::Result<std::vector<core::PageTable>> page_tables(std::uint64_t index) override;
    core::Result<std::vector<core::PageImage>> page_images(std::uint64_t index) override;
    core::DocumentMetadata metadata() const override;
    core::Format format() const override { return core::Format::Markdown; }
    // The conversion applies the page selection itself and forwards the
    // reader's warnings to the options' sink.
    core::Result<core::Document> into_document(const core::OpenOptions& options) && override;
    void clear_caches() override {}

private:
    markdown::MarkdownDocument m_document;
};

// The opener of the Markdown format: loads the bytes (which never fails) with
// the document's sink and wraps the result.
core::Result<std::unique_ptr<FormatBackend>> open_markdown(std::span<const std::uint8_t> bytes,
                                                           core::Format requested,
                                                           std::shared_ptr<core::DiagnosticsSink> sink);

}  // namespace zarn::app
