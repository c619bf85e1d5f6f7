// The text output of a document whose paragraphs learn whether they are
// headings only after its last block is made (a PDF's lines, whose levels
// the whole document decides): each stretch of blocks is written into bytes
// as it comes and dropped, a paragraph's text kept in both forms it can
// take, and everything is written out with the levels known at the end.
// The bytes are write_document_text's for the same blocks normalised, each
// paragraph settled at its level as settle_heading_levels settles it (a
// heading's all-over bold cleared).
#pragma once

#include "app/src/output/sink.h"
#include "app/src/output/spill_buffer.h"
#include "core/src/document/content.h"
#include "core/src/result.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::app {

class DeferredHeadingText {
public:
    explicit DeferredHeadingText(std::size_t memory_limit = SpillBuffer::default_memory_limit);

    // Takes the next top-level blocks in document order, before
    // normalisation; they are left in an unspecified state. Every paragraph
    // among them waits for its level.
    void add(std::vector<core::Block>& blocks);

    // The paragraphs added so far.
    std::size_t paragraph_count() const { return m_paragraphs; }

    // Writes every block added, the i-th paragraph as a heading of
    // levels[i] when that is above 0 (a paragraph past the levels given
    // stays one). Fails when the temporary file or the sink does; a
    // temporary file that could not be written fails before anything is.
    core::Result<void> write(std::span<const std::uint8_t> levels, ByteSink& sink);

private:
    // Each piece is kept as its kind, its length (seven bits a byte, lowest
    // first) and its bytes, so that nothing is held in memory per block.
    enum class PieceKind : std::uint8_t {
        Block,               // written as it stands
        Paragraph,           // a paragraph's inlines, without its line feed
        ParagraphAndHeading, // the same, followed by the inlines as a heading writes them
    };

    void keep(std::string_view bytes, std::uint8_t kind);
    core::Result<std::uint8_t> read_piece(std::string& into);

    SpillBuffer m_bytes;
    std::uint64_t m_pieces = 0;  // kept, a heading form counted with its paragraph
    std::size_t m_paragraphs = 0;
    std::string m_text;  // one block's text while it is made
};

}  // namespace zarn::app
