/*
 * Answers page requests on an XLS workbook and converts its sheets to a document. Page operations
 * go through one template that loads the sheet, runs an xls reader function on it and puts a
 * context on a failure of either step. No parsed sheet is kept between calls; the only lasting
 * state is the open workbook, which conversion takes out of the backend, so conversion has to come
 * last.
 */
#include "app/src/format/adapters/xls_backend.h"

#include "app/src/format/convert.h"
#include "core/src/format.h"
#include "xls/src/convert.h"
#include "xls/src/page.h"

#include <algorithm>
#include <string_view>
#include <type_traits>
#include <utility>

namespace zarn::app {

namespace {

// Loads sheet `index` and runs `operation` on it; a sheet that cannot be
// loaded fails with "opening sheet {}", a failed operation under `context`.
template <class Operation>
auto on_sheet(const xls::XlsDocument& document, std::uint64_t index, std::string_view context, Operation operation)
    -> std::decay_t<decltype(operation(std::declval<xls::XlsSheetView&>()))> {
    auto view = xls::xls_load_sheet(document, index);
    if (!view.ok())
        return with_page_context(core::format("opening sheet {}", index), std::move(view).error());
    // The operation gets the view as an lvalue that is not used again here, so it may move from
    // it, as page_tables does.
    auto result = operation(view.value());
    // `context` is a run-time format string whose {} takes the index: sheet 2 gives "extracting
    // text from sheet 2".
    if (!result.ok())
        return with_page_context(core::format(context, index), std::move(result).error());
    return result;
}

}  // namespace

core::Result<std::string> XlsBackend::page_text(std::uint64_t index) {
    return on_sheet(m_document, index, "extracting text from sheet {}", xls::xls_sheet_text);
}

core::Result<std::vector<core::TextLine>> XlsBackend::page_lines(std::uint64_t index) {
    return on_sheet(m_document, index, "extracting lines from sheet {}", xls::xls_sheet_lines);
}

core::Result<std::vector<core::TextSpan>> XlsBackend::page_spans(std::uint64_t index) {
    return on_sheet(m_document, index, "extracting spans from sheet {}", xls::xls_sheet_spans);
}

core::Result<std::vector<core::PageTable>> XlsBackend::page_tables(std::uint64_t index) {
    return on_sheet(m_document, index, "extracting tables from sheet {}",
                    [this](xls::XlsSheetView& view) {
                        // Worked out anew from the workbook stream's size on each call, so the
                        // tables of one sheet do not use up the budget of another.
                        std::uint64_t filler_budget = xls::xls_table_filler_budget(m_document.stream.size());
                        return xls::xls_sheet_tables(std::move(view), filler_budget);
                    });
}

core::Result<std::vector<core::PageImage>> XlsBackend::page_images(std::uint64_t index) {
    // Loading is the only step that can fail, so no extraction context.
    return on_sheet(m_document, index, "", [](xls::XlsSheetView&) {
        // The Result type is spelled out because on_sheet takes its own return type from the
        // lambda and calls ok() on what it gives.
        return core::Result<std::vector<core::PageImage>>(std::vector<core::PageImage>{});
    });
}

core::DocumentMetadata XlsBackend::metadata() const { return xls::xls_metadata(m_document); }

core::Result<core::Document> XlsBackend::into_document(const core::OpenOptions& options) && {
    // The member is emptied before any step that can fail, which keeps the promise that the
    // backend is empty afterwards on failure too.
    xls::XlsDocument document = std::exchange(m_document, xls::XlsDocument{});
    // Only sheets within max_pages count for the selection test: with 10 sheets and max_pages 3, a
    // selection of index 5 alone gives the metadata-only document.
    const std::uint64_t converted = std::min<std::uint64_t>(document.sheets.size(), options.max_pages);
    return convert_with_options(
        options, converted, [&] { return xls::xls_metadata(document); },
        [&] { return xls::xls_to_document(document, options.max_pages, page_filter(options)); });
}

core::Result<std::unique_ptr<FormatBackend>> open_xls(std::vector<std::uint8_t> bytes, core::Format,
                                                      const core::OpenOptions& options, std::string context) {
    return backend_or_failure<XlsBackend>(xls::xls_open(bytes, options_sink(options)), std::move(context));
}

}  // namespace zarn::app
