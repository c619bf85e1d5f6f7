// The walk over the main part that gathers the body: the paragraphs of
// w:body in document order, through the wrappers around them.
#pragma once

#include "containers/src/xml/reader.h"
#include "core/src/result.h"
#include "docx/src/document.h"
#include "docx/src/limits.h"
#include "docx/src/parse_context.h"

#include <cstddef>
#include <string>
#include <vector>

namespace zarn::docx {

// Reads the main part from `reader` (at its start) to the end, appending to
// `body` every w:p inside w:body, at any depth: content controls, custom XML
// and tracked-change wrappers leave no element of their own but their
// paragraphs are kept; of an mc:AlternateContent only the mc:Fallback
// branch is read. Bookmark names go to `bookmarks`. Once `body` holds
// `max_elements`, each further w:p or w:tbl is skipped, and one
// ResourceLimit warning at the end counts them. Fails on malformed XML ("parsing document.xml"; nesting past
// the reader's limit is malformed) and with the errors of the paragraphs
// and of skipping.
core::Result<void> parse_docx_body(containers::XmlReader& reader, DocxParseContext& context,
                                   DocxBody& body, std::vector<std::string>& bookmarks,
                                   std::size_t max_elements = limits::max_body_elements);

}  // namespace zarn::docx
