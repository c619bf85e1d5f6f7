// Opening a DOCX file: the package, its main part and what hangs off it,
// the core properties, and the body.
#pragma once

#include "core/src/diagnostics.h"
#include "core/src/result.h"
#include "docx/src/body.h"
#include "docx/src/document.h"
#include "docx/src/parse_context.h"

#include <memory>

namespace zarn::docx {

// Parses the package in `bytes` (kept in the result as package_bytes) into a
// DocxDocument; `sink` hears every warning and is kept in the result.
// Fails when the package does not open ("opening OPC package"), names no
// main part ("invalid DOCX structure: no officeDocument relationship in
// package"), when the main part cannot be read ("reading document.xml") or
// is not UTF-8 ("initializing XML parser for document.xml"), and on
// malformed XML in the body. An unreadable styles or core-properties part
// is only a warning (DocxMissingStyles, DocxMetadataReadFailed) and leaves
// that field empty; a missing one says nothing.
core::Result<DocxDocument> parse_docx_package(DocxSharedBytes bytes, std::shared_ptr<core::DiagnosticsSink> sink);

// A package opened but for its body: the document with every part read
// except w:body, and the reader that reads the body on from there.
struct DocxParts {
    DocxDocument document;  // body and bookmarks empty
    DocxBodyReader body;
};

// What parse_docx_package does before the body, with the same warnings and
// failures; a main part that is not UTF-8 fails here too.
core::Result<DocxParts> parse_docx_parts(DocxSharedBytes bytes, std::shared_ptr<core::DiagnosticsSink> sink);

// The context the body of `document` is read in, its warnings going to
// `sink`; `document` must outlive it.
DocxParseContext docx_body_context(const DocxDocument& document, core::DiagnosticsSink& sink);

}  // namespace zarn::docx
