#include "app/src/format/adapters/pdf_backend.h"

#include "app/src/format/pdf_convert.h"
#include "core/src/format.h"
#include "pdf/src/document/open_document.h"
#include "pdf/src/document/page.h"

#include <string_view>

namespace zarn::app {

namespace {

// Finds the page, then answers that its content cannot be read yet.
template <class T>
core::Result<T> page_content(pdf::PdfDocument& document, std::uint64_t index, std::string_view context) {
    auto page = pdf::pdf_page_handle(document, index);
    if (!page.ok())
        return with_page_context(core::format("opening page {}", index),
                                 pdf::convert_pdf_error(std::move(page).error()));
    // FIXME: the content interpreter is not built yet.
    return with_page_context(core::format(context, index),
                             core::Error("PDF page content extraction not yet supported"));
}

}  // namespace

core::Result<std::string> PdfBackend::page_text(std::uint64_t index) {
    return page_content<std::string>(m_document, index, "extracting text from page {}");
}

core::Result<std::vector<core::TextLine>> PdfBackend::page_lines(std::uint64_t index) {
    return page_content<std::vector<core::TextLine>>(m_document, index, "extracting lines from page {}");
}

core::Result<std::vector<core::TextSpan>> PdfBackend::page_spans(std::uint64_t index) {
    return page_content<std::vector<core::TextSpan>>(m_document, index, "extracting spans from page {}");
}

core::Result<std::vector<core::PageTable>> PdfBackend::page_tables(std::uint64_t index) {
    return page_content<std::vector<core::PageTable>>(m_document, index, "extracting tables from page {}");
}

core::Result<std::vector<core::PageImage>> PdfBackend::page_images(std::uint64_t index) {
    return page_content<std::vector<core::PageImage>>(m_document, index, "extracting images from page {}");
}

core::Result<core::Document> PdfBackend::into_document(const core::OpenOptions& options) && {
    pdf::PdfDocument document = std::move(m_document);
    m_document = pdf::PdfDocument{};
    return pdf_to_document(std::move(document), options);
}

core::Error pdf_open_error(std::string context, pdf::PdfError error) {
    if (std::holds_alternative<pdf::EncryptionError>(error.value))
        return pdf::to_core_error(std::move(error)).with_context(std::move(context));
    return core::error_with_source(std::move(context), std::move(error));
}

core::Result<std::unique_ptr<FormatBackend>> open_pdf_backend(std::vector<std::uint8_t> bytes,
                                                              const core::OpenOptions& options,
                                                              std::string context) {
    pdf::PdfOpenOptions pdf_options;
    pdf_options.password = options.password;
    pdf_options.diagnostics = std::make_shared<pdf::PdfDiagnosticsAdapter>(options.diagnostics);
    auto document = pdf::open_pdf_document(std::move(bytes), std::move(pdf_options));
    if (!document.ok())
        return pdf_open_error(std::move(context), std::move(document).error());
    std::unique_ptr<FormatBackend> backend = std::make_unique<PdfBackend>(std::move(document).value());
    return backend;
}

}  // namespace zarn::app
