// The XLS reader behind the FormatBackend interface: one page per sheet.
// Every page operation parses its sheet afresh; an index past the last
// sheet fails with "opening sheet {}" over the reader's range message, and
// a failed operation under "extracting text from sheet {}" (lines, spans and
// tables likewise). The conversion gives the selected sheets up to the
// options' max_pages, each one page, or the metadata alone when the
// selection names none of them.
#pragma once

#include "app/src/format/backend.h"
#include "core/src/open_options.h"
#include "xls/src/open.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zarn::app {

class XlsBackend final : public FormatBackend {
public:
    explicit XlsBackend(xls::XlsDocument document) : m_document(std::move(document)) {}

    std::uint64_t page_count() const override { return m_document.sheets.size(); }
    // An encrypted workbook never opens.
    bool is_encrypted() const override { return false; }
    core::Result<std::string> page_text(std::uint64_t index) override;
    core::Result<std::vector<core::TextLine>> page_lines(std::uint64_t index) override;
    core::Result<std::vector<core::TextSpan>> page_spans(std::uint64_t index) override;
    core::Result<std::vector<core::PageTable>> page_tables(std::uint64_t index) override;
    // The sheet is loaded (so a bad index fails), but sheets give no images.
    core::Result<std::vector<core::PageImage>> page_images(std::uint64_t index) override;
    core::DocumentMetadata metadata() const override;
    core::Format format() const override { return core::Format::Xls; }
    core::Result<core::Document> into_document(const core::OpenOptions& options) && override;
    void clear_caches() override {}

private:
    xls::XlsDocument m_document;
};

// The opener of the XLS format (a ReaderOpener): opens the workbook held in
// `bytes` with the options' sink; a failure comes back under `context`.
core::Result<std::unique_ptr<FormatBackend>> open_xls(std::vector<std::uint8_t> bytes, core::Format requested,
                                                      const core::OpenOptions& options, std::string context);

}  // namespace zarn::app
