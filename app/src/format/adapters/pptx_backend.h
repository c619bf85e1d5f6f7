// The PPTX reader behind the FormatBackend interface: one page per slide.
// A slide index past the last slide fails with "opening slide {}" over
// "slide index {} out of range (document has {} slides)"; the slide's own
// operations never fail. The conversion gives the selected slides up to
// the options' max_pages, each one page, or the metadata alone when the
// selection names none of them.
#pragma once

#include "app/src/format/backend.h"
#include "core/src/open_options.h"
#include "pptx/src/document.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zarn::app {

class PptxBackend final : public FormatBackend {
public:
    explicit PptxBackend(pptx::PptxDocument document) : m_document(std::move(document)) {}

    std::uint64_t page_count() const override { return m_document.slides.size(); }
    bool is_encrypted() const override { return false; }
    core::Result<std::string> page_text(std::uint64_t index) override;
    core::Result<std::vector<core::TextLine>> page_lines(std::uint64_t index) override;
    core::Result<std::vector<core::TextSpan>> page_spans(std::uint64_t index) override;
    core::Result<std::vector<core::PageTable>> page_tables(std::uint64_t index) override;
    core::Result<std::vector<core::PageImage>> page_images(std::uint64_t index) override;
    core::DocumentMetadata metadata() const override;
    core::Format format() const override { return core::Format::Pptx; }
    core::Result<core::Document> into_document(const core::OpenOptions& options) && override;
    void clear_caches() override {}

private:
    pptx::PptxDocument m_document;
};

// The opener of the PPTX format (a ReaderOpener): opens the presentation held
// in `bytes` with the options' sink; a failure comes back under `context`.
core::Result<std::unique_ptr<FormatBackend>> open_pptx_backend(std::vector<std::uint8_t> bytes, core::Format requested,
                                                               const core::OpenOptions& options, std::string context);

}  // namespace zarn::app
