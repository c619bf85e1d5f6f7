// The output of a document whose paragraphs learn whether they are headings
// only after its last block is made (a PDF's lines, whose levels the whole
// document decides): each stretch of blocks is written into bytes as it
// comes and dropped, a paragraph's text kept in both forms it can take, and
// everything is written out with the levels known at the end. A
// DeferredBlockForm says how blocks become bytes (plain text, Markdown); the
// bytes are those its writer gives for the same blocks normalised, each
// paragraph settled at its level as settle_heading_levels settles it (a
// heading's all-over bold cleared).
#pragma once

#include "app/src/output/sink.h"
#include "app/src/output/spill_buffer.h"
#include "core/src/document/content.h"
#include "core/src/document/node_id.h"
#include "core/src/result.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::app {

// How the settled blocks are put together once the levels are known.
struct DeferredLayout {
    // Whether two paragraphs in a row run on line by line (plain text) or
    // are parted by an empty line like every other pair of blocks.
    enum class Paragraphs : std::uint8_t { RunOn, Apart };
    // Whether a heading's inlines are written as a paragraph's, so that only
    // a cleared bold can make its text differ, or in a form of their own.
    enum class HeadingText : std::uint8_t { AsParagraph, OwnForm };

    Paragraphs paragraphs = Paragraphs::RunOn;
    HeadingText heading_text = HeadingText::AsParagraph;
    std::uint8_t deepest_heading = 255;  // deeper levels are written at it
};

// How one writer turns blocks into bytes, each call appending to output().
// The blocks and inlines handed in are normalised.
class DeferredBlockForm {
public:
    virtual ~DeferredBlockForm() = default;

    virtual DeferredLayout layout() const = 0;
    virtual std::string& output() = 0;

    // A block that is no paragraph, as the writer writes it.
    virtual void block(const core::Block& block) = 0;
    // What stands before a paragraph whichever form it takes (a citation).
    virtual void lead(core::NodeId paragraph) = 0;
    // A paragraph's inlines without its line feed.
    virtual void paragraph(std::span<const core::Inline> inlines) = 0;
    // A heading's inlines after its marker, without its line feed.
    virtual void heading(std::span<const core::Inline> inlines) = 0;
};

// What a settled block is handed to, in document order, when the blocks
// kept are read back: a block as its form wrote it, or a paragraph with its
// lead and level, in its heading form when it has one and the level is
// above 0. Each call appends to whatever the reader writes.
class SettledBlocks {
public:
    virtual ~SettledBlocks() = default;
    virtual void block(std::string_view bytes) = 0;
    virtual void paragraph(std::string_view lead, std::string_view text, std::uint8_t level) = 0;
};

class DeferredHeadingText {
public:
    explicit DeferredHeadingText(DeferredLayout layout,
                                 std::size_t memory_limit = SpillBuffer::default_memory_limit);

    // Takes the next top-level blocks in document order, before
    // normalisation, and writes them through `form`, whose layout must be
    // the one given at construction; they are left in an unspecified state.
    // Every paragraph among them waits for its level.
    void add(std::vector<core::Block>& blocks, DeferredBlockForm& form);

    // The paragraphs added so far.
    std::size_t paragraph_count() const { return m_paragraphs; }

    // Writes every block added, the i-th paragraph as a heading of
    // levels[i] when that is above 0 (a paragraph past the levels given
    // stays one). Fails when the temporary file or the sink does; a
    // temporary file that could not be written fails before anything is.
    core::Result<void> write(std::span<const std::uint8_t> levels, ByteSink& sink);

    // Hands every block added to `settled`, levelled as write() levels them.
    // Fails when the temporary file does. Call once, instead of write().
    core::Result<void> read_back(std::span<const std::uint8_t> levels, SettledBlocks& settled);

private:
    // Each piece is kept as its kind, its length (seven bits a byte, lowest
    // first) and its bytes, so that nothing is held in memory per block.
    enum class PieceKind : std::uint8_t {
        Block,               // written as it stands
        Paragraph,           // a paragraph's inlines, without its line feed
        ParagraphAndHeading, // the same, followed by the inlines as a heading writes them
        Lead,                // what the next paragraph begins with, before a heading's marker
    };

    void keep(std::string_view bytes, PieceKind kind);
    core::Result<std::uint8_t> read_piece(std::string& into);

    DeferredLayout m_layout;
    SpillBuffer m_bytes;
    std::uint64_t m_pieces = 0;  // kept, a heading form counted with its paragraph
    std::size_t m_paragraphs = 0;
};

}  // namespace zarn::app
