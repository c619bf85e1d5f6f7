// Opening a DOCX file from the bytes of the whole input.
#pragma once

#include "core/src/diagnostics.h"
#include "core/src/result.h"
#include "docx/src/document.h"
#include "docx/src/package.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace zarn::docx {

// Copies `bytes` once into the buffer the document keeps and parses the
// package; `sink` hears every warning, now and on later lazy steps. A parse
// that fails comes back as "parsing DOCX document" over its cause.
core::Result<DocxDocument> docx_open(std::span<const std::uint8_t> bytes, std::shared_ptr<core::DiagnosticsSink> sink);

// The same up to the body, which is left to the returned reader: `bytes`
// are kept as they are, uncopied. Fails as docx_open does before the body.
core::Result<DocxParts> docx_open_parts(std::vector<std::uint8_t> bytes, std::shared_ptr<core::DiagnosticsSink> sink);

// What a first reading of the body found.
struct DocxBodyCheck {
    std::uint64_t node_id_bound = 0;  // docx_node_id_bound of the document with its body
    // The body ended within the first stretch and was kept in
    // document.body, so there is no need to read it again.
    bool kept = false;
};

// Reads the body of `parts` to its end, `stretch` elements at a time, and
// drops it, for a caller that reads it again to convert it; a body that
// ends within the first stretch is kept instead. The body's warnings go to
// the document's sink as docx_open gives them, and its bookmark names to
// document.bookmarks. Fails as the body parse of docx_open does (not yet as
// docx_open_error).
core::Result<DocxBodyCheck> docx_check_body(DocxParts& parts, std::size_t stretch);

// A failure of reading on the body of docx_open_parts, as docx_open reports it.
core::Error docx_open_error(core::Error cause);

}  // namespace zarn::docx
