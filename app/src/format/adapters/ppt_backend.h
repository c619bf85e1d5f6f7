// The PPT reader behind the FormatBackend interface: one page per slide.
// A slide index past the last slide fails with "opening slide {}" over
// "slide index {} out of range (document has {} slides)"; the slide's own
// operations never fail, and tables and images are always empty. The
// conversion gives the selected slides up to the options' max_pages, each
// one page, or the metadata alone when the selection names none of them.
#pragma once

#include "app/src/format/backend.h"
#include "core/src/open_options.h"
#include "ppt/src/document.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zarn::app {

class PptBackend final : public FormatBackend {
public:
    explicit PptBackend(ppt::PptDocument document) : m_document(std::move(document)) {}

    std::uint64_t page_count() const override { return m_document.slides.size(); }
    // An encrypted presentation never opens.
    bool is_encrypted() const override { return false; }
    core::Result<std::string> page_text(std::uint64_t index) override;
    core::Result<std::vector<core::TextLine>> page_lines(std::uint64_t index) override;
    core::Result<std::vector<core::TextSpan>> page_spans(std::uint64_t index) override;
    // The slide index is checked, but the reader keeps no tables or images.
    core::Result<std::vector<core::PageTable>> page_tables(std::uint64_t index) override;
    core::Result<std::vector<core::PageImage>> page_images(std::uint64_t index) override;
    core::DocumentMetadata metadata() const override;
    core::Format format() const override { return core::Format::Ppt; }
    core::Result<core::Document> into_document(const core::OpenOptions& options) && override;
    void clear_caches() override {}

private:
    ppt::PptDocument m_document;
};

// The opener of the PPT format (a ReaderOpener): opens the presentation held
// in `bytes` with the options' sink; a failure comes back under `context`.
core::Result<std::unique_ptr<FormatBackend>> open_ppt_backend(std::vector<std::uint8_t> bytes, core::Format requested,
                                                              const core::OpenOptions& options, std::string context);

}  // namespace zarn::app
