// The document information dictionary (/Info of the trailer) read into the
// document metadata.
#pragma once

#include "core/src/document/metadata.h"
#include "pdf/src/resolve/resolver.h"

#include <cstdint>

namespace zarn::pdf {

// The metadata of a document with `page_count` pages: title, author,
// subject, creator, producer, creation and modification dates from /Info,
// each only when it is a direct string whose text is not empty, the dates as
// ISO 8601 text (kept as written when they are no PDF dates). Every other
// entry whose direct value has a text becomes a property under its own key,
// Keywords under "keywords": strings decoded, names without the slash,
// numbers and booleans as written, arrays as their items joined by ", ";
// at most limits::max_info_properties of them, each value cut to
// limits::max_info_value_bytes. /Info may be a dictionary or a reference to
// one; anything else, or a failing resolution, gives the page count alone.
// Never fails.
core::DocumentMetadata read_document_info(PdfResolver& resolver, std::uint64_t page_count);

}  // namespace zarn::pdf
