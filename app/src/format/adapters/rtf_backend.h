// The RTF reader behind the FormatBackend interface. An RTF document has one
// logical page; its metadata holds the title, author and subject of its
// information group.
#pragma once

#include "app/src/format/adapters/single_page_backend.h"
#include "core/src/diagnostics.h"
#include "rtf/src/document.h"

#include <cstdint>
#include <memory>
#include <span>

namespace zarn::app {

class RtfBackend final : public SinglePageBackend {
public:
    explicit RtfBackend(rtf::RtfDocument document)
        : SinglePageBackend(core::Format::Rtf), m_document(std::move(document)) {}

    core::DocumentMetadata metadata() const override;
    // A page selection without page 0 gives the metadata alone; otherwise the
    // converted document, less the parts the options leave out.
    core::Result<core::Document> into_document(const core::OpenOptions& options) && override;

private:
    // Page 0 never fails.
    core::Result<std::string> text() override;
    core::Result<std::vector<core::TextLine>> lines() override;
    core::Result<std::vector<core::TextSpan>> spans() override;
    core::Result<std::vector<core::PageTable>> tables() override;
    core::Result<std::vector<core::PageImage>> images() override;

    rtf::RtfDocument m_document;
};

// The opener of the RTF format: parses the bytes, reporting the reader's
// warnings to the document's sink, and wraps the result.
core::Result<std::unique_ptr<FormatBackend>> open_rtf(std::span<const std::uint8_t> bytes, core::Format requested,
                                                      std::shared_ptr<core::DiagnosticsSink> sink);

}  // namespace zarn::app
