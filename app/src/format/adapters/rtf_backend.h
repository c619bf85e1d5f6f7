// The RTF reader behind the FormatBackend interface. An RTF document has one
// logical page; its metadata holds the title, author and subject of its
// information group.
#pragma once

#include "app/src/format/backend.h"
#include "core/src/diagnostics.h"
#include "rtf/src/document.h"

#include <cstdint>
#include <memory>
#include <span>

namespace zarn::app {

class RtfBackend final : public FormatBackend {
public:
    explicit RtfBackend(rtf::RtfDocument document) : m_document(std::move(document)) {}

    std::uint64_t page_count() const override { return 1; }
    bool is_encrypted() const override { return false; }
    // Any index but 0 fails with "opening page {}" over "page {} out of range
    // (RTF has 1 logical page)"; page 0 never fails.
    core::Result<std::string> page_text(std::uint64_t index) override;
    core::Result<std::vector<core::TextLine>> page_lines(std::uint64_t index) override;
    core::Result<std::vector<core::TextSpan>> page_spans(std::uint64_t index) override;
    core::Result<std::vector<core::PageTable>> page_tables(std::uint64_t index) override;
    core::Result<std::vector<core::PageImage>> page_images(std::uint64_t index) override;
    core::DocumentMetadata metadata() const override;
    core::Format format() const override { return core::Format::Rtf; }
    // A page selection without page 0 gives the metadata alone; otherwise the
    // converted document, less the parts the options leave out.
    core::Result<core::Document> into_document(const core::OpenOptions& options) && override;
    void clear_caches() override {}

private:
    rtf::RtfDocument m_document;
};

// The opener of the RTF format: parses the bytes, reporting the reader's
// warnings to the document's sink, and wraps the result.
core::Result<std::unique_ptr<FormatBackend>> open_rtf(std::span<const std::uint8_t> bytes, core::Format requested,
                                                      std::shared_ptr<core::DiagnosticsSink> sink);

}  // namespace zarn::app
