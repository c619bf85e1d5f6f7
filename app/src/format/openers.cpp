/*
 * Maps a format to what opens and names it through a constant table that the compiler checks and
 * plain indexing reads. Lookups go straight from the format's number to its row, so the accessors
 * that accept Format::None test for it before they touch the table. Opening passes through the
 * row's function pointer, which takes over the bytes and the context text. A template here
 * supplies the second kind of opener, used by rows whose reader needs the bytes just while it
 * opens.
 */
#include "app/src/format/openers.h"

#include "app/src/format/adapters/doc_backend.h"
#include "app/src/format/adapters/docx_backend.h"
#include "app/src/format/adapters/markdown_backend.h"
#include "app/src/format/adapters/odf_backend.h"
#include "app/src/format/adapters/pdf_backend.h"
#include "app/src/format/adapters/ppt_backend.h"
#include "app/src/format/adapters/pptx_backend.h"
#include "app/src/format/adapters/rtf_backend.h"
#include "app/src/format/adapters/single_page_backend.h"
#include "app/src/format/adapters/xls_backend.h"
#include "app/src/format/adapters/xlsx_backend.h"
#include "core/src/format.h"
#include "core/src/limits.h"

#include <cstddef>
#include <cstdint>

namespace zarn::app {

namespace {

using core::Format;

// The opener of a one-page format whose reader takes its bytes as a span and
// keeps nothing of them (a ViewOpener).
template <class Reader>
core::Result<std::unique_ptr<FormatBackend>> open_single_page_view(std::span<const std::uint8_t> bytes,
                                                                   core::Format requested,
                                                                   const core::OpenOptions& options,
                                                                   std::string context) {
    // The span has to stay valid for this call alone: the reader keeps nothing of it, so the
    // caller may drop the bytes as soon as the opener returns.
    auto document = single_page::as_result(Reader::open(bytes, options_sink(options)));
    if (!document.ok())
        return with_page_context(std::move(context), std::move(document).error());
    // Held as the base pointer so that the return wraps it straight into the Result. The requested
    // format goes along because the backend, not the reader, answers for it.
    std::unique_ptr<FormatBackend> backend =
        std::make_unique<SinglePageBackend<Reader>>(std::move(document).value(), requested);
    return backend;
}

// The readers other than PDF read a file by path under this fixed limit.
constexpr std::uint64_t reader_file_limit = core::limits::default_max_file_size;
// PDF reads what max_file_size lets through.
constexpr std::uint64_t no_file_limit = UINT64_MAX;

// Position matters: Pdf must be number 0, Docx 1, and so on to Markdown at 11. The three
// OpenDocument rows share one opener and the read label "ODF", and differ in format and display
// name. Doc and Markdown also set the view opener; the other rows leave it null, so a caller has
// to test it before use.
constexpr FormatRow rows[] = {
    {Format::Pdf, "PDF", "PDF", no_file_limit, AdapterKind::Pages, open_pdf, pdf_read_failure},
    {Format::Docx, "DOCX", "DOCX", reader_file_limit, AdapterKind::OnePage, open_single_page<DocxReader>,
     with_page_context},
    {Format::Xlsx, "XLSX", "XLSX", reader_file_limit, AdapterKind::Pages, open_xlsx, with_page_context},
    {Format::Pptx, "PPTX", "PPTX", reader_file_limit, AdapterKind::Pages, open_pptx_backend, with_page_context},
    {Format::Doc, "DOC", "DOC", reader_file_limit, AdapterKind::OnePage, open_single_page<DocReader>,
     with_page_context, open_single_page_view<DocReader>},
    {Format::Xls, "XLS", "XLS", reader_file_limit, AdapterKind::Pages, open_xls, with_page_context},
    {Format::Ppt, "PPT", "PPT", reader_file_limit, AdapterKind::Pages, open_ppt_backend, with_page_context},
    {Format::Odt, "ODT", "ODF", reader_file_limit, AdapterKind::Pages, open_odf_backend, with_page_context},
    {Format::Ods, "ODS", "ODF", reader_file_limit, AdapterKind::Pages, open_odf_backend, with_page_context},
    {Format::Odp, "ODP", "ODF", reader_file_limit, AdapterKind::Pages, open_odf_backend, with_page_context},
    {Format::Rtf, "RTF", "RTF", reader_file_limit, AdapterKind::OnePage, open_single_page<RtfReader>,
     with_page_context},
    {Format::Markdown, "Markdown", "Markdown", reader_file_limit, AdapterKind::OnePage,
     open_single_page<MarkdownReader>, with_page_context, open_single_page_view<MarkdownReader>},
};

// format_row indexes the table by the format's number.
constexpr bool rows_in_format_order() {
    // Both conditions are needed. The loop catches swapped or misnumbered rows; the size test
    // catches a format added before None without a row, since None has to be exactly one past the
    // last row, 12 for the twelve rows here.
    for (std::size_t i = 0; i < std::size(rows); ++i)
        if (std::size_t(rows[i].format) != i)
            return false;
    return std::size(rows) == std::size_t(Format::None);
}
// Turns a mismatch into a build error instead of a lookup that quietly returns another format's
// row.
static_assert(rows_in_format_order(), "one row per format, in the order of the Format numbers");

}  // namespace

std::span<const FormatRow> format_rows() { return rows; }

// Does no check of its own: Format::None would index one past the last row, so callers rule it out
// first, as the functions below do.
const FormatRow& format_row(core::Format format) { return rows[std::size_t(format)]; }

std::string_view format_display_name(core::Format format) {
    return format == Format::None ? std::string_view() : format_row(format).display_name;
}

// The None test has to come first, because it keeps format_row from being evaluated for a format
// without a row.
bool has_reader(core::Format format) { return format != Format::None && format_row(format).open != nullptr; }

std::string_view read_label(core::Format format) {
    return format == Format::None ? std::string_view() : format_row(format).read_label;
}

core::Result<std::unique_ptr<FormatBackend>> open_reader(core::Format format, std::vector<std::uint8_t> bytes,
                                                         const core::OpenOptions& options, std::string context) {
    // Covers Format::None as well, whose display name is empty in the message. The
    // UnsupportedFormat kind lets callers tell this from a reader's failure on the content.
    if (!has_reader(format))
        return with_page_context(std::move(context),
                                 core::Error(core::format("format {} not yet supported", format_display_name(format)),
                                             core::ErrorKind::UnsupportedFormat));
    return format_row(format).open(std::move(bytes), format, options, std::move(context));
}

}  // namespace zarn::app
