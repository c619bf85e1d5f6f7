// The body of a text document (`office:text` of content.xml): top-level
// paragraphs, headings, lists and tables in document order, the paragraphs
// of all footnotes and endnotes, the image references of drawing frames and
// a note for each table of contents passed over.
#pragma once

#include "containers/src/xml/reader.h"
#include "core/src/diagnostics.h"
#include "core/src/result.h"
#include "odf/src/cell.h"
#include "odf/src/list_styles.h"
#include "odf/src/styles.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace zarn::odf {

// A piece of text with the style of its enclosing span and the target of
// its enclosing link; never empty once stored.
struct OdtRun {
    std::string text;
    std::optional<std::string> style_name;
    std::optional<std::string> link;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<bool> strikethrough;
    bool operator==(const OdtRun&) const = default;
};

// A picture of a paragraph: the draw:image href as written, standing before
// the run at `run_index` (after the last run when it equals their count).
struct OdtImage {
    std::string href;
    std::size_t run_index = 0;
    bool operator==(const OdtImage&) const = default;
};

// A paragraph (outline level 0) or heading (1 to 6). A stored paragraph has
// at least one run with text or one picture, or carries a comment; a frame
// anchored to the page is stored as a paragraph of its pictures alone.
struct OdtParagraph {
    std::vector<OdtRun> runs;
    std::optional<std::string> style_name;
    std::uint8_t outline_level = 0;
    std::vector<OdfComment> comments{};  // the comments standing in it, in order, not part of its runs
    std::vector<OdtImage> images = {};  // in document order
    bool operator==(const OdtParagraph&) const = default;
};

using OdtRow = std::vector<OdfCell>;  // covered cells are not stored

struct OdtTable {
    std::vector<OdtRow> rows;  // at least one in a stored table
    // The leading rows that table:table-header-rows holds, which repeat on
    // every page the table runs over.
    std::uint64_t header_row_count = 0;
    bool operator==(const OdtTable&) const = default;
};

// The paragraphs of one item (possibly none).
using OdtListItem = std::vector<OdtParagraph>;

// A list with the lists nested in it laid out flat: the items of a nested
// list follow the item that holds it, one level deeper, as numbered
// paragraphs of a word-processing file name their level. Paragraphs of an
// item after a list nested in it start an item of their own.
struct OdtList {
    std::vector<OdtListItem> items;  // at least one in a stored list
    // Parallel to items: 0 for the list's own items, 1 for those of a list
    // nested in one of them, and so on; an item without an entry is at 0.
    std::vector<std::uint8_t> levels = {};
    std::optional<std::string> style_name = {};  // text:style-name, as written
    bool continue_numbering = false;              // text:continue-numbering="true"
    std::optional<std::string> xml_id = {};         // xml:id, as written
    std::optional<std::string> continue_list = {};  // text:continue-list: the xml:id of the list it numbers on from
    bool operator==(const OdtList&) const = default;
};

using OdtBlock = std::variant<OdtParagraph, OdtTable, OdtList>;

// The paragraphs of all notes of each class, one note after another.
struct OdtNotes {
    std::vector<OdtParagraph> footnotes;
    std::vector<OdtParagraph> endnotes;
    bool operator==(const OdtNotes&) const = default;
};

struct OdtBody {
    std::vector<OdtBlock> blocks;
    OdtNotes notes;
    // From styles.xml, set by the package reader: the running header and
    // footer paragraphs and the list styles of both parts.
    std::vector<OdtParagraph> header;
    std::vector<OdtParagraph> footer;
    OdfListStyleMap list_styles;
    std::vector<std::string> skipped;     // "skipping text:table-of-content", one per table of contents
    std::vector<std::string> image_refs;  // draw:image hrefs as written
};

// The body of content.xml with the merged style map; warnings go to `sink`.
core::Result<OdtBody> parse_odt_body(std::span<const std::uint8_t> content, const OdfStyleMap& styles,
                                     const std::shared_ptr<core::DiagnosticsSink>& sink);

// Walks the rest of a body-level `draw:frame` whose start was just read and
// appends the hrefs of its images.
core::Result<void> parse_odt_frame(containers::XmlReader& reader, std::vector<std::string>& image_refs);

}  // namespace zarn::odf
