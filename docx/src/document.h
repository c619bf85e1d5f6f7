// DocxDocument: a DOCX file as the reader parsed it: the body's paragraphs
// in document order, the raw styles part, the bookmarks, hyperlink targets
// and image part names of the main part, the core properties, and the
// input bytes, kept to read the images when they are first asked for.
#pragma once

#include "core/src/diagnostics.h"
#include "core/src/document/metadata.h"
#include "docx/src/comments.h"
#include "docx/src/hyperlink_targets.h"
#include "docx/src/once_cell.h"
#include "docx/src/notes.h"
#include "docx/src/numbering.h"
#include "docx/src/paragraph.h"
#include "docx/src/styles.h"
#include "docx/src/table.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace zarn::docx {

// Bytes several holders read and none changes: the input, an image.
using DocxSharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// One element of the body: a paragraph or a table.
struct DocxBodyElement {
    std::variant<DocxParagraph, DocxTable> value;
    bool operator==(const DocxBodyElement&) const = default;
};

// The body's elements: a deque, so that a long body grows without moving
// what it holds and the conversion can let each element go once converted.
using DocxBody = std::deque<DocxBodyElement>;

struct DocxDocument {
    // The paragraphs of w:body, in document order, also those inside content
    // controls, custom XML and the fallback of alternate content; at most
    // limits::max_body_elements.
    DocxBody body;
    // The styles part as read, parsed only when first needed; empty when
    // there is none or it cannot be read.
    std::vector<std::uint8_t> styles_xml;
    // Numbering definitions; empty when there is no numbering part or it
    // cannot be read or parsed.
    DocxNumbering numbering;
    // The paragraphs of each header and each footer part, in the order of
    // the main part's relationships.
    std::vector<std::vector<DocxParagraph>> headers;
    std::vector<std::vector<DocxParagraph>> footers;
    // The notes of the text, without Word's separator notes.
    std::vector<DocxNote> footnotes;
    std::vector<DocxNote> endnotes;
    // The comments, in the order of the comments part; the paragraphs and
    // cells they annotate name them by id.
    std::vector<DocxComment> comments;
    // The body's bookmark names in document order (at most limits::max_bookmarks).
    std::vector<std::string> bookmarks;
    // Part names (no leading "/") of the main part's image relationships, in
    // relationship order; at most limits::max_image_parts.
    std::vector<std::string> image_parts;
    // The same relationships by Id, for the pictures the body places.
    std::unordered_map<std::string, std::string> image_targets;
    // Every text absent when there is no core-properties part or it cannot be read.
    core::DocumentMetadata core_properties;
    // Lazy steps report through it.
    std::shared_ptr<core::DiagnosticsSink> sink;
    // The main part's hyperlink relationships, Id to Target.
    DocxHyperlinkTargets hyperlinks;
    // The input, shared with the opener; the images are read from it later,
    // so the package need not stay open.
    DocxSharedBytes package_bytes;
    // The bytes of the readable parts of image_parts, read on first request
    // (docx_load_images).
    OnceCell<std::vector<DocxSharedBytes>> images;
    // The parse of styles_xml, made when the styles are first needed.
    OnceCell<DocxStyleMap> styles;
};

}  // namespace zarn::docx
