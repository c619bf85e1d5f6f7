// Opening a DOCX file from the bytes of the whole input.
#pragma once

#include "core/src/diagnostics.h"
#include "core/src/result.h"
#include "docx/src/document.h"

#include <cstdint>
#include <memory>
#include <span>

namespace zarn::docx {

// Copies `bytes` once into the buffer the document keeps and parses the
// package; `sink` hears every warning, now and on later lazy steps. A parse
// that fails comes back as "parsing DOCX document" over its cause.
core::Result<DocxDocument> docx_open(std::span<const std::uint8_t> bytes, std::shared_ptr<core::DiagnosticsSink> sink);

}  // namespace zarn::docx
