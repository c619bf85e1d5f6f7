// The piece table of a Word 97-2003 document: which byte ranges of the
// WordDocument stream hold which character positions (CPs), and whether
// each range is 8-bit text or UTF-16LE. Read once from the Clx in the table
// stream; every story's text is then assembled through it.
#pragma once

#include "containers/src/cfb/stream.h"
#include "core/src/codepage.h"
#include "core/src/diagnostics.h"
#include "core/src/result.h"

#include <cstddef>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zarn::doc {

// Pieces one PlcPcd may declare; more is taken as a damaged table.
inline constexpr std::uint32_t max_pieces = 1'000'000;

// One entry of the piece list, in the order of the file's table. The list is
// neither sorted nor checked for overlaps or gaps.
struct Piece {
    std::uint32_t cp_start = 0;  // first CP of the piece
    std::uint32_t cp_end = 0;    // CP just past the piece
    std::uint32_t fc = 0;        // offset of the first character in the WordDocument stream
    bool compressed = false;     // one byte per character (windows-1252) instead of UTF-16LE
    bool operator==(const Piece&) const = default;
};

// The piece list used when the Clx holds no piece table (documents left by a
// fast save): one UTF-16LE piece over CPs 0..total_cp starting right after
// the FIB's FibRgFcLcb array, at `fib_size`.
std::vector<Piece> fast_save_fallback(std::uint32_t fib_size, std::uint32_t total_cp);

// Reads the piece list from the Clx at `fc_clx`, `lcb_clx` bytes long, in
// `table`. An empty Clx, or one whose Prc entries are not followed by a
// complete Pcdt header, gives the fast-save fallback with a
// DocFastSaveFallback warning to `sink`. A Clx outside the table, a cut Prc
// entry and a PlcPcd that is out of bounds, of a size that is not 4 + 12n
// or of more than `max_pieces` pieces are errors; no partial list is kept.
core::Result<std::vector<Piece>> parse_piece_table(std::span<const std::uint8_t> table, std::uint32_t fc_clx,
                                                   std::uint32_t lcb_clx, std::uint32_t fib_size,
                                                   std::uint32_t total_cp, core::DiagnosticsSink& sink);

// The UTF-8 text of the half-open CP range first_cp..end_cp: the overlapping
// part of every piece, in list order, each slice decoded on its own (a
// leading UTF-8 or UTF-16 byte-order mark picks the encoding and is dropped,
// otherwise windows-1252 or UTF-16LE as the piece says; malformed bytes
// become U+FFFD). An empty or reversed range gives the empty text. A slice
// that runs past `word_document` is an error.
//
// Once the text holds more than `stop_after_bytes` bytes no further piece is
// appended: a caller with a size limit passes it here, so overlapping pieces
// can not make the text grow far past it before it is tested. The text
// returned is then longer than the limit, and the caller reports its size.
core::Result<std::string> piece_range_text(std::span<const Piece> pieces, std::span<const std::uint8_t> word_document,
                                           std::uint32_t first_cp, std::uint32_t end_cp,
                                           std::size_t stop_after_bytes = std::numeric_limits<std::size_t>::max());

// One decoded character of piece text and the CP of its first unit in the
// file. A character can span several CPs (a UTF-16 surrogate pair takes two),
// so the CP of the next character is not always one more.
struct PieceChar {
    char32_t code_point = 0;
    std::uint32_t cp = 0;
    bool operator==(const PieceChar&) const = default;
};

// Most characters handed to a walk's visitor at once.
inline constexpr std::size_t piece_char_block = 1024;

// A block of decoded characters being filled.
class PieceCharBlock {
public:
    void clear() { m_filled = 0; }
    bool empty() const { return m_filled == 0; }
    bool full() const { return m_filled == m_chars.size(); }
    std::span<const PieceChar> chars() const { return std::span<const PieceChar>(m_chars.data(), m_filled); }

    // False once the block is full.
    bool push(char32_t code_point, std::uint32_t cp) {
        m_chars[m_filled] = {code_point, cp};
        return ++m_filled < m_chars.size();
    }
    // Room for characters written in place: count them with added().
    PieceChar* free_slots() { return m_chars.data() + m_filled; }
    std::size_t room() const { return m_chars.size() - m_filled; }
    // Counts `count` characters written into free_slots(); false once the
    // block is full.
    bool added(std::size_t count) {
        m_filled += count;
        return m_filled < m_chars.size();
    }

private:
    std::array<PieceChar, piece_char_block> m_chars;
    std::size_t m_filled = 0;
};

// The walk of walk_piece_chars taken a block at a time: each next() gives
// the following block of at most piece_char_block characters, the empty
// block once the range is done. The slice that runs past the stream fails
// once the characters before it are handed out, and ends the walk. The
// pieces and the stream are borrowed.
class PieceCharWalk {
public:
    PieceCharWalk(std::span<const Piece> pieces, const containers::CfbStreamStretches& word_document,
                  std::uint32_t first_cp, std::uint32_t end_cp);
    PieceCharWalk(const PieceCharWalk&) = delete;
    PieceCharWalk& operator=(const PieceCharWalk&) = delete;

    core::Result<std::span<const PieceChar>> next();

private:
    // Decodes the current slice into the block; false when the block filled
    // first. Fails when the stream cannot be read.
    core::Result<bool> decode_slice_part();

    std::span<const Piece> m_pieces;
    const containers::CfbStreamStretches* m_word_document;
    std::uint32_t m_first_cp = 0;
    std::uint32_t m_end_cp = 0;
    std::size_t m_next_piece = 0;
    // The slice being decoded: where it lies in the stream, its first CP,
    // its unit and encoding, and how far it is read.
    bool m_in_slice = false;
    std::uint64_t m_start = 0;
    std::uint64_t m_length = 0;
    std::uint64_t m_offset = 0;
    std::uint64_t m_unit = 1;
    std::uint32_t m_lo = 0;
    core::CodePage m_page = core::CodePage::Windows1252;
    std::optional<core::Error> m_failure;  // met after the block being handed out
    std::vector<std::uint8_t> m_scratch;
    PieceCharBlock m_block;
};

// What the characters of a CP range add up to, decoded as the walk decodes
// them: their UTF-8 bytes, the control characters among them (anything but
// plain text: below 0x20, 0x7F to 0x9F), the paragraph and cell marks
// (0x0D, 0x07), the characters whose CP is not one past the one before,
// and whether the CPs rise throughout.
struct PieceCharCounts {
    std::uint64_t bytes = 0;
    std::uint64_t controls = 0;
    std::uint64_t marks = 0;
    std::uint64_t jumps = 0;
    bool rising = true;
};

// The counts of the range first_cp..end_cp, or walk_piece_chars's error
// for a slice that runs past the stream. 8-bit slices are counted byte by
// byte where they lie, without decoding. Once the bytes pass
// `stop_after_bytes` no further piece is counted.
core::Result<PieceCharCounts> count_piece_chars(std::span<const Piece> pieces,
                                                const containers::CfbStreamStretches& word_document,
                                                std::uint32_t first_cp, std::uint32_t end_cp,
                                                std::uint64_t stop_after_bytes);

// The characters of the half-open CP range first_cp..end_cp, decoded as
// piece_range_text decodes them (same pieces, order, encodings, byte-order
// marks and U+FFFD), each with its CP. They reach `visit` in order, in blocks
// of at most piece_char_block characters; `visit` returns false to end the
// walk early, which is not an error. A slice that runs past `word_document`
// is the same error as piece_range_text's; the characters of the slices
// before it have been handed out by then, none of its own.
core::Result<void> walk_piece_chars(std::span<const Piece> pieces, const containers::CfbStreamStretches& word_document,
                                    std::uint32_t first_cp, std::uint32_t end_cp,
                                    const std::function<bool(std::span<const PieceChar>)>& visit);
// The same over a stream in one piece.
core::Result<void> walk_piece_chars(std::span<const Piece> pieces, std::span<const std::uint8_t> word_document,
                                    std::uint32_t first_cp, std::uint32_t end_cp,
                                    const std::function<bool(std::span<const PieceChar>)>& visit);

}  // namespace zarn::doc
