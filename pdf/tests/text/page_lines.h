// The reading order of a real page as page extraction runs it: the page's
// spans, its marked-content identifiers in structure order when the
// document is tagged, and compute_reading_order over both. Used by the
// fixture tests and by zarn_pdf_lines.
#pragma once

#include "pdf/src/document/pdf_document.h"
#include "pdf/src/document/structure_tree.h"
#include "pdf/src/text/order.h"
#include "pdf/tests/support/page_run.h"

#include "core/src/result.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zarn::pdf::testing {

// The identifiers of page `index`, depth first from every top-level
// element; empty for an untagged document.
inline std::vector<std::int32_t> structure_mcids(const PdfDocument& document, std::uint64_t index) {
    std::vector<std::int32_t> mcids;
    if (!document.structure_tree || index >= document.pages.size())
        return mcids;
    std::vector<std::uint32_t> found;
    for (const auto& element : *document.structure_tree)
        collect_page_mcids(element, document.pages[index], found, 0);
    mcids.reserve(found.size());
    // Spans carry the same 32 bits as a signed identifier.
    for (auto mcid : found)
        mcids.push_back(std::int32_t(mcid));
    return mcids;
}

inline core::Result<std::vector<PdfTextLine>, PdfError> run_page_lines(PdfDocument& document, std::uint64_t index,
                                                                       const PageDiagnostics* diagnostics) {
    ZARN_TRY_ASSIGN(std::vector<PdfTextSpan> spans, run_page_spans(document, index));
    auto mcids = structure_mcids(document, index);
    return compute_reading_order(std::move(spans), mcids, diagnostics);
}

// The line's text: its spans' texts joined as they are (word spaces are
// already in front of the spans that follow one).
inline std::string line_text(const PdfTextLine& line) {
    std::string text;
    for (const auto& span : line.spans)
        text += span.text;
    return text;
}

}  // namespace zarn::pdf::testing
