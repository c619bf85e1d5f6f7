// Runs one page's content through page extraction by page index, for the
// tests, tools and benchmarks that look at what real files produce.
#pragma once

#include "pdf/src/convert/page_extraction.h"
#include "pdf/src/document/page.h"
#include "pdf/src/document/pdf_document.h"

#include "core/src/result.h"

#include <cstdint>
#include <vector>

namespace zarn::pdf::testing {

// The spans of page `index`; the run reports to the document's sink.
inline core::Result<std::vector<PdfTextSpan>, PdfError> run_page_spans(PdfDocument& document, std::uint64_t index) {
    ZARN_TRY_ASSIGN(PdfPage page, pdf_page_handle(document, index));
    return pdf_page_spans(page);
}

}  // namespace zarn::pdf::testing
