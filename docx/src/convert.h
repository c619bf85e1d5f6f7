// Conversion of a parsed DOCX file into the shared Document: headings,
// paragraphs, flat lists, tables of one paragraph per cell, and the header,
// note, comment and footer sections, with the text_styling and block_layout
// overlays, the hyperlinks, footnotes and bookmarks of the relationships
// part and the comments of the interactions.
#pragma once

#include "core/src/document/document.h"
#include "core/src/document/metadata.h"
#include "core/src/result.h"
#include "docx/src/document.h"

namespace zarn::docx {

// Builds the Document in one pass and in a fixed order of identifiers:
// header paragraphs and the header section; the body (a paragraph's inlines
// before its block; a list item's inlines, the item, its paragraph, and the
// list once it closes; a table, then per row the row and per cell the cell,
// its paragraph and its inlines); footnotes, endnotes, each with its
// section; the comments section (per comment its paragraph and inline);
// footer paragraphs and the footer section. Forces the document's
// style map. Fails only when identifiers run out, with the contexts of the
// step that asked for one.
core::Result<core::Document> docx_to_document(const DocxDocument& document);
// The same, letting each body element go once it is converted: the body is
// left empty.
core::Result<core::Document> docx_to_document(DocxDocument&& document);

// The core properties as read, with a page count of 1.
core::DocumentMetadata docx_metadata(const DocxDocument& document);

}  // namespace zarn::docx
