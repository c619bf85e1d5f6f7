// Extraction of an opened document: the backend builds the Document, its text
// is normalised, the document's own warnings move in, and the encryption flag
// is recorded.
#pragma once

#include "app/src/format/open.h"
#include "core/src/document/document.h"

#include <string>

namespace zarn::app {

// Consumes the opened document. A failing conversion is returned unchanged.
core::Result<core::Document> extract_document(OpenedDocument opened);

// Opens with the default options and extracts.
core::Result<core::Document> open_document_default(const std::string& path);

}  // namespace zarn::app
