// The reading order of a real page by page index, and the text of a line.
// Used by the fixture tests and by zarn_pdf_lines.
#pragma once

#include "pdf/src/document/pdf_document.h"
#include "pdf/src/convert/page_extraction.h"
#include "pdf/tests/support/page_run.h"
#include "pdf/tests/text/line_text.h"

#include "core/src/result.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zarn::pdf::testing {

// The identifiers of page `index` in structure order; empty for an
// untagged document.
inline std::vector<std::int32_t> structure_mcids(PdfDocument& document, std::uint64_t index) {
    auto page = pdf_page_handle(document, index);
    return page.ok() ? page_structure_mcids(page.value()) : std::vector<std::int32_t>{};
}

// The page's lines; the reading order reports to the document's sink.
inline core::Result<std::vector<PdfTextLine>, PdfError> run_page_lines(PdfDocument& document, std::uint64_t index) {
    ZARN_TRY_ASSIGN(PdfPage page, pdf_page_handle(document, index));
    return pdf_page_lines(page);
}

}  // namespace zarn::pdf::testing
