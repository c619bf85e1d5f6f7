// The OpenDocument reader behind the FormatBackend interface, one adapter for
// ODT, ODS and ODP. The pages follow the body the package holds (the text
// document one page, each sheet or slide one), while `format` answers the
// format that was asked for. An index past the last page fails with
// "opening page|sheet|slide {}" over "{noun} index {} out of range (document
// has {} {noun}s)"; the page operations themselves never fail. Every page
// shows the package's whole image list. The conversion gives the selected
// sheets or slides up to the options' max_pages, each one page (the text
// document whole), or the metadata alone when the selection names none.
#pragma once

#include "app/src/format/backend.h"
#include "core/src/open_options.h"
#include "odf/src/document.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zarn::app {

class OdfBackend final : public FormatBackend {
public:
    OdfBackend(odf::OdfDocument document, core::Format format) : m_document(std::move(document)), m_format(format) {}

    std::uint64_t page_count() const override { return odf::odf_page_count(m_document); }
    bool is_encrypted() const override { return false; }
    core::Result<std::string> page_text(std::uint64_t index) override;
    core::Result<std::vector<core::TextLine>> page_lines(std::uint64_t index) override;
    core::Result<std::vector<core::TextSpan>> page_spans(std::uint64_t index) override;
    core::Result<std::vector<core::PageTable>> page_tables(std::uint64_t index) override;
    core::Result<std::vector<core::PageImage>> page_images(std::uint64_t index) override;
    core::DocumentMetadata metadata() const override;
    core::Format format() const override { return m_format; }
    core::Result<core::Document> into_document(const core::OpenOptions& options) && override;
    void clear_caches() override {}

private:
    core::Result<void> check_page(std::uint64_t index) const;

    odf::OdfDocument m_document;
    core::Format m_format;
};

// The opener of the ODT, ODS and ODP formats (a ReaderOpener): opens the
// package held in `bytes` with the options' sink and answers as `requested`;
// a failure comes back under `context`.
core::Result<std::unique_ptr<FormatBackend>> open_odf_backend(std::vector<std::uint8_t> bytes, core::Format requested,
                                                              const core::OpenOptions& options, std::string context);

}  // namespace zarn::app
