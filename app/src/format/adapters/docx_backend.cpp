/*
 * Gives the shared conversion helper two ways to answer for one DOCX document: its metadata or its
 * full content.
 */
#include "app/src/format/adapters/docx_backend.h"

#include "app/src/format/convert.h"

#include <utility>

namespace zarn::app {

core::Result<core::Document> DocxReader::convert(Document document, const core::OpenOptions& options) {
    // The document is moved from only when the second callback runs, so the metadata callback must
    // not run after it.
    return convert_with_options(
        options, 1, [&] { return docx::docx_metadata(document); },
        [&] { return docx::docx_to_document(std::move(document)); });
}

}  // namespace zarn::app
