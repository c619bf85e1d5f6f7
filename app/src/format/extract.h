// Extraction of an opened document: the backend builds the Document, its text
// is normalised, the document's own warnings move in, and the encryption flag
// is recorded.
#pragma once

#include "app/src/format/open.h"
#include "core/src/document/document.h"

#include <cstdint>
#include <string>

namespace zarn::app {

// Fails with "page {} out of range: the document has {} pages" (one-based,
// the first selected page) when a page selection names no page the document
// has, and with "no pages found in the document" for a PDF without pages:
// either would otherwise give empty output and success.
core::Result<void> check_has_selected_pages(const FormatBackend& backend, const core::OpenOptions& options);
// The same for a document of `count` pages in `format`.
core::Result<void> check_has_selected_pages(core::Format format, std::uint64_t count,
                                            const core::OpenOptions& options);

// Consumes the opened document; fails as check_has_selected_pages does before
// converting. A failing conversion is returned unchanged.
core::Result<core::Document> extract_document(OpenedDocument opened);

// Opens with the default options and extracts.
core::Result<core::Document> open_document_default(const std::string& path);

}  // namespace zarn::app
