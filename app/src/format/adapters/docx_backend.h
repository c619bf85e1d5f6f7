// The DOCX reader as a one-page format. It keeps the document's sink for
// the warnings of its lazy steps (the styles, parsed at conversion, and the
// images, read on the first page_images); its metadata is the package's core
// properties; its conversion gives the metadata alone when the page
// selection leaves out page 0, and otherwise the converted document less the
// parts the options leave out.
#pragma once

#include "core/src/diagnostics.h"
#include "core/src/document/document.h"
#include "core/src/open_options.h"
#include "core/src/result.h"
#include "docx/src/convert.h"
#include "docx/src/document.h"
#include "docx/src/open.h"
#include "docx/src/page.h"

namespace zarn::app {

struct DocxReader {
    using Document = docx::DocxDocument;
    static constexpr auto open = docx::docx_open;
    static constexpr auto text = docx::docx_page_text;
    static constexpr auto lines = docx::docx_page_lines;
    static constexpr auto spans = docx::docx_page_spans;
    static constexpr auto tables = docx::docx_page_tables;
    static constexpr auto images = docx::docx_page_images;
    static constexpr auto metadata = docx::docx_metadata;

    static core::Result<core::Document> convert(Document document, const core::OpenOptions& options);
};

}  // namespace zarn::app
