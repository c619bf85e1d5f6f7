// The style map of an opened document, parsed from its raw styles part the
// first time anything asks for it and kept in the document from then on.
#pragma once

#include "docx/src/document.h"
#include "docx/src/styles.h"

namespace zarn::docx {

// The document's style map: the first call parses styles_xml
// (docx_styles_from_part, warning through the document's sink when the part
// does not parse), every call gets that map. Safe from several threads.
const DocxStyleMap& docx_document_styles(const DocxDocument& document);

}  // namespace zarn::docx
