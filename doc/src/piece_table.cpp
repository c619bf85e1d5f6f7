#include "doc/src/piece_table.h"

#include "doc/src/doc_common.h"

#include "core/src/codepage.h"
#include "core/src/format.h"

#include <algorithm>
#include <optional>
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
            const std::optional<std::uint16_t> grpprl_size = read_u16(clx, i + 1);
            if (!grpprl_size.has_value())
                return failed(core::format("truncated Prc entry at CLX offset {}", i));
            i += 3 + std::uint64_t(*grpprl_size);
            if (i >= size)
                return missing_pcdt("CLX data ends before Pcdt marker");
            continue;
        }
        if (marker != pcdt_marker)
            return missing_pcdt(core::format("expected Pcdt marker 0x02 at CLX offset {}, found 0x{:02X}", i, marker));
        const std::optional<std::uint32_t> plc_size = read_u32(clx, i + 1);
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
        const std::uint32_t fc_compressed = read_u32(plc, descriptors + 8 * k + 2).value_or(0);
        const std::uint32_t value = fc_compressed & fc_value_mask;
        Piece piece;
        piece.cp_start = read_u32(plc, 4 * k).value_or(0);
        piece.cp_end = read_u32(plc, 4 * (k + 1)).value_or(0);
        // An 8-bit piece stores its offset doubled.
        piece.compressed = (fc_compressed & fc_compressed_bit) != 0;
        piece.fc = piece.compressed ? value / 2 : value;
        pieces.push_back(piece);
    }
    return pieces;
}

// One piece's bytes as text. A byte-order mark at the start of the slice
// overrides the piece's own encoding and is dropped.
std::string decode_slice(std::span<const std::uint8_t> bytes, bool compressed) {
    core::CodePage page = compressed ? core::CodePage::Windows1252 : core::CodePage::Utf16Le;
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        page = core::CodePage::Utf8;
        bytes = bytes.subspan(3);
    } else if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        page = core::CodePage::Utf16Le;
        bytes = bytes.subspan(2);
    } else if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        page = core::CodePage::Utf16Be;
        bytes = bytes.subspan(2);
    }
    return core::decode_code_page(bytes, page).text;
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
    return parse_plc_pcd(walk.plc_pcd);
}

core::Result<std::string> piece_range_text(std::span<const Piece> pieces, std::span<const std::uint8_t> word_document,
                                           std::uint32_t first_cp, std::uint32_t end_cp,
                                           std::size_t stop_after_bytes) {
    std::string text;
    if (first_cp >= end_cp)
        return text;
    for (const Piece& piece : pieces) {
        if (piece.cp_end <= first_cp || piece.cp_start >= end_cp)
            continue;
        const std::uint32_t lo = std::max(first_cp, piece.cp_start);
        const std::uint32_t hi = std::min(end_cp, piece.cp_end);
        // A reversed piece (cp_end before cp_start) can still pass the
        // overlap test; it holds no characters.
        if (hi <= lo)
            continue;
        const std::uint64_t unit = piece.compressed ? 1 : 2;
        const std::uint64_t start = std::uint64_t(piece.fc) + unit * (lo - piece.cp_start);
        const std::uint64_t end = start + unit * (hi - lo);
        if (end > word_document.size())
            return core::Error(core::format("piece byte range {}..{} exceeds WordDocument stream length {}", start,
                                            end, word_document.size()));
        text += decode_slice(word_document.subspan(start, end - start), piece.compressed);
        if (text.size() > stop_after_bytes)
            break;
    }
    return text;
}

}  // namespace zarn::doc
