/*
 * Checks the reading of a Word piece table and the decoding of text through it. Small byte
 * builders assemble a Clx, parse() runs it through parse_piece_table with foreign bytes on both
 * sides, and the tests compare pieces, errors and warnings. The text tests mostly pass hand-made
 * pieces straight to piece_range_text and walk_piece_chars. Those two are held to each other: the
 * walked characters written as UTF-8 must equal the text, also when the stream is cut into
 * stretches. Most messages are compared whole, so rewording one in the parser means changing it
 * here too.
 */
#include "doc/src/piece_table.h"

#include "core/src/diagnostics.h"
#include "core/src/unicode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarn::doc {
namespace piece_table_test {

using Bytes = std::vector<std::uint8_t>;

// Appends the low 16 bits, low byte first, so 0x1234 becomes 34 12; the casts drop the higher
// bits.
void put16(Bytes& out, std::uint32_t value) {
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

// Writes the low half first, which keeps all four bytes little-endian: 0x12345678 becomes 78 56 34
// 12.
void put32(Bytes& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// `a` is taken by value, so a building block such as one_piece can be extended in several cases
// and stay unchanged.
Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A descriptor as the file stores it: the CP range and the raw FcCompressed.
struct RawPiece {
    // plc_pcd writes this for the first piece only. A later piece starts where the one before it
    // ends, so its cp_start here must repeat that cp_end, or the expected values no longer
    // describe the bytes.
    std::uint32_t cp_start;
    std::uint32_t cp_end;
    std::uint32_t fc_compressed;
};

// A PlcPcd of consecutive pieces: the first piece's cp_start, then each
// piece's cp_end, then the descriptors.
Bytes plc_pcd(const std::vector<RawPiece>& pieces) {
    // n pieces take 4 x (n + 1) bytes of CPs and 8 x n of descriptors, that is 4 + 12 x n: 16
    // bytes for one piece.
    Bytes out;
    // front() needs at least one piece. An empty list is written as a lone CP, the 4 bytes that a
    // PlcPcd without pieces still has.
    if (pieces.empty()) {
        put32(out, 0);
        return out;
    }
    put32(out, pieces.front().cp_start);
    for (const RawPiece& piece : pieces)
        put32(out, piece.cp_end);
    for (const RawPiece& piece : pieces) {
        // A descriptor is 8 bytes with the offset at byte 2; the 16-bit fields around it stay
        // zero.
        put16(out, 0);
        put32(out, piece.fc_compressed);
        put16(out, 0);
    }
    return out;
}

// A Pcdt: marker, declared size, then the given bytes.
Bytes pcdt(std::uint32_t declared_size, const Bytes& plc) {
    // The declared size is kept apart from the real one so that a case can lie about it, as
    // pcdt(16, Bytes(8, 0)) does.
    Bytes out = {0x02};
    put32(out, declared_size);
    return concat(out, plc);
}

Bytes pcdt(const Bytes& plc) {
    return pcdt(std::uint32_t(plc.size()), plc);
}

// A Prc with `grpprl_size` bytes of property modifiers.
Bytes prc(std::uint16_t grpprl_size) {
    // The whole entry is 3 + grpprl_size bytes, so what follows prc(2) is at Clx offset 5. The
    // filler 0xAA is neither 0x01 nor 0x02, so a walk that lands inside the modifiers cannot take
    // it for an entry.
    Bytes out = {0x01};
    put16(out, grpprl_size);
    out.resize(out.size() + grpprl_size, 0xAA);
    return out;
}

// Set in a raw descriptor, this bit means 8-bit text whose stored offset is twice the byte offset:
// 0x800 with the bit is byte 0x400, 0x800 without it is byte 0x800 of UTF-16 text.
constexpr std::uint32_t compressed_bit = 0x4000'0000;
constexpr std::uint32_t fib_size = 0x4A0;
// Differs from the piece ends 5 and 9 used in and after the Clx in the tests below, so a fallback
// piece cannot be mistaken for one that was read.
constexpr std::uint32_t total_cp = 11;
const std::string fallback_prefix = "CLX has no Pcdt section (";
const std::string fallback_suffix = "), using fast-save text extraction fallback";

struct Parsed {
    core::Result<std::vector<Piece>> pieces;
    std::vector<core::Warning> warnings;
};

// Places `clx` after three bytes of unrelated table data and before a
// Pcdt of its own, which shows up in the result if a read strays past the
// end of the Clx.
Parsed parse(const Bytes& clx) {
    // The Clx starts at offset 3, so an offset counted from the start of the table would not match
    // the expected messages, which count from the first byte of the Clx.
    const Bytes table = concat(concat({0xEE, 0xEE, 0xEE}, clx), pcdt(plc_pcd({{0, 9, 0x123}})));
    core::DiagnosticsCollector sink;
    auto pieces = parse_piece_table(table, 3, std::uint32_t(clx.size()), fib_size, total_cp, sink);
    return {std::move(pieces), sink.take_warnings()};
}

TEST(ParsePieceTable, WalksTheClx) {
    const Bytes one_piece = plc_pcd({{0, 5, 0x800 | compressed_bit}});
    const std::vector<Piece> read = {{0, 5, 0x400, true}};
    // Without a usable Pcdt, the whole document is taken as one UTF-16 piece directly after the
    // FIB.
    const std::vector<Piece> fallback = {{0, total_cp, fib_size, false}};
    struct Case {
        std::string_view name;
        Bytes clx;
        std::vector<Piece> pieces;  // with an empty error
        std::string error;
        std::string fallback_reason;  // the warning's {} when the fallback is taken
    };
    // There are three outcomes: pieces read, fallback with a warning, or error. Never reaching a
    // complete Pcdt header gives the fallback, but a cut Prc header is an error, and so is a
    // PlcPcd whose declared size does not fit. With an empty Prc in front, the PlcPcd starts at 3
    // + 5 = 8; adding 4294967295 to that in 32 bits would wrap to 7 and seem to fit.
    const Case cases[] = {
        {"Pcdt alone", pcdt(one_piece), read, "", ""},
        {"Prc then Pcdt", concat(prc(10), pcdt(one_piece)), read, "", ""},
        {"two Prc then Pcdt", concat(concat(prc(1), prc(0)), pcdt(one_piece)), read, "", ""},
        {"bytes after the PlcPcd are ignored", concat(pcdt(one_piece), {0x07, 0x07}), read, "", ""},
        {"only a Prc", prc(10), fallback, "", "CLX data ends before Pcdt marker"},
        {"Prc longer than the Clx", {0x01, 0xFF, 0xFF, 0xAA, 0xAA}, fallback, "", "CLX data ends before Pcdt marker"},
        {"unknown first byte", {0x03, 0x00, 0x00}, fallback, "",
         "expected Pcdt marker 0x02 at CLX offset 0, found 0x03"},
        {"unknown byte after a Prc", concat(prc(2), {0xAB}), fallback, "",
         "expected Pcdt marker 0x02 at CLX offset 5, found 0xAB"},
        {"Pcdt header cut", {0x02, 0x10, 0x00, 0x00}, fallback, "", "truncated Pcdt: missing lcbPlcPcd"},
        {"Prc header cut", {0x01, 0x05}, {}, "truncated Prc entry at CLX offset 0", ""},
        {"second Prc header cut", concat(prc(0), {0x01, 0x02}), {}, "truncated Prc entry at CLX offset 3", ""},
        {"PlcPcd longer than the Clx", pcdt(16, Bytes(8, 0)), {},
         "PlcPcd data out of bounds: need 16 bytes at offset 5, have 8 remaining", ""},
        {"PlcPcd size near 2^32", concat(prc(0), pcdt(0xFFFF'FFFF, Bytes(4, 0))), {},
         "PlcPcd data out of bounds: need 4294967295 bytes at offset 8, have 4 remaining", ""},
        {"PlcPcd missing", pcdt(1, {}), {},
         "PlcPcd data out of bounds: need 1 bytes at offset 5, have 0 remaining", ""},
        {"PlcPcd of 3 bytes", pcdt(Bytes(3, 0)), {}, "PlcPcd too small: 3 bytes, need at least 4", ""},
        {"PlcPcd of 4 bytes", pcdt(Bytes(4, 0)), {}, "", ""},
        {"PlcPcd of 16 bytes", pcdt(one_piece), read, "", ""},
        {"PlcPcd of 17 bytes", pcdt(concat(one_piece, {0})), {},
         "PlcPcd size mismatch: (lcbPlcPcd - 4) = 13 is not divisible by 12", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Parsed parsed = parse(c.clx);
        if (!c.error.empty()) {
            ASSERT_FALSE(parsed.pieces.ok());
            EXPECT_EQ(parsed.pieces.error().text(), c.error);
            // A failed parse must not also announce a fallback that was not used.
            EXPECT_TRUE(parsed.warnings.empty());
            continue;
        }
        ASSERT_TRUE(parsed.pieces.ok()) << parsed.pieces.error().text();
        EXPECT_EQ(parsed.pieces.value(), c.pieces);
        // A case with neither an error nor a reason is a normal read, which has to stay silent.
        if (c.fallback_reason.empty()) {
            EXPECT_TRUE(parsed.warnings.empty());
            continue;
        }
        ASSERT_EQ(parsed.warnings.size(), 1u);
        EXPECT_EQ(core::warning_kind_name(parsed.warnings[0].kind), "DocFastSaveFallback");
        EXPECT_EQ(parsed.warnings[0].message, fallback_prefix + c.fallback_reason + fallback_suffix);
    }
}

// A Clx of length 0 gives the same single piece as one without a Pcdt, but the warning has its own
// wording, without the prefix and suffix used above.
TEST(ParsePieceTable, EmptyClxFallsBackToOneUtf16PieceAfterTheFib) {
    core::DiagnosticsCollector sink;
    // ccpText 10 and the other counts 0 make total_cp 11.
    auto pieces = parse_piece_table(Bytes(4, 0), 2, 0, fib_size, 11, sink);
    ASSERT_TRUE(pieces.ok());
    EXPECT_EQ(pieces.value(), (std::vector<Piece>{{0, 11, fib_size, false}}));
    const auto warnings = sink.take_warnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(core::warning_kind_name(warnings[0].kind), "DocFastSaveFallback");
    EXPECT_EQ(warnings[0].message, "CLX is empty (lcbClx == 0), using fast-save text extraction fallback");
}

TEST(ParsePieceTable, ClxOutsideTheTableIsAnError) {
    struct Case {
        std::uint32_t fc;
        std::uint32_t lcb;
        std::string error;
    };
    // The end is offset plus length and may equal the table's length but not pass it: 10 + 11 = 21
    // is one too many for 20 bytes. The last case needs a 64-bit sum, since 32 bits would give
    // 4294967294 as the end.
    const Case cases[] = {
        {10, 11, "CLX data out of bounds: offset 10..21, table stream length 20"},
        {21, 1, "CLX data out of bounds: offset 21..22, table stream length 20"},
        {0xFFFF'FFFF, 0xFFFF'FFFF, "CLX data out of bounds: offset 4294967295..8589934590, table stream length 20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        core::DiagnosticsCollector sink;
        auto pieces = parse_piece_table(Bytes(20, 0x02), c.fc, c.lcb, fib_size, total_cp, sink);
        ASSERT_FALSE(pieces.ok());
        EXPECT_EQ(pieces.error().text(), c.error);
        EXPECT_TRUE(sink.take_warnings().empty());
    }
}

TEST(ParsePieceTable, DescriptorsGiveOffsetAndWidthInFileOrder) {
    // Out of CP order and overlapping on purpose: the list keeps the file's order.
    const Bytes plc = plc_pcd({{0, 4, 0x800 | compressed_bit},
                               {4, 9, 0x800},
                               {9, 2, 0x800 | 0x8000'0000},
                               {2, 7, 0x801 | compressed_bit | 0x8000'0000},
                               {7, 8, 0x3FFF'FFFF}});
    Parsed parsed = parse(pcdt(plc));
    ASSERT_TRUE(parsed.pieces.ok()) << parsed.pieces.error().text();
    // Bit 30 selects the width and bit 31 is ignored. Halving drops an odd low bit, so 0x801 gives
    // byte 0x400 just as 0x800 does, while 0x3FFF'FFFF without bit 30 is kept as it is.
    const std::vector<Piece> expected = {
        {0, 4, 0x400, true},
        {4, 9, 0x800, false},
        {9, 2, 0x800, false},
        {2, 7, 0x400, true},
        {7, 8, 0x3FFF'FFFF, false},
    };
    EXPECT_EQ(parsed.pieces.value(), expected);
}

// A CP smaller than the one before it makes a piece run backwards: its text
// cannot be read. Some such pieces are a warning, all of them an error.
TEST(ParsePieceTable, PiecesRunningBackwardsAreReported) {
    struct Case {
        const char* name;
        std::vector<RawPiece> pieces;
        std::string error;    // empty: parsed
        std::string warning;  // empty: none
    };
    // Only a decrease counts as backwards, so a piece from 0 to 0 is accepted in silence. Pieces
    // are numbered from 0 in the messages: with the CPs 0, 6, 3, 9 it is piece 1 that runs from 6
    // to 3.
    const Case cases[] = {
        {"increasing", {{0, 4, 0x800}, {4, 9, 0x900}}, "", ""},
        {"empty piece", {{0, 0, 0x800}, {0, 9, 0x900}}, "", ""},
        {"one of three backwards",
         {{0, 6, 0x800}, {6, 3, 0x900}, {3, 9, 0xA00}},
         "",
         "1 of 3 pieces run backwards (first: piece 1, CP 6 to 3); their text is skipped"},
        {"every piece backwards",
         {{9, 5, 0x800}, {5, 2, 0x900}},
         "every piece runs backwards: character positions decrease (piece 0: CP 9 to 5)",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Parsed parsed = parse(pcdt(plc_pcd(c.pieces)));
        if (!c.error.empty()) {
            ASSERT_FALSE(parsed.pieces.ok());
            EXPECT_EQ(parsed.pieces.error().message(), c.error);
            EXPECT_EQ(parsed.pieces.error().error_kind(), core::ErrorKind::Malformed);
            continue;
        }
        ASSERT_TRUE(parsed.pieces.ok()) << parsed.pieces.error().text();
        // The backwards piece stays in the list, so code that goes through the pieces has to cope
        // with cp_end below cp_start.
        EXPECT_EQ(parsed.pieces.value().size(), c.pieces.size());
        if (c.warning.empty()) {
            EXPECT_TRUE(parsed.warnings.empty());
            continue;
        }
        ASSERT_EQ(parsed.warnings.size(), 1u);
        EXPECT_EQ(core::warning_kind_name(parsed.warnings[0].kind), "DocPieceRunsBackwards");
        EXPECT_EQ(parsed.warnings[0].message, c.warning);
    }
}

TEST(ParsePieceTable, PieceCountLimit) {
    struct Case {
        std::uint32_t count;
        std::string error;
    };
    const Case cases[] = {
        {max_pieces, ""},
        {max_pieces + 1, "too many pieces: 1000001, maximum is 1000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // With all bytes zero, each piece is empty and none runs backwards, so the count alone
        // decides the result.
        Parsed parsed = parse(pcdt(Bytes(4 + 12 * std::size_t(c.count), 0)));
        if (c.error.empty()) {
            ASSERT_TRUE(parsed.pieces.ok()) << parsed.pieces.error().text();
            EXPECT_EQ(parsed.pieces.value().size(), c.count);
        } else {
            ASSERT_FALSE(parsed.pieces.ok());
            EXPECT_EQ(parsed.pieces.error().text(), c.error);
        }
    }
}

// "abcde" as 8-bit text at byte 0, "FGHIJ" as UTF-16LE at byte 8.
Bytes two_piece_stream() {
    // The three zero bytes are padding that belongs to no piece. CPs 0..5 are at bytes 0..5, and
    // CPs 5..10 at bytes 8..18.
    Bytes out = {'a', 'b', 'c', 'd', 'e', 0, 0, 0};
    for (char c : std::string_view("FGHIJ"))
        put16(out, std::uint8_t(c));
    return out;
}

TEST(PieceRangeText, TakesTheOverlapOfEveryPieceInListOrder) {
    const Bytes stream = two_piece_stream();
    // The second piece starts at byte 8, not 5: a CP says nothing about a byte position without
    // its piece.
    const std::vector<Piece> pieces = {{0, 5, 0, true}, {5, 10, 8, false}};
    const std::vector<Piece> swapped = {{5, 10, 8, false}, {0, 5, 0, true}};
    struct Case {
        std::string_view name;
        const std::vector<Piece>* pieces;
        std::uint32_t first;
        std::uint32_t end;
        std::string text;
    };
    // Each piece gives the part of its CPs that lies in the range. For 3..7 the first gives bytes
    // 3..5, "de", and the second CPs 5..7 at bytes 8..12, "FG". CP 6 is at byte 8 + 2 x 1 = 10.
    const Case cases[] = {
        {"whole", &pieces, 0, 10, "abcdeFGHIJ"},
        {"tail of one, head of the next", &pieces, 3, 7, "deFG"},
        {"inside the UTF-16 piece", &pieces, 6, 8, "GH"},
        {"past every piece", &pieces, 10, 20, ""},
        {"reaching past the last piece", &pieces, 8, 50, "IJ"},
        {"empty range", &pieces, 2, 2, ""},
        {"reversed range", &pieces, 7, 3, ""},
        {"list order, not CP order", &swapped, 0, 10, "FGHIJabcde"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto text = piece_range_text(*c.pieces, stream, c.first, c.end);
        ASSERT_TRUE(text.ok()) << text.error().text();
        EXPECT_EQ(text.value(), c.text);
    }
}

TEST(PieceRangeText, DecodesEachSliceByItsMarkOrItsWidth) {
    struct Case {
        std::string_view name;
        Bytes bytes;
        bool compressed;
        std::uint32_t first_cp;  // into a piece over CPs 0..cp count
        std::string text;
    };
    // A byte order mark at the start of the slice decides the encoding, even against the piece's
    // width; without one, the width decides between windows-1252 and UTF-16LE. Starting at CP 1
    // leaves the mark out of the slice, so "hi" is then read by width alone.
    const Case cases[] = {
        {"windows-1252, not Latin-1", {0x80, 'x', 0x9F}, true, 0, "\u20ACx\u0178"},
        {"undefined 8-bit byte", {'a', 0x81}, true, 0, "a\uFFFD"},
        {"UTF-16LE", {0xA3, 0x03, 'b', 0x00}, false, 0, "\u03A3b"},
        {"UTF-16 mark dropped", {0xFF, 0xFE, 'h', 0x00, 'i', 0x00}, false, 0, "hi"},
        {"mark only counts at the slice start", {0xFF, 0xFE, 'h', 0x00, 'i', 0x00}, false, 1, "hi"},
        {"UTF-16BE mark", {0xFE, 0xFF, 0x00, 'o', 0x00, 'k'}, false, 0, "ok"},
        {"UTF-8 mark in an 8-bit piece", {0xEF, 0xBB, 0xBF, 0xC3, 0xA9}, true, 0, "\u00E9"},
        {"unpaired surrogate", {0x00, 0xD8, 'z', 0x00}, false, 0, "\uFFFDz"},
        {"characters beyond the BMP", {0x3D, 0xD8, 0x00, 0xDE}, false, 0, "\U0001F600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The piece covers the bytes exactly, mark included: one CP per byte in an 8-bit piece,
        // one per two bytes otherwise.
        const std::uint32_t cps = std::uint32_t(c.compressed ? c.bytes.size() : c.bytes.size() / 2);
        const std::vector<Piece> pieces = {{0, cps, 0, c.compressed}};
        auto text = piece_range_text(pieces, c.bytes, c.first_cp, cps);
        ASSERT_TRUE(text.ok()) << text.error().text();
        EXPECT_EQ(text.value(), c.text);
    }
}

TEST(PieceRangeText, SlicesPastTheStreamAreErrors) {
    const Bytes stream(20, 'a');
    struct Case {
        std::string_view name;
        Piece piece;
        std::uint32_t first;
        std::uint32_t end;
        std::string error;  // empty: the piece is read
    };
    // The range checked is the requested slice, not the whole piece: ten UTF-16 CPs from byte 1
    // end at 1 + 20 = 21, nine at 19, which fits. The large cases need 64-bit sums; a start at CP
    // 0xFFFF'FFFE is byte 8589934588. A reversed piece has no slice, so its offset past the stream
    // does not matter.
    const Case cases[] = {
        {"UTF-16 piece one byte over", {0, 10, 1, false}, 0, 10,
         "piece byte range 1..21 exceeds WordDocument stream length 20"},
        {"only the requested part counts", {0, 10, 1, false}, 0, 9, ""},
        {"offset past the end", {0, 1, 20, true}, 0, 1,
         "piece byte range 20..21 exceeds WordDocument stream length 20"},
        {"sums near 2^32 do not wrap", {0, 0xFFFF'FFFF, 0x3FFF'FFFF, false}, 0, 0xFFFF'FFFF,
         "piece byte range 1073741823..9663676413 exceeds WordDocument stream length 20"},
        {"late start inside a huge piece", {0, 0xFFFF'FFFF, 0, false}, 0xFFFF'FFFE, 0xFFFF'FFFF,
         "piece byte range 8589934588..8589934590 exceeds WordDocument stream length 20"},
        {"reversed piece holds nothing", {10, 2, 0x1000, true}, 0, 20, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Piece> pieces = {c.piece};
        auto text = piece_range_text(pieces, stream, c.first, c.end);
        if (c.error.empty()) {
            EXPECT_TRUE(text.ok()) << text.error().text();
        } else {
            ASSERT_FALSE(text.ok());
            EXPECT_EQ(text.error().text(), c.error);
        }
    }
}

TEST(PieceRangeText, StopsAppendingOncePastTheCallersLimit) {
    // A million pieces over the same 100 characters: without the stop the
    // text would reach 100 MB.
    const Bytes stream(100, 'q');
    const std::vector<Piece> pieces(1'000'000, Piece{0, 100, 0, true});
    // The text may pass the limit by part of a piece or a whole one. Ten pieces make 1000, which
    // is not yet past it, so the eleventh is added and the result is 1100; a size above the limit
    // shows the caller that it was reached.
    auto capped = piece_range_text(pieces, stream, 0, 100, 1000);
    ASSERT_TRUE(capped.ok());
    EXPECT_EQ(capped.value().size(), 1100u);

    // At the limit exactly, every piece is still taken.
    const std::vector<Piece> three(3, Piece{0, 100, 0, true});
    auto exact = piece_range_text(three, stream, 0, 100, 300);
    ASSERT_TRUE(exact.ok());
    EXPECT_EQ(exact.value(), std::string(300, 'q'));
}

TEST(PieceRangeText, NoPiecesGiveEmptyText) {
    // A PlcPcd of 4 bytes declares no piece: every story reads as empty.
    Parsed parsed = parse(pcdt(Bytes(4, 0)));
    ASSERT_TRUE(parsed.pieces.ok());
    // An empty piece list is a valid parse and must not lead to the fallback.
    EXPECT_TRUE(parsed.warnings.empty());
    auto text = piece_range_text(parsed.pieces.value(), two_piece_stream(), 0, 10);
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(text.value(), "");
}

// Every character a walk yields, gathered from its blocks.
struct Walked {
    core::Result<void> result;
    std::vector<PieceChar> chars;
    // Kept beside the characters because joining the blocks loses where one ended.
    std::vector<std::size_t> block_sizes;
};

Walked walk(std::span<const Piece> pieces, std::span<const std::uint8_t> stream, std::uint32_t first,
            std::uint32_t end, std::size_t stop_after_chars = SIZE_MAX) {
    Walked walked{core::Result<void>(), {}, {}};
    walked.result = walk_piece_chars(pieces, stream, first, end, [&](std::span<const PieceChar> block) {
        walked.block_sizes.push_back(block.size());
        walked.chars.insert(walked.chars.end(), block.begin(), block.end());
        // The block is stored before the check, so a stop falls on a block boundary: a limit of 1
        // still keeps the whole first block. The default of SIZE_MAX lets the walk run to its end.
        return walked.chars.size() < stop_after_chars;
    });
    return walked;
}

// The same walk over the stream cut into stretches: at `cut` alone, or
// every `cut` bytes when `every` is set.
Walked walk_cut(std::span<const Piece> pieces, std::span<const std::uint8_t> stream, std::uint32_t first,
                std::uint32_t end, std::size_t cut, bool every) {
    // `cut` must be above 0, or a repeated cut would never advance.
    containers::CfbStreamStretches stretches;
    std::size_t at = 0;
    while (at < stream.size()) {
        // The last stretch is shorter when the stream's size is not a multiple of `cut`.
        const std::size_t next = std::min(stream.size(), at + cut);
        stretches.append(stream.subspan(at, next - at));
        at = next;
        // For a single cut, the rest goes in as one second stretch, which is empty when `cut`
        // equals the stream's size.
        if (!every) {
            stretches.append(stream.subspan(at));
            break;
        }
    }
    Walked walked{core::Result<void>(), {}, {}};
    walked.result = walk_piece_chars(pieces, stretches, first, end, [&](std::span<const PieceChar> block) {
        walked.block_sizes.push_back(block.size());
        walked.chars.insert(walked.chars.end(), block.begin(), block.end());
        return true;
    });
    return walked;
}

// Drops the CPs and keeps the code points, in the form that piece_range_text returns.
std::string utf8_of(const std::vector<PieceChar>& chars) {
    std::string text;
    for (const PieceChar& c : chars)
        core::append_utf8(text, c.code_point);
    return text;
}

TEST(WalkPieceChars, YieldsWhatPieceRangeTextDecodesWithEachCharactersCp) {
    struct Case {
        std::string_view name;
        Bytes bytes;
        bool compressed;
        std::uint32_t first_cp;  // into a piece over CPs 0..cp count, at byte 0
        std::vector<PieceChar> chars;
    };
    // The CP is that of the first unit a character was decoded from. The pair D83D DE00 is one
    // character at CP 1, so 'b' follows at 3. In an 8-bit piece each byte is a CP: a UTF-8 mark
    // takes 0..2, the two-byte é starts at 3 and 'e' is at 5. The cut sequence E2 82 gives one
    // replacement at 3, not two.
    const Case cases[] = {
        {"windows-1252: 0x80 is the euro sign", {0x80, 'x', 0x9F}, true, 0, {{0x20AC, 0}, {'x', 1}, {0x0178, 2}}},
        {"undefined 8-bit byte", {'a', 0x81}, true, 0, {{'a', 0}, {0xFFFD, 1}}},
        {"start inside the piece", {'a', 'b', 'c'}, true, 1, {{'b', 1}, {'c', 2}}},
        {"UTF-16LE", {0xA3, 0x03, 'b', 0x00}, false, 0, {{0x03A3, 0}, {'b', 1}}},
        {"a surrogate pair takes two CPs", {'a', 0, 0x3D, 0xD8, 0x00, 0xDE, 'b', 0}, false, 0,
         {{'a', 0}, {0x1F600, 1}, {'b', 3}}},
        {"unpaired surrogate", {0x00, 0xD8, 'z', 0x00}, false, 0, {{0xFFFD, 0}, {'z', 1}}},
        {"UTF-16 mark dropped, its CP skipped", {0xFF, 0xFE, 'h', 0x00, 'i', 0x00}, false, 0, {{'h', 1}, {'i', 2}}},
        {"mark counts at the slice start", {0xFF, 0xFE, 'h', 0x00, 'i', 0x00}, false, 1, {{'h', 1}, {'i', 2}}},
        {"UTF-16BE mark", {0xFE, 0xFF, 0x00, 'o', 0x00, 'k'}, false, 0, {{'o', 1}, {'k', 2}}},
        {"UTF-8 mark in an 8-bit piece", {0xEF, 0xBB, 0xBF, 0xC3, 0xA9, 'e'}, true, 0, {{0xE9, 3}, {'e', 5}}},
        {"malformed UTF-8: one replacement per maximal part", {0xEF, 0xBB, 0xBF, 0xE2, 0x82, 'a', 0xFF}, true, 0,
         {{0xFFFD, 3}, {'a', 5}, {0xFFFD, 6}}},
        {"UTF-16LE mark in an 8-bit piece: two CPs a unit", {0xFF, 0xFE, 'h', 0x00, 'i', 0x00}, true, 0,
         {{'h', 2}, {'i', 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t cps = std::uint32_t(c.compressed ? c.bytes.size() : c.bytes.size() / 2);
        const std::vector<Piece> pieces = {{0, cps, 0, c.compressed}};
        Walked walked = walk(pieces, c.bytes, c.first_cp, cps);
        ASSERT_TRUE(walked.result.ok()) << walked.result.error().text();
        EXPECT_EQ(walked.chars, c.chars);
        auto text = piece_range_text(pieces, c.bytes, c.first_cp, cps);
        ASSERT_TRUE(text.ok());
        EXPECT_EQ(utf8_of(walked.chars), text.value());
        // A stream scattered over the file decodes the same wherever its
        // stretches end, inside a mark, a unit or a surrogate pair included.
        for (std::size_t cut = 1; cut <= c.bytes.size(); ++cut)
            for (bool every : {false, true}) {
                SCOPED_TRACE(::testing::Message() << "cut " << cut << (every ? " repeated" : ""));
                Walked scattered = walk_cut(pieces, c.bytes, c.first_cp, cps, cut, every);
                ASSERT_TRUE(scattered.result.ok()) << scattered.result.error().text();
                // Only the characters are compared, not how they are grouped into blocks.
                EXPECT_EQ(scattered.chars, c.chars);
            }
    }
}

TEST(WalkPieceChars, FollowsTheListOrderAcrossPieces) {
    // CPs 0..3 are UTF-16 "ab" at byte 4 and an 8-bit "c"; CPs 3..5 come
    // first in the list, 8-bit "de" at byte 0.
    const Bytes stream = {'d', 'e', 'c', 0, 'a', 0, 'b', 0};
    // For CPs 1..4 the first piece gives only CP 3, at byte 0. The second gives CP 1 at byte 4 + 2
    // x 1 = 6, and the third CP 2 at byte 2. The CPs handed out therefore go 3, 1, 2, and a
    // visitor cannot rely on them rising.
    const std::vector<Piece> pieces = {{3, 5, 0, true}, {0, 2, 4, false}, {2, 3, 2, true}};
    Walked walked = walk(pieces, stream, 1, 4);
    ASSERT_TRUE(walked.result.ok());
    const std::vector<PieceChar> expected = {{'d', 3}, {'b', 1}, {'c', 2}};
    EXPECT_EQ(walked.chars, expected);
}

TEST(WalkPieceChars, HandsOutBoundedBlocksAndStopsWhenAsked) {
    const Bytes stream(3000, 'k');
    const std::vector<Piece> pieces = {{0, 3000, 0, true}};
    Walked whole = walk(pieces, stream, 0, 3000);
    ASSERT_TRUE(whole.result.ok());
    // 3000 characters are two full blocks of 1024 and a rest of 952.
    EXPECT_EQ(whole.block_sizes, (std::vector<std::size_t>{1024, 1024, 952}));
    EXPECT_EQ(whole.chars.back(), (PieceChar{'k', 2999}));
    // The same characters in UTF-16, with a surrogate pair among them.
    Bytes wide;
    for (std::size_t i = 0; i < 3000; ++i)
        wide.insert(wide.end(), {'k', 0});
    // Byte 2000 is CP 1000. The pair replaces two letters with one character, which leaves 2999.
    wide[2000] = 0x3D, wide[2001] = 0xD8, wide[2002] = 0x00, wide[2003] = 0xDE;
    const std::vector<Piece> wide_pieces = {{0, 3000, 0, false}};
    Walked unicode = walk(wide_pieces, wide, 0, 3000);
    ASSERT_TRUE(unicode.result.ok());
    // Blocks are filled by characters, not CPs, so the missing one shows in the last block. After
    // the pair, index and CP differ by one: character 1001 is at CP 1002.
    EXPECT_EQ(unicode.block_sizes, (std::vector<std::size_t>{1024, 1024, 951}));
    EXPECT_EQ(unicode.chars[1000], (PieceChar{0x1F600, 1000}));
    EXPECT_EQ(unicode.chars[1001], (PieceChar{'k', 1002}));
    EXPECT_EQ(unicode.chars.back(), (PieceChar{'k', 2999}));

    // A million pieces over the same characters: the visitor's stop ends the
    // walk after its first block.
    const std::vector<Piece> many(1'000'000, Piece{0, 3000, 0, true});
    Walked stopped = walk(many, stream, 0, 3000, 1);
    // A stop asked for by the visitor is a normal end, not an error.
    ASSERT_TRUE(stopped.result.ok());
    EXPECT_EQ(stopped.block_sizes, std::vector<std::size_t>{1024});
}

TEST(WalkPieceChars, EmptyRangesAndPiecesPastTheStream) {
    const Bytes stream = {'a', 'b'};
    // The second piece needs bytes 1..3 of a two-byte stream. Its first byte exists, but the slice
    // is refused as a whole, so no 'b' is handed out.
    const std::vector<Piece> past = {{0, 1, 0, true}, {1, 3, 1, true}};
    Walked walked = walk(past, stream, 0, 3);
    ASSERT_FALSE(walked.result.ok());
    EXPECT_EQ(walked.result.error().text(), "piece byte range 1..3 exceeds WordDocument stream length 2");
    // The earlier piece's characters were handed out; none of the bad one's.
    EXPECT_EQ(walked.chars, (std::vector<PieceChar>{{'a', 0}}));

    // CP 2 lies in the piece that does not fit, yet an empty or reversed range asks for none of
    // its bytes, so there is no error and the visitor is not called.
    for (auto [first, end] : {std::pair{2u, 2u}, std::pair{3u, 1u}}) {
        Walked empty = walk(past, stream, first, end);
        EXPECT_TRUE(empty.result.ok());
        EXPECT_TRUE(empty.block_sizes.empty());
    }
    // The same over a stream in two stretches.
    Walked cut = walk_cut(past, stream, 0, 3, 1, true);
    ASSERT_FALSE(cut.result.ok());
    // The length in the message is that of the whole stream, not of the one-byte stretch where the
    // data ends.
    EXPECT_EQ(cut.result.error().text(), "piece byte range 1..3 exceeds WordDocument stream length 2");
    EXPECT_EQ(cut.chars, (std::vector<PieceChar>{{'a', 0}}));

    // The range 0..20 spans both bounds, but a piece from 10 to 2 holds no CPs, so its offset
    // 0x1000 is not held against the stream.
    const std::vector<Piece> reversed = {{10, 2, 0x1000, true}};
    Walked nothing = walk(reversed, stream, 0, 20);
    EXPECT_TRUE(nothing.result.ok());
    EXPECT_TRUE(nothing.chars.empty());
}

}  // namespace piece_table_test
}  // namespace zarn::doc
