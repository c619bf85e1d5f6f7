// Chunkers: cut a document's top-level blocks into pieces of plain text for
// retrieval pipelines, by page, by heading, by top-level heading or by size.
// A top-level block with everything below it always lands in one chunk and no
// text is split. Each chunk carries a citation (a JSON object with sorted
// keys: page, page range, heading path) and its position in the list. No
// chunk has a blank text (nothing but Unicode White_Space).
//
// The chunkers cannot fail; they only read the document.
#pragma once

#include "app/src/output/json_value.h"
#include "core/src/document/content.h"
#include "core/src/document/document.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::app {

// The strategies of the chunks output mode; the codes are part of the
// command-line interface.
enum class ChunkBy : std::uint8_t { Page = 0, Heading = 1, Section = 2, Size = 3 };

// "page", "heading", "section" or "size".
std::string_view chunk_by_text(ChunkBy strategy);

struct ChunkMetadata {
    ChunkBy strategy = ChunkBy::Page;
    std::uint64_t chunk_index = 0;  // zero-based position in the document's chunk list
    bool oversize = false;          // the text alone is longer than the target size
    bool operator==(const ChunkMetadata&) const = default;
};

struct Chunk {
    std::string text;  // the blocks' plain texts joined by "\n", untrimmed
    JsonValue citation;  // always an object
    ChunkMetadata metadata;
    bool operator==(const Chunk&) const = default;
};

// Which headings start a new chunk in chunk_by_heading.
enum class HeadingLevels : std::uint8_t { All, LevelOneOnly };

// One chunk per run of blocks on one page, also cut at every page break.
// Citation {"page": N} once any block had a page, else {}.
std::vector<Chunk> chunk_by_page(const core::Document& document);

// One chunk per run of content between boundary headings, whose titles are
// not part of any text. Citation {"heading_path": [...], "page_range":
// [first, last]}, the range only when a content block had a page. With
// LevelOneOnly, headings of other levels are content (strategy "section").
std::vector<Chunk> chunk_by_heading(const core::Document& document, HeadingLevels levels);

// Packs whole blocks into chunks of at most `target` characters (Unicode
// scalar values; 0 counts as 1). A block longer than the target is a chunk of
// its own marked oversize. Citation {"page_range": [first, last]} or {}.
std::vector<Chunk> chunk_by_size(const core::Document& document, std::uint64_t target);

// Runs the chunker of the strategy; `chunk_size` is read by Size only.
std::vector<Chunk> build_chunks(const core::Document& document, ChunkBy strategy, std::uint64_t chunk_size);

// The plain text of one inline: text and code give their text; a link gives
// the texts of its content joined without separators; footnote references,
// images and breaks give nothing.
std::optional<std::string> inline_plain_text(const core::Inline& node);

}  // namespace zarn::app
