// Footnotes and endnotes: the notes part the main part names, read into
// notes of paragraphs. Word's separator notes are not notes of the text.
#pragma once

#include "containers/src/opc/package.h"
#include "core/src/diagnostics.h"
#include "docx/src/paragraph.h"
#include "docx/src/parse_context.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::docx {

struct DocxNote {
    std::string id;  // w:id as written, "0" when absent; runs refer to it as "fn:{id}" or "en:{id}"
    std::vector<DocxParagraph> paragraphs;
    bool operator==(const DocxNote&) const = default;
};

enum class DocxNoteKind : std::uint8_t { Footnotes, Endnotes };

// The notes of the first footnotes (or endnotes) part of the main part's
// relationships; empty without one. A part that cannot be read gives the
// warning DocxMissingFootnotes (DocxMissingEndnotes). Never fails.
std::vector<DocxNote> parse_docx_note_part(const containers::OpcPackage& package, std::string_view main_part,
                                           core::DiagnosticsSink& sink, DocxNoteKind kind,
                                           const DocxStyleMap* styles = nullptr);

// Every `element_name` ("footnote" or "endnote") of the part at any depth,
// in order, except the separator, continuation separator and continuation
// notice notes (by their w:type), with the paragraphs inside at any depth
// (those of a table in a note too). A paragraph that cannot be read is
// dropped; malformed XML or bytes that are not UTF-8 end the list there.
// At most limits::max_notes (warning DocxNoteLimitReached when the last one is
// stored). Never fails.
std::vector<DocxNote> parse_docx_notes(std::span<const std::uint8_t> part, std::string_view element_name,
                                       DocxParseContext& context);

}  // namespace zarn::docx
