// The XLSX reader behind the FormatBackend interface: one page per sheet.
// Every page operation loads its sheet first (parsed once, then cached); a
// sheet that cannot be loaded, or an index past the last sheet, fails with
// "opening sheet {}" over the reader's own message. The conversion gives
// the selected sheets up to the options' max_pages, each one page, or the
// metadata alone when the selection names none of them.
#pragma once

#include "app/src/format/backend.h"
#include "core/src/open_options.h"
#include "xlsx/src/document.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zarn::app {

class XlsxBackend final : public FormatBackend {
public:
    explicit XlsxBackend(xlsx::XlsxDocument document) : m_document(std::move(document)) {}

    std::uint64_t page_count() const override { return m_document.sheets.size(); }
    bool is_encrypted() const override { return false; }
    core::Result<std::string> page_text(std::uint64_t index) override;
    core::Result<std::vector<core::TextLine>> page_lines(std::uint64_t index) override;
    core::Result<std::vector<core::TextSpan>> page_spans(std::uint64_t index) override;
    core::Result<std::vector<core::PageTable>> page_tables(std::uint64_t index) override;
    // The sheet is loaded (so a bad index fails), but sheets give no images.
    core::Result<std::vector<core::PageImage>> page_images(std::uint64_t index) override;
    core::DocumentMetadata metadata() const override;
    core::Format format() const override { return core::Format::Xlsx; }
    core::Result<core::Document> into_document(const core::OpenOptions& options) && override;
    void clear_caches() override {}

private:
    xlsx::XlsxDocument m_document;
};

// The opener of the XLSX format (a ReaderOpener): opens the workbook held in
// `bytes` with the options' sink; a failure comes back under `context`.
core::Result<std::unique_ptr<FormatBackend>> open_xlsx(std::vector<std::uint8_t> bytes, core::Format requested,
                                                       const core::OpenOptions& options, std::string context);

}  // namespace zarn::app
