// Opening a Word 97-2003 document: the compound file is read once and
// everything the conversion needs is parsed at once into a DocDocument, the
// stories cut into paragraphs with deleted and hidden text left out, their
// links, the body's tables rebuilt, the formatting runs, the style sheet,
// the list tables, the font names and the metadata. Nothing of the input, the streams
// or the diagnostics sink is kept.
#pragma once

#include "core/src/byte_source.h"
#include "core/src/diagnostics.h"
#include "core/src/document/metadata.h"
#include "core/src/document/page_table.h"
#include "core/src/result.h"
#include "doc/src/body_walk.h"
#include "doc/src/lists.h"
#include "doc/src/properties.h"
#include "doc/src/run_index.h"
#include "doc/src/stylesheet.h"
#include "doc/src/text.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zarn::doc {

// Largest input accepted, and the compound-file limits it is opened with.
inline constexpr std::uint64_t max_doc_file_size = 268'435'456;
inline constexpr std::uint64_t max_doc_stream_size = 262'144'000;
inline constexpr std::uint64_t max_doc_directory_entries = 100'000;
// Most styled slices the character runs may cut all the stories into.
inline constexpr std::uint64_t max_formatting_slices = 2'000'000;

struct DocDocument {
    std::vector<DocParagraph> paragraphs;  // the body outside tables, in order
    std::vector<core::PageTable> tables;   // the body's tables, in order
    // Per table, the number of body paragraphs before it.
    std::vector<std::size_t> table_positions;
    // The note and header/footer stories, empty when one failed. Table cells
    // left empty are dropped there, so every paragraph has text.
    std::vector<DocParagraph> footnotes;
    std::vector<DocParagraph> endnotes;
    // Headers and footers apart when the file says where each lies (one
    // copy of each text); else all in headers_footers.
    std::vector<DocParagraph> headers;
    std::vector<DocParagraph> footers;
    std::vector<DocParagraph> headers_footers;
    // The text of the text boxes of the body, then of the headers and
    // footers, kept the same way.
    std::vector<DocParagraph> text_boxes;
    std::vector<DocParaRun> paragraph_runs;  // sorted by cp_start
    DocCharRuns character_runs;              // sorted by cp_start, disjoint
    std::vector<std::string> fonts;          // by font index
    std::vector<DocLink> links;              // of every story, sorted by cp_start, disjoint
    DocStyleSheet styles;                    // empty when the file has none or it failed
    DocListTables lists;                     // likewise
    core::DocumentMetadata metadata;         // one page and the SummaryInformation's
};

// The stories whose paragraphs are page text, in reading order: the
// headers, the body outside tables, the text boxes, footnotes, endnotes,
// then the footers (or the headers and footers together).
inline std::array<const std::vector<DocParagraph>*, 7> text_stories(const DocDocument& document) {
    return {&document.headers,  &document.paragraphs,      &document.text_boxes, &document.footnotes,
            &document.endnotes, &document.headers_footers, &document.footers};
}

// Character runs cut the text into styled slices, one inline and one span
// each. A damaged file can make them millions (runs of single characters,
// repeated pages, pieces that repeat the text), far past what the text
// itself costs: past max_formatting_slices over all the stories the runs
// are dropped with the warning DocCharacterPropertiesFailed and the text
// is kept plain.
void limit_formatting_slices(DocDocument& document, core::DiagnosticsSink& sink);

// Reads the whole document in `bytes` (borrowed). An input over
// max_doc_file_size, a damaged compound file, a missing WordDocument or
// table stream, a bad FIB, an unusable piece table and a body story that
// cannot be read end the open with an error. The note and header/footer
// stories, the property runs, the style sheet (DocStyleSheetFailed), the
// list tables (DocListTablesFailed), the font table and the
// SummaryInformation only warn to `sink` when damaged and are left empty.
// Without character runs no text is known to be deleted or hidden.
core::Result<DocDocument> doc_open(std::span<const std::uint8_t> bytes, std::shared_ptr<core::DiagnosticsSink> sink);

// A document opened for a writer that walks its body a stretch at a time
// (DocBodyWalk): `body` holds what the walk needs, and then the document's
// paragraphs, tables and table positions are empty and its links are those
// of the other stories. Without `body` the document is doc_open's.
struct DocTextDocument {
    DocDocument document;
    std::optional<DocBodySource> body;
};

// doc_open, the body left for a walk when reading it later gives what
// reading it now would: every slice of its text lies within the stream, it
// stays within the size and paragraph limits, its CPs rise, and its
// character runs, with the other stories', stay within
// max_formatting_slices. Otherwise the body is read at once, as doc_open
// reads it. The input bytes must outlive `body`.
core::Result<DocTextDocument> doc_open_text(std::span<const std::uint8_t> bytes,
                                            std::shared_ptr<core::DiagnosticsSink> sink);

// The same over `source`, which must outlive `body`. From a file, only the
// compound file's tables and small streams are read whole: the WordDocument
// stream is read as opening and the walk reach its parts. A failed read of
// the file fails the open, even in a part whose damage only warns.
core::Result<DocTextDocument> doc_open_text(const core::ByteSource& source,
                                            std::shared_ptr<core::DiagnosticsSink> sink);

// The whole document: the body, when left for a walk, read now.
core::Result<DocDocument> doc_read_body(DocTextDocument opened);

}  // namespace zarn::doc
