#include "doc/src/piece_table.h"

#include "doc/src/doc_common.h"

#include "core/src/codepage.h"
#include "core/src/format.h"
#include "core/src/unicode.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace zarn::doc {
namespace {

constexpr std::uint8_t prc_marker = 0x01;
constexpr std::uint8_t pcdt_marker = 0x02;
constexpr std::uint32_t fc_value_mask = 0x3FFF'FFFF;
constexpr std::uint32_t fc_compressed_bit = 0x4000'0000;

// The outcome of walking the Clx: the PlcPcd's bytes, or a failure. A
// failure that only says the Pcdt is missing lets the caller fall back to
// fast-save reading instead of refusing the document.
struct ClxWalk {
    std::span<const std::uint8_t> plc_pcd;
    std::optional<core::Error> error;
    std::string missing_pcdt;  // set when the Pcdt is absent or its header cut
};

ClxWalk missing_pcdt(std::string reason) {
    ClxWalk walk;
    walk.missing_pcdt = std::move(reason);
    return walk;
}

ClxWalk failed(std::string message) {
    ClxWalk walk;
    walk.error = core::Error(std::move(message));
    return walk;
}

ClxWalk find_plc_pcd(std::span<const std::uint8_t> clx) {
    const std::uint64_t size = clx.size();
    std::uint64_t i = 0;
    // Each Prc entry moves i forward by at least 3 bytes, and i stays below
    // size at the top of the loop, so the walk ends.
    while (true) {
        const std::uint8_t marker = clx[i];
        if (marker == prc_marker) {
            const std::optional<std::uint16_t> grpprl_size = core::read_u16_at(clx, i + 1);
            if (!grpprl_size.has_value())
                return failed(core::format("truncated Prc entry at CLX offset {}", i));
            i += 3 + std::uint64_t(*grpprl_size);
            if (i >= size)
                return missing_pcdt("CLX data ends before Pcdt marker");
            continue;
        }
        if (marker != pcdt_marker)
            return missing_pcdt(core::format("expected Pcdt marker 0x02 at CLX offset {}, found 0x{:02X}", i, marker));
        const std::optional<std::uint32_t> plc_size = core::read_u32_at(clx, i + 1);
        if (!plc_size.has_value())
            return missing_pcdt("truncated Pcdt: missing lcbPlcPcd");
        const std::uint64_t start = i + 5;
        if (*plc_size > size - start)
            return failed(core::format("PlcPcd data out of bounds: need {} bytes at offset {}, have {} remaining",
                                       *plc_size, start, size - start));
        ClxWalk walk;
        walk.plc_pcd = clx.subspan(start, *plc_size);
        return walk;
    }
}

core::Result<std::vector<Piece>> parse_plc_pcd(std::span<const std::uint8_t> plc) {
    const std::uint64_t size = plc.size();
    if (size < 4)
        return core::Error(core::format("PlcPcd too small: {} bytes, need at least 4", size));
    if ((size - 4) % 12 != 0)
        return core::Error(
            core::format("PlcPcd size mismatch: (lcbPlcPcd - 4) = {} is not divisible by 12", size - 4));
    const std::uint64_t count = (size - 4) / 12;
    if (count > max_pieces)
        return core::Error(core::format("too many pieces: {}, maximum is {}", count, max_pieces));

    // The size tests above put every CP and descriptor inside `plc`.
    std::vector<Piece> pieces;
    pieces.reserve(count);
    const std::uint64_t descriptors = 4 * (count + 1);
    for (std::uint64_t k = 0; k < count; ++k) {
        const std::uint32_t fc_compressed = core::read_u32_at(plc, descriptors + 8 * k + 2).value_or(0);
        const std::uint32_t value = fc_compressed & fc_value_mask;
        Piece piece;
        piece.cp_start = core::read_u32_at(plc, 4 * k).value_or(0);
        piece.cp_end = core::read_u32_at(plc, 4 * (k + 1)).value_or(0);
        // An 8-bit piece stores its offset doubled.
        piece.compressed = (fc_compressed & fc_compressed_bit) != 0;
        piece.fc = piece.compressed ? value / 2 : value;
        pieces.push_back(piece);
    }
    return pieces;
}

// The part of a piece that lies inside a CP range: its CPs lo..hi and its
// bytes in the WordDocument stream.
struct Slice {
    std::uint32_t lo = 0;
    std::uint32_t hi = 0;
    std::span<const std::uint8_t> bytes;
};

// The overlap of `piece` with first_cp..end_cp, which the caller has found
// not empty; an error when its bytes run past the stream.
core::Result<Slice> piece_slice(const Piece& piece, std::span<const std::uint8_t> word_document,
                                std::uint32_t first_cp, std::uint32_t end_cp) {
    Slice slice;
    slice.lo = std::max(first_cp, piece.cp_start);
    slice.hi = std::min(end_cp, piece.cp_end);
    const std::uint64_t unit = piece.compressed ? 1 : 2;
    const std::uint64_t start = std::uint64_t(piece.fc) + unit * (slice.lo - piece.cp_start);
    const std::uint64_t end = start + unit * (slice.hi - slice.lo);
    if (end > word_document.size())
        return core::Error(core::format("piece byte range {}..{} exceeds WordDocument stream length {}", start, end,
                                        word_document.size()));
    slice.bytes = word_document.subspan(start, end - start);
    return slice;
}

// Whether a piece overlaps first_cp..end_cp with at least one character. A
// reversed piece (cp_end before cp_start) can pass the overlap test alone; it
// holds no characters.
bool overlaps(const Piece& piece, std::uint32_t first_cp, std::uint32_t end_cp) {
    if (piece.cp_end <= first_cp || piece.cp_start >= end_cp)
        return false;
    return std::max(first_cp, piece.cp_start) < std::min(end_cp, piece.cp_end);
}

// The encoding of a slice: a byte-order mark at its start overrides the
// piece's own encoding and is dropped.
struct SliceEncoding {
    core::CodePage page;
    std::size_t mark_length;
};

SliceEncoding slice_encoding(std::span<const std::uint8_t> bytes, bool compressed) {
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        return {core::CodePage::Utf8, 3};
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
        return {core::CodePage::Utf16Le, 2};
    if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF)
        return {core::CodePage::Utf16Be, 2};
    return {compressed ? core::CodePage::Windows1252 : core::CodePage::Utf16Le, 0};
}

// One piece's bytes as text.
std::string decode_slice(std::span<const std::uint8_t> bytes, bool compressed) {
    const SliceEncoding encoding = slice_encoding(bytes, compressed);
    return core::decode_code_page(bytes.subspan(encoding.mark_length), encoding.page).text;
}

// ---- character walk ----

constexpr char32_t replacement = 0xFFFD;

// Every byte of windows-1252 as a code point, taken from the code-page
// converter once so both decoders agree.
const std::array<char32_t, 256>& windows_1252_code_points() {
    static const std::array<char32_t, 256> table = [] {
        std::array<char32_t, 256> built{};
        for (std::size_t byte = 0; byte < 256; ++byte) {
            const std::uint8_t one[1] = {std::uint8_t(byte)};
            const std::string text = core::decode_code_page(one, core::CodePage::Windows1252).text;
            std::size_t position = 0;
            built[byte] = text.empty() ? replacement : core::next_code_point(text, position);
        }
        return built;
    }();
    return table;
}

// The length of the UTF-8 sequence at p (a byte of 0x80 or more) and its
// code point, or U+FFFD for the longest prefix that could have begun a
// well-formed sequence: the same replacements the code-page converter makes.
std::size_t utf8_sequence(const std::uint8_t* p, std::size_t remaining, char32_t& code_point) {
    const std::uint8_t lead = p[0];
    std::size_t trail_count = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trail_count = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trail_count = 2;
        low = lead == 0xE0 ? 0xA0 : 0x80;   // overlong forms
        high = lead == 0xED ? 0x9F : 0xBF;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trail_count = 3;
        low = lead == 0xF0 ? 0x90 : 0x80;   // overlong forms
        high = lead == 0xF4 ? 0x8F : 0xBF;  // above U+10FFFF
    } else {
        code_point = replacement;
        return 1;
    }
    code_point = replacement;
    if (remaining < 2 || p[1] < low || p[1] > high)
        return 1;
    for (std::size_t i = 2; i <= trail_count; ++i) {
        if (i >= remaining || (p[i] & 0xC0) != 0x80)
            return i;
    }
    char32_t value = lead & (0x3F >> trail_count);
    for (std::size_t i = 1; i <= trail_count; ++i)
        value = (value << 6) | (p[i] & 0x3F);
    code_point = value;
    return trail_count + 1;
}

char32_t utf16_unit(const std::uint8_t* p, bool big_endian) {
    return big_endian ? char32_t(p[0]) << 8 | p[1] : char32_t(p[1]) << 8 | p[0];
}

// The character at byte `offset` of a UTF-8 or UTF-16 slice and how many
// bytes it takes.
std::size_t decode_char(std::span<const std::uint8_t> bytes, std::size_t offset, core::CodePage page,
                        char32_t& code_point) {
    const std::uint8_t* p = bytes.data() + offset;
    const std::size_t remaining = bytes.size() - offset;
    if (page == core::CodePage::Utf8) {
        if (*p < 0x80) {
            code_point = *p;
            return 1;
        }
        return utf8_sequence(p, remaining, code_point);
    }
    // UTF-16: an odd last byte and an unpaired surrogate become U+FFFD.
    if (remaining < 2) {
        code_point = replacement;
        return 1;
    }
    const bool big_endian = page == core::CodePage::Utf16Be;
    const char32_t unit = utf16_unit(p, big_endian);
    if (unit >= 0xD800 && unit <= 0xDBFF && remaining >= 4) {
        const char32_t next = utf16_unit(p + 2, big_endian);
        if (next >= 0xDC00 && next <= 0xDFFF) {
            code_point = 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00);
            return 4;
        }
    }
    code_point = unit >= 0xD800 && unit <= 0xDFFF ? replacement : unit;
    return 2;
}

}  // namespace

std::vector<Piece> fast_save_fallback(std::uint32_t fib_size, std::uint32_t total_cp) {
    Piece piece;
    piece.cp_start = 0;
    piece.cp_end = total_cp;
    piece.fc = fib_size;
    piece.compressed = false;
    return {piece};
}

namespace {

// Pieces whose CPs run backwards (a CP smaller than the one before it) hold
// no readable text: the overlap test passes them over. Some of them are
// damage the rest of the text survives, with a warning; all of them leave
// nothing to read, which is an error rather than an empty document.
core::Result<std::vector<Piece>> checked_order(std::vector<Piece> pieces, core::DiagnosticsSink& sink) {
    std::size_t backwards = 0;
    std::size_t first = 0;
    for (std::size_t k = pieces.size(); k-- > 0;)
        if (pieces[k].cp_end < pieces[k].cp_start) {
            ++backwards;
            first = k;
        }
    if (backwards == 0)
        return pieces;
    if (backwards == pieces.size())
        return core::Error(core::format("every piece runs backwards: character positions decrease (piece {}: CP {} "
                                        "to {})",
                                        first, pieces[first].cp_start, pieces[first].cp_end),
                           core::ErrorKind::Malformed);
    sink.warning(doc_warning("DocPieceRunsBackwards",
                             core::format("{} of {} pieces run backwards (first: piece {}, CP {} to {}); their text "
                                          "is skipped",
                                          backwards, pieces.size(), first, pieces[first].cp_start,
                                          pieces[first].cp_end)));
    return pieces;
}

}  // namespace

core::Result<std::vector<Piece>> parse_piece_table(std::span<const std::uint8_t> table, std::uint32_t fc_clx,
                                                   std::uint32_t lcb_clx, std::uint32_t fib_size,
                                                   std::uint32_t total_cp, core::DiagnosticsSink& sink) {
    if (lcb_clx == 0) {
        sink.warning(doc_warning("DocFastSaveFallback",
                                 "CLX is empty (lcbClx == 0), using fast-save text extraction fallback"));
        return fast_save_fallback(fib_size, total_cp);
    }
    const std::uint64_t clx_end = std::uint64_t(fc_clx) + lcb_clx;
    if (clx_end > table.size())
        return core::Error(core::format("CLX data out of bounds: offset {}..{}, table stream length {}", fc_clx,
                                        clx_end, table.size()));

    ClxWalk walk = find_plc_pcd(table.subspan(fc_clx, lcb_clx));
    if (walk.error)
        return std::move(*walk.error);
    if (!walk.missing_pcdt.empty()) {
        sink.warning(doc_warning(
            "DocFastSaveFallback",
            core::format("CLX has no Pcdt section ({}), using fast-save text extraction fallback", walk.missing_pcdt)));
        return fast_save_fallback(fib_size, total_cp);
    }
    ZARN_TRY_ASSIGN(std::vector<Piece> pieces, parse_plc_pcd(walk.plc_pcd));
    return checked_order(std::move(pieces), sink);
}

core::Result<std::string> piece_range_text(std::span<const Piece> pieces, std::span<const std::uint8_t> word_document,
                                           std::uint32_t first_cp, std::uint32_t end_cp,
                                           std::size_t stop_after_bytes) {
    std::string text;
    if (first_cp >= end_cp)
        return text;
    for (const Piece& piece : pieces) {
        if (!overlaps(piece, first_cp, end_cp))
            continue;
        core::Result<Slice> slice = piece_slice(piece, word_document, first_cp, end_cp);
        if (!slice.ok())
            return std::move(slice).error();
        text += decode_slice(slice.value().bytes, piece.compressed);
        if (text.size() > stop_after_bytes)
            break;
    }
    return text;
}

namespace {

// The longest character any decoder reads: a UTF-8 sequence of four bytes
// or a UTF-16 surrogate pair. A decoder given at least this many bytes
// decodes as it would given the rest of the slice.
constexpr std::size_t longest_char = 4;

enum class Walk : std::uint8_t { Continue, Stopped };

// Decodes the characters of a run of slice bytes that start before `limit`,
// handing each to `out`; `offset` is where the run starts in the slice and
// is moved past what was decoded, also when the block fills and the walk
// pauses. `first_cp` is the slice's first CP.
Walk decode_run(std::span<const std::uint8_t> run, std::size_t limit, core::CodePage page, std::size_t unit,
                std::uint32_t first_cp, std::uint64_t& offset, PieceCharBlock& out) {
    std::size_t at = 0;
    if (page == core::CodePage::Windows1252) {
        // The common 8-bit piece: one byte, one CP, one table look-up,
        // written straight into the block a block's room at a time.
        const std::array<char32_t, 256>& table = windows_1252_code_points();
        std::uint32_t cp = first_cp + std::uint32_t(offset);
        while (at < limit) {
            PieceChar* const slots = out.free_slots();
            const std::size_t count = std::min(out.room(), limit - at);
            const std::uint8_t* const bytes = run.data() + at;
            for (std::size_t i = 0; i < count; ++i)
                slots[i] = {table[bytes[i]], cp + std::uint32_t(i)};
            at += count;
            cp += std::uint32_t(count);
            if (!out.added(count)) {
                offset += at;
                return Walk::Stopped;
            }
        }
        offset += at;
        return Walk::Continue;
    }
    const std::uint64_t base = offset;
    // A unit is one byte or two: a shift, not a division, per character.
    const unsigned shift = unit == 2 ? 1 : 0;
    if (page == core::CodePage::Utf16Le) {
        // The common Unicode piece: a unit outside the surrogates is the
        // character itself; pairs and strays take the general decoder.
        // Units outside the surrogates are written straight into the block.
        const std::uint8_t* bytes = run.data();
        const std::uint32_t cp_step = 2 >> shift;
        while (at < limit && at + 1 < run.size()) {
            PieceChar* const slots = out.free_slots();
            const std::size_t room = out.room();
            std::size_t filled = 0;
            std::uint32_t cp = first_cp + std::uint32_t((base + at) >> shift);
            while (filled < room && at < limit && at + 1 < run.size()) {
                const char32_t value = char32_t(bytes[at]) | char32_t(bytes[at + 1]) << 8;
                if (value - 0xD800 < 0x800)
                    break;
                slots[filled++] = {value, cp};
                cp += cp_step;
                at += 2;
            }
            if (filled > 0) {
                if (!out.added(filled)) {
                    offset += at;
                    return Walk::Stopped;
                }
                continue;
            }
            char32_t code_point = 0;
            at += decode_char(run, at, page, code_point);
            if (!out.push(code_point, cp)) {
                offset += at;
                return Walk::Stopped;
            }
        }
    }
    while (at < limit) {
        const std::uint32_t cp = first_cp + std::uint32_t((base + at) >> shift);
        char32_t code_point = 0;
        at += decode_char(run, at, page, code_point);
        if (!out.push(code_point, cp)) {
            offset += at;
            return Walk::Stopped;
        }
    }
    offset += at;
    return Walk::Continue;
}

}  // namespace

PieceCharWalk::PieceCharWalk(std::span<const Piece> pieces, const containers::CfbStreamStretches& word_document,
                             std::uint32_t first_cp, std::uint32_t end_cp)
    : m_pieces(pieces), m_word_document(&word_document), m_first_cp(first_cp), m_end_cp(end_cp) {
    if (first_cp >= end_cp)
        m_next_piece = pieces.size();
}

core::Result<std::span<const PieceChar>> PieceCharWalk::next() {
    if (m_failure) {
        core::Error failure = std::move(*m_failure);
        m_failure.reset();
        m_next_piece = m_pieces.size();
        return failure;
    }
    m_block.clear();
    const containers::CfbStreamStretches& word_document = *m_word_document;
    while (!m_block.full()) {
        if (!m_in_slice) {
            while (m_next_piece < m_pieces.size() && !overlaps(m_pieces[m_next_piece], m_first_cp, m_end_cp))
                ++m_next_piece;
            if (m_next_piece == m_pieces.size())
                break;
            const Piece& piece = m_pieces[m_next_piece];
            m_lo = std::max(m_first_cp, piece.cp_start);
            const std::uint32_t hi = std::min(m_end_cp, piece.cp_end);
            m_unit = piece.compressed ? 1 : 2;
            m_start = std::uint64_t(piece.fc) + m_unit * (m_lo - piece.cp_start);
            m_length = m_unit * (hi - m_lo);
            if (m_start + m_length > word_document.size()) {
                core::Error failure(core::format("piece byte range {}..{} exceeds WordDocument stream length {}",
                                                 m_start, m_start + m_length, word_document.size()));
                // What came before the bad slice is handed out first.
                if (!m_block.empty()) {
                    m_failure = std::move(failure);
                    return m_block.chars();
                }
                m_next_piece = m_pieces.size();
                return failure;
            }
            auto head = word_document.range(m_start, std::min<std::uint64_t>(m_length, 3), m_scratch);
            if (!head.ok()) {
                if (!m_block.empty()) {
                    m_failure = std::move(head).error();
                    return m_block.chars();
                }
                m_next_piece = m_pieces.size();
                return std::move(head).error();
            }
            const SliceEncoding encoding = slice_encoding(head.value(), piece.compressed);
            m_page = encoding.page;
            m_offset = encoding.mark_length;
            m_in_slice = true;
        }
        core::Result<bool> decoded = decode_slice_part();
        if (!decoded.ok()) {
            m_in_slice = false;
            m_next_piece = m_pieces.size();
            return std::move(decoded).error();
        }
        if (!decoded.value())
            return m_block.chars();
        m_in_slice = false;
        ++m_next_piece;
    }
    return m_block.chars();
}

core::Result<bool> PieceCharWalk::decode_slice_part() {
    const containers::CfbStreamStretches& word_document = *m_word_document;
    // The slice is decoded run by run where the stream lies in the file; a
    // character cut by the end of a run is decoded from a few bytes
    // gathered across it.
    while (m_offset < m_length) {
        ZARN_TRY_ASSIGN(const std::span<const std::uint8_t> run,
                        word_document.run_at(m_start + m_offset, m_length - m_offset));
        const bool last = run.size() == m_length - m_offset;
        const std::size_t limit = last                         ? run.size()
                                  : run.size() >= longest_char ? run.size() - longest_char + 1
                                                               : 0;
        if (decode_run(run, limit, m_page, std::size_t(m_unit), m_lo, m_offset, m_block) == Walk::Stopped)
            return false;
        if (last || m_offset >= m_length)
            continue;
        ZARN_TRY_ASSIGN(const std::span<const std::uint8_t> next,
                        word_document.run_at(m_start + m_offset, m_length - m_offset));
        if (next.size() < std::min<std::uint64_t>(longest_char, m_length - m_offset)) {
            ZARN_TRY_ASSIGN(const std::span<const std::uint8_t> window,
                            word_document.range(m_start + m_offset,
                                                std::min<std::uint64_t>(longest_char, m_length - m_offset), m_scratch));
            if (decode_run(window, 1, m_page, std::size_t(m_unit), m_lo, m_offset, m_block) == Walk::Stopped)
                return false;
        }
    }
    return true;
}

namespace {

// Whether a character is plain text: neither a control character nor one
// of the marks and field characters below 0x20.
bool plain_char(char32_t c) { return (c >= 0x20 && c < 0x7F) || c >= 0xA0; }

std::uint64_t utf8_bytes(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// What one byte of an 8-bit slice counts for, packed so that a stretch's
// counts are one sum: its character's UTF-8 bytes from bit 0, one control
// character from bit 16, one mark from bit 32. 16 bits hold each count of
// a stretch of at most byte_count_stretch bytes.
constexpr std::size_t byte_count_stretch = 4096;

const std::array<std::uint64_t, 256>& windows_1252_counts() {
    static const std::array<std::uint64_t, 256> table = [] {
        std::array<std::uint64_t, 256> packed{};
        const std::array<char32_t, 256>& code_points = windows_1252_code_points();
        for (std::size_t b = 0; b < 256; ++b) {
            const char32_t c = code_points[b];
            packed[b] = utf8_bytes(c) | std::uint64_t(plain_char(c) ? 0 : 1) << 16 |
                        std::uint64_t(c == 0x0D || c == 0x07 ? 1 : 0) << 32;
        }
        return packed;
    }();
    return table;
}

class CharCounter {
public:
    explicit CharCounter(PieceCharCounts& counts) : m_counts(counts) {}

    // The next character's CP after the last one counted.
    void step_to(std::uint32_t cp) {
        if (!m_first) {
            m_counts.jumps += cp != m_previous + 1 ? 1 : 0;
            m_counts.rising = m_counts.rising && cp > m_previous;
        }
        m_first = false;
        m_previous = cp;
    }
    void moved_to(std::uint32_t cp) { m_previous = cp; }

    void bytes_8bit(std::span<const std::uint8_t> bytes) {
        const std::array<std::uint64_t, 256>& table = windows_1252_counts();
        for (std::size_t at = 0; at < bytes.size(); at += byte_count_stretch) {
            const std::size_t end = std::min(bytes.size(), at + byte_count_stretch);
            std::uint64_t sum = 0;
            for (std::size_t i = at; i < end; ++i)
                sum += table[bytes[i]];
            m_counts.bytes += sum & 0xFFFF;
            m_counts.controls += sum >> 16 & 0xFFFF;
            m_counts.marks += sum >> 32 & 0xFFFF;
        }
    }

    void chars(std::span<const PieceChar> block) {
        for (const PieceChar& c : block) {
            step_to(c.cp);
            m_counts.bytes += utf8_bytes(c.code_point);
            if (!plain_char(c.code_point)) {
                ++m_counts.controls;
                m_counts.marks += c.code_point == 0x0D || c.code_point == 0x07 ? 1 : 0;
            }
        }
    }

private:
    PieceCharCounts& m_counts;
    bool m_first = true;
    std::uint32_t m_previous = 0;
};

}  // namespace

core::Result<PieceCharCounts> count_piece_chars(std::span<const Piece> pieces,
                                                const containers::CfbStreamStretches& word_document,
                                                std::uint32_t first_cp, std::uint32_t end_cp,
                                                std::uint64_t stop_after_bytes) {
    PieceCharCounts counts;
    if (first_cp >= end_cp)
        return counts;
    CharCounter counter(counts);
    std::vector<std::uint8_t> scratch;
    for (std::size_t k = 0; k < pieces.size() && counts.bytes <= stop_after_bytes; ++k) {
        const Piece& piece = pieces[k];
        if (!overlaps(piece, first_cp, end_cp))
            continue;
        const std::uint32_t lo = std::max(first_cp, piece.cp_start);
        const std::uint32_t hi = std::min(end_cp, piece.cp_end);
        const std::uint64_t unit = piece.compressed ? 1 : 2;
        const std::uint64_t start = std::uint64_t(piece.fc) + unit * (lo - piece.cp_start);
        const std::uint64_t length = unit * (hi - lo);
        if (start + length > word_document.size())
            return core::Error(core::format("piece byte range {}..{} exceeds WordDocument stream length {}", start,
                                            start + length, word_document.size()));
        ZARN_TRY_ASSIGN(const std::span<const std::uint8_t> head,
                        word_document.range(start, std::min<std::uint64_t>(length, 3), scratch));
        const SliceEncoding encoding = slice_encoding(head, piece.compressed);
        if (encoding.page != core::CodePage::Windows1252) {
            // Other slices are counted as the walk decodes them.
            PieceCharWalk walk(pieces.subspan(k, 1), word_document, first_cp, end_cp);
            for (;;) {
                ZARN_TRY_ASSIGN(std::span<const PieceChar> block, walk.next());
                if (block.empty())
                    break;
                counter.chars(block);
            }
            continue;
        }
        // One byte, one character, one CP: the bytes are counted where they
        // lie, never decoded.
        counter.step_to(lo);
        for (std::uint64_t offset = 0; offset < length;) {
            ZARN_TRY_ASSIGN(const std::span<const std::uint8_t> run,
                            word_document.run_at(start + offset, length - offset));
            counter.bytes_8bit(run);
            offset += run.size();
        }
        counter.moved_to(hi - 1);
    }
    return counts;
}

core::Result<void> walk_piece_chars(std::span<const Piece> pieces, const containers::CfbStreamStretches& word_document,
                                    std::uint32_t first_cp, std::uint32_t end_cp,
                                    const std::function<bool(std::span<const PieceChar>)>& visit) {
    PieceCharWalk walk(pieces, word_document, first_cp, end_cp);
    for (;;) {
        ZARN_TRY_ASSIGN(std::span<const PieceChar> block, walk.next());
        if (block.empty() || !visit(block))
            return {};
    }
}

core::Result<void> walk_piece_chars(std::span<const Piece> pieces, std::span<const std::uint8_t> word_document,
                                    std::uint32_t first_cp, std::uint32_t end_cp,
                                    const std::function<bool(std::span<const PieceChar>)>& visit) {
    return walk_piece_chars(pieces, containers::CfbStreamStretches(word_document), first_cp, end_cp, visit);
}

}  // namespace zarn::doc
