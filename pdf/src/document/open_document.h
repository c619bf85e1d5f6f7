// Opening a PDF file: read its structure, build the resolver, and for an
// encrypted file find a working password and install the security handler.
#pragma once

#include "core/src/error.h"
#include "core/src/result.h"
#include "pdf/src/document/pdf_document.h"
#include "pdf/src/object/diagnostics.h"
#include "pdf/src/object/error.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zarn::pdf {

struct PdfOpenOptions {
    std::optional<std::string> password;  // bytes, tried as user and as owner password
    std::shared_ptr<PdfDiagnosticsSink> diagnostics;  // null drops every record
    std::uint64_t max_decompressed_size = 262'144'000;
    std::uint64_t max_decompression_ratio = 100;
    std::uint64_t ratio_check_threshold = 10'485'760;
    // The pages (zero-based, sorted) the caller means to read. When given,
    // opening may find just these by the page tree's /Count entries instead
    // of walking the whole tree (descend_page_tree says when).
    std::optional<std::vector<std::uint64_t>> pages;
};

// Opens the file held in `bytes`, which the document keeps: parses its
// structure, builds the resolver, installs the security handler of an
// encrypted file, finds the catalog, flattens the page tree (or, for a
// selection of pages in a file that needed no repair, finds those pages
// alone when the tree allows it), reads the structure tree with its
// alternate-text index, and reads /Info.
//
// Fails with the structure parser's error under "parsing document
// structure". For an encrypted file: with the error of resolving /Encrypt
// under "resolving /Encrypt dictionary", "/Encrypt entry is not a dictionary
// or reference", the Encryption error MissingField "ID (file identifier
// required for encrypted documents)" when the trailer's /ID is not an array
// starting with a string, and with the security handler's error (a wrong
// password among them) under "setting up encryption". Then "no trailer in
// document" (an empty trailer), "trailer has no /Root" (missing or not a
// reference), the resolver's error under "resolving document catalog",
// "catalog has no /Pages" (missing or not a reference), and the page tree
// root's own error. Warns (EncryptedDocument) "password provided but document
// is not encrypted"; the page tree walk warns about what it skips below the
// root, and the structure tree and its index about the limits they reach. A
// missing or unreadable /Info leaves the metadata empty, and an unusable
// structure tree leaves it absent.
core::Result<PdfDocument, PdfError> open_pdf_document(std::vector<std::uint8_t> bytes, PdfOpenOptions options);

// The core Error of a PDF error: its display text as the message, except
// that an Encryption error becomes the core encryption-required error, its
// reason chosen by kind and the display text as its context.
core::Error convert_pdf_error(PdfError error);

}  // namespace zarn::pdf
