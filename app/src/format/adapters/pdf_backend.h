// The PDF reader behind the FormatBackend interface: the page count, the
// encryption flag, the document information and cache clearing come from the
// opened document; every page operation interprets the page afresh.
#pragma once

#include "app/src/format/backend.h"
#include "core/src/diagnostics.h"
#include "pdf/src/document/pdf_document.h"
#include "pdf/src/object/error.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace zarn::app {

class PdfBackend final : public FormatBackend {
public:
    explicit PdfBackend(pdf::PdfDocument document) : m_document(std::move(document)) {}

    std::uint64_t page_count() const override { return pdf::pdf_page_count(m_document); }
    bool is_encrypted() const override { return m_document.is_encrypted; }
    // A page the document does not have (or can no longer read) fails with
    // "opening page {}"; a failed run with "extracting text from page {}"
    // (lines, spans likewise).
    core::Result<std::string> page_text(std::uint64_t index) override;
    core::Result<std::vector<core::TextLine>> page_lines(std::uint64_t index) override;
    core::Result<std::vector<core::TextSpan>> page_spans(std::uint64_t index) override;
    core::Result<std::vector<core::PageTable>> page_tables(std::uint64_t index) override;
    core::Result<std::vector<core::PageImage>> page_images(std::uint64_t index) override;
    core::DocumentMetadata metadata() const override { return pdf::pdf_document_metadata(m_document); }
    core::Format format() const override { return core::Format::Pdf; }
    core::Result<core::Document> into_document(const core::OpenOptions& options) && override;
    void clear_caches() override { pdf::pdf_clear_caches(m_document); }
    // The opened document, for a caller that converts it itself; the
    // backend is left without one.
    pdf::PdfDocument take_document() && { return std::exchange(m_document, pdf::PdfDocument{}); }

private:
    pdf::PdfDocument m_document;
};

// The core error of a failed PDF open under `context` ("opening PDF"). An
// encryption failure says what to do, without `context`: "the document is
// encrypted; give its password with --password" when none was given, "the
// password does not open the document" for a wrong one, else "the document
// is encrypted in a way zarn cannot read ({})" with the PDF reason; its
// source is the core EncryptionRequired record of the reason. Any other
// failure is an error whose message is `context` and whose source is the
// PDF error.
core::Error pdf_open_error(std::string context, pdf::PdfError error);

// The opener of the PDF format (a ReaderOpener): opens the PDF held in
// `bytes` (taken over) with the options' password, reporting to the options'
// sink, with the fixed stream limits; failures are pdf_open_error under
// `context`.
core::Result<std::unique_ptr<FormatBackend>> open_pdf(std::vector<std::uint8_t> bytes, core::Format requested,
                                                      const core::OpenOptions& options, std::string context);

// A PDF file that could not be read (a ReadFailure): an I/O error becomes the
// PDF layer's I/O error under `context`, as a failed open would be; anything
// else is wrapped under `context`.
core::Error pdf_read_failure(std::string context, core::Error failure);

}  // namespace zarn::app
