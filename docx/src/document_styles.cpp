/*
 * Parses the styles part inside the document's once-cell, with a local null sink standing in when
 * the document carries none.
 */
#include "docx/src/document_styles.h"

#include "core/src/diagnostics.h"

namespace zarn::docx {

const DocxStyleMap& docx_document_styles(const DocxDocument& document) {
    return document.styles.get_or_init([&] {
        core::NullDiagnostics no_sink;
        core::DiagnosticsSink& sink = document.sink ? *document.sink : no_sink;
        return docx_styles_from_part(document.styles_xml, sink);
    });
}

}  // namespace zarn::docx
