/*
 * Serves page requests on an XLSX workbook and converts it to a document. A page operation first
 * gets its sheet through one helper, which takes the workbook as mutable because loading caches
 * the parsed sheet, and then hands the view to an xlsx reader function. Conversion moves the
 * workbook out of the backend, so page operations have to come before it.
 */
#include "app/src/format/adapters/xlsx_backend.h"

#include "app/src/format/convert.h"
#include "core/src/format.h"
#include "xlsx/src/build.h"
#include "xlsx/src/page.h"

#include <algorithm>
#include <utility>

namespace zarn::app {

namespace {

// The loaded sheet `index`, or the loader's failure under "opening sheet {}".
core::Result<xlsx::XlsxSheetView> load_sheet(xlsx::XlsxDocument& document, std::uint64_t index) {
    auto view = xlsx::xlsx_load_sheet(document, index);
    if (!view.ok())
        return with_page_context(core::format("opening sheet {}", index), std::move(view).error());
    return view;
}

}  // namespace

core::Result<std::string> XlsxBackend::page_text(std::uint64_t index) {
    // A load failure returns from here with its context already on; what the reader function gives
    // goes back with no context added.
    ZARN_TRY_ASSIGN(auto view, load_sheet(m_document, index));
    return xlsx::xlsx_sheet_text(view);
}

core::Result<std::vector<core::TextLine>> XlsxBackend::page_lines(std::uint64_t index) {
    ZARN_TRY_ASSIGN(auto view, load_sheet(m_document, index));
    return xlsx::xlsx_sheet_lines(view);
}

core::Result<std::vector<core::TextSpan>> XlsxBackend::page_spans(std::uint64_t index) {
    ZARN_TRY_ASSIGN(auto view, load_sheet(m_document, index));
    // Spans are made from the sheet's cells alone, so the rest of the view is not passed on.
    return xlsx::xlsx_sheet_spans(view.sheet->cells);
}

core::Result<std::vector<core::PageTable>> XlsxBackend::page_tables(std::uint64_t index) {
    ZARN_TRY_ASSIGN(auto view, load_sheet(m_document, index));
    return xlsx::xlsx_sheet_tables(view);
}

core::Result<std::vector<core::PageImage>> XlsxBackend::page_images(std::uint64_t index) {
    ZARN_TRY(load_sheet(m_document, index));
    return std::vector<core::PageImage>{};
}

core::DocumentMetadata XlsxBackend::metadata() const { return xlsx::xlsx_metadata(m_document); }

core::Result<core::Document> XlsxBackend::into_document(const core::OpenOptions& options) && {
    // Both lambdas below capture this local by reference. convert_with_options calls just one of
    // them, so the metadata lambda never sees the workbook after the other has moved it away.
    xlsx::XlsxDocument document = std::exchange(m_document, xlsx::XlsxDocument{});
    const std::uint64_t converted = std::min<std::uint64_t>(document.sheets.size(), options.max_pages);
    // The sink is borrowed from a temporary shared_ptr that lives until the build call's full
    // expression ends, so even the fallback sink outlasts the build.
    return convert_with_options(
        options, converted, [&] { return xlsx::xlsx_metadata(document); },
        [&] {
            // The styling overlays are made only when the presentation
            // layer is kept; the conversion would drop them otherwise.
            return xlsx::xlsx_build_document(std::move(document), *options_sink(options), options.max_pages,
                                             options.presentation, page_filter(options));
        });
}

core::Result<std::unique_ptr<FormatBackend>> open_xlsx(std::vector<std::uint8_t> bytes, core::Format,
                                                       const core::OpenOptions& options, std::string context) {
    return backend_or_failure<XlsxBackend>(xlsx::xlsx_open(bytes, options_sink(options)), std::move(context));
}

}  // namespace zarn::app
