#include "app/src/format/adapters/pdf_backend.h"

#include "app/src/format/pdf/pdf_to_document.h"
#include "core/src/format.h"
#include "pdf/src/document/open_document.h"
#include "pdf/src/convert/page_extraction.h"
#include "pdf/src/convert/page_records.h"
#include "pdf/src/document/page.h"

#include <type_traits>
#include <utility>

#include <string_view>

namespace zarn::app {

namespace {

// Runs `operation` on page `index`; a missing page fails with "opening page
// {}", a failed operation under `context`.
template <class Operation>
auto on_page(pdf::PdfDocument& document, std::uint64_t index, std::string_view context, Operation operation)
    -> core::Result<std::decay_t<decltype(operation(std::declval<pdf::PdfPage&>()).value())>> {
    auto page = pdf::pdf_page_handle(document, index);
    if (!page.ok())
        return with_page_context(core::format("opening page {}", index),
                                 pdf::convert_pdf_error(std::move(page).error()));
    auto result = operation(page.value());
    if (!result.ok())
        return with_page_context(core::format(context, index), pdf::convert_pdf_error(std::move(result).error()));
    return std::move(result).value();
}

// What an encrypted document that did not open means for the person running
// zarn: a password to give, a password that is wrong, or an encryption that
// cannot be read at all.
std::string encryption_refusal(const pdf::PdfEncryptionErrorKind& kind) {
    if (const auto* password = std::get_if<pdf::InvalidPassword>(&kind.value))
        return password->password_given ? "the password does not open the document"
                                        : "the document is encrypted; give its password with --password";
    return core::format("the document is encrypted in a way zarn cannot read ({})", pdf::encryption_kind_text(kind));
}

}  // namespace

core::Result<std::string> PdfBackend::page_text(std::uint64_t index) {
    return on_page(m_document, index, "extracting text from page {}", pdf::pdf_page_text);
}

core::Result<std::vector<core::TextLine>> PdfBackend::page_lines(std::uint64_t index) {
    ZARN_TRY_ASSIGN(auto lines, on_page(m_document, index, "extracting lines from page {}", pdf::pdf_page_lines));
    return pdf::convert_pdf_lines(std::move(lines));
}

core::Result<std::vector<core::TextSpan>> PdfBackend::page_spans(std::uint64_t index) {
    ZARN_TRY_ASSIGN(auto spans, on_page(m_document, index, "extracting spans from page {}", pdf::pdf_page_spans));
    return pdf::convert_pdf_spans(std::move(spans));
}

core::Result<std::vector<core::PageTable>> PdfBackend::page_tables(std::uint64_t index) {
    ZARN_TRY_ASSIGN(auto tables, on_page(m_document, index, "extracting tables from page {}", pdf::pdf_page_tables));
    return pdf::convert_pdf_tables(std::move(tables));
}

core::Result<std::vector<core::PageImage>> PdfBackend::page_images(std::uint64_t index) {
    ZARN_TRY_ASSIGN(auto images, on_page(m_document, index, "extracting images from page {}", pdf::pdf_page_images));
    return pdf::convert_pdf_images(std::move(images));
}

core::Result<core::Document> PdfBackend::into_document(const core::OpenOptions& options) && {
    pdf::PdfDocument document = std::move(m_document);
    m_document = pdf::PdfDocument{};
    return pdf_to_document(std::move(document), options);
}

core::Error pdf_open_error(std::string context, pdf::PdfError error) {
    const auto* encryption = std::get_if<pdf::EncryptionError>(&error.value);
    if (!encryption)
        return core::error_with_source(std::move(context), std::move(error));
    // The reason stays the source, for whoever asks what it was; the line
    // says what it means and what to do.
    std::string refusal = encryption_refusal(encryption->kind);
    core::Error converted = pdf::to_core_error(std::move(error));
    const auto* reason = converted.source_as<core::EncryptionRequired>();
    return core::error_restating(std::move(refusal), core::EncryptionRequired(reason->reason()));
}

core::Result<std::unique_ptr<FormatBackend>> open_pdf(std::vector<std::uint8_t> bytes, core::Format,
                                                      const core::OpenOptions& options, std::string context) {
    pdf::PdfOpenOptions pdf_options;
    pdf_options.password = options.password;
    pdf_options.diagnostics = std::make_shared<pdf::PdfDiagnosticsAdapter>(options.diagnostics);
    // Only the selected pages are converted, so opening need not find the rest.
    pdf_options.pages = options.pages;
    auto document = pdf::open_pdf_document(std::move(bytes), std::move(pdf_options));
    if (!document.ok())
        return pdf_open_error(std::move(context), std::move(document).error());
    std::unique_ptr<FormatBackend> backend = std::make_unique<PdfBackend>(std::move(document).value());
    return backend;
}

core::Error pdf_read_failure(std::string context, core::Error failure) {
    // The read of the input itself failed: a missing or refused path keeps
    // its kind, which a PDF I/O error alone cannot tell.
    if (const auto* io = failure.source_as<core::IoError>())
        return pdf_open_error(std::move(context), pdf::PdfError::io(io->code())).with_kind(failure.error_kind());
    return with_page_context(std::move(context), std::move(failure));
}

}  // namespace zarn::app
