/*
 * Starts a new document with the PDF's metadata, then walks the page indexes in ascending order.
 * The first selected index returns an error naming that page, so the part flags at the end are
 * applied only when no index in the range is selected.
 */
#include "app/src/format/pdf_convert.h"

#include "app/src/format/backend.h"
#include "core/src/format.h"
#include "pdf/src/document/open_document.h"
#include "pdf/src/document/page.h"

#include <algorithm>

namespace zarn::app {

namespace {

bool selected(const core::OpenOptions& options, std::uint64_t index) {
    // Without a list every page is selected. The binary search needs the list in ascending order.
    return !options.pages || std::binary_search(options.pages->begin(), options.pages->end(), index);
}

}  // namespace

core::Result<core::Document> pdf_to_document(pdf::PdfDocument document, const core::OpenOptions& options) {
    // The limit bounds page indexes, not the number of selected pages: with ten pages, max_pages 3
    // and a selection of 1 and 5, only page 1 is considered.
    const std::uint64_t limit = std::min(pdf::pdf_page_count(document), options.max_pages);
    core::Document converted = core::new_document();
    converted.metadata = pdf::pdf_document_metadata(document);
    for (std::uint64_t index = 0; index < limit; ++index) {
        if (!selected(options, index))
            continue;
        auto page = pdf::pdf_page_handle(document, index);
        if (!page.ok())
            return with_page_context(core::format("opening page {}", index),
                                     pdf::convert_pdf_error(std::move(page).error()));
        // FIXME: the content interpreter is not built yet, so a selected page
        // ends the conversion.
        const bool full_pass = options.tables || options.images;
        return with_page_context(
            core::format(full_pass ? "extracting content from page {}" : "extracting text from page {}", index),
            core::Error("PDF page content extraction not yet supported"));
    }
    // Called only for its effect of creating the layer; the result is not needed.
    if (options.presentation)
        core::presentation_mut(converted);
    if (!options.relationships)
        converted.relationships.reset();
    if (!options.interactions)
        converted.interactions.reset();
    return converted;
}

}  // namespace zarn::app
