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

#include <cstdint>
#include <memory>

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

// The conversion a step at a time, so that a writer can take the blocks of
// each step and drop them before the next: begin() converts the header
// section, convert() one body element after another, finish() closes the
// last list and converts the notes, comments and footer sections, the
// pictures no run placed and the bookmarks. A list still open after an
// element joins the content only once a later step closes it. The steps
// together give the blocks, node identifiers and everything else of
// docx_to_document; each fails as it does. Forces the document's style map.
class DocxStretchConverter {
public:
    // `document` must outlive the converter; its body is not read, the
    // elements come through convert().
    explicit DocxStretchConverter(const DocxDocument& document);
    ~DocxStretchConverter();
    DocxStretchConverter(const DocxStretchConverter&) = delete;
    DocxStretchConverter& operator=(const DocxStretchConverter&) = delete;

    core::Result<void> begin();
    core::Result<void> convert(const DocxBodyElement& element);
    core::Result<void> finish();
    // The document the steps build, whose content the caller may take away
    // between steps.
    core::Document& document();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// A number of node identifiers the conversion of one body element never
// goes past, found without converting.
std::uint64_t docx_node_id_bound(const DocxBodyElement& element);
// The same for the whole document: its body and every other part. When the
// sum over the body stays within core::limits, the conversion cannot fail.
std::uint64_t docx_node_id_bound(const DocxDocument& document);

// The core properties as read, with a page count of 1.
core::DocumentMetadata docx_metadata(const DocxDocument& document);

}  // namespace zarn::docx
