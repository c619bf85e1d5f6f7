// Runs one page's content the way page extraction will: the page handle, its
// inherited resources and joined content, a run context sharing the
// document's fonts and empty Form XObjects, and the interpreter over the
// content. Used by the tests and benchmarks that look at what real files
// produce.
#pragma once

#include "pdf/src/content/content_streams.h"
#include "pdf/src/content/interpreter/content_interpreter.h"
#include "pdf/src/content/new_content_interpreter.h"
#include "pdf/src/document/page.h"
#include "pdf/src/document/pdf_document.h"

#include "core/src/result.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zarn::pdf::testing {

// The spans of page `index`; the run reports to the document's sink.
inline core::Result<std::vector<PdfTextSpan>, PdfError> run_page_spans(PdfDocument& document, std::uint64_t index) {
    ZARN_TRY_ASSIGN(PdfPage page, pdf_page_handle(document, index));
    ZARN_TRY_ASSIGN(PdfDictionary resources, inherited_resources(*page.resolver, page));
    ZARN_TRY_ASSIGN(std::string content, load_page_contents(*page.resolver, page.dict, index));
    ContentInterpreter run = new_content_interpreter(resources, *page.resolver, document.diagnostics, index,
                                                     SharedRunMaps{page.loaded_font_cache, page.font_name_cache, page.empty_form_xobjects});
    interpret_content(run, content);
    return std::move(run.spans);
}

}  // namespace zarn::pdf::testing
