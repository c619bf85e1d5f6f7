// Character and paragraph formatting of a Word 97-2003 document. The
// properties live in 512-byte formatted disk pages (FKPs) of the
// WordDocument stream, listed by the two bin tables PlcfBteChpx and
// PlcfBtePapx of the table stream. Each page is read into flat runs that keep
// only what the reader uses: bold, italic, size, font, character style and
// the deleted and hidden marks for characters; style, outline level, list
// reference, in-table and row-end for paragraphs. Run bounds are file offsets
// (FCs) in the pages and are turned into CPs through the piece list.
#pragma once

#include "doc/src/boxed_list.h"
#include "doc/src/fib.h"
#include "doc/src/piece_table.h"

#include "core/src/document/cell_merges.h"
#include "core/src/result.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace zarn::doc {

// Pages one bin table may list; more is taken as a damaged table.
inline constexpr std::uint32_t max_bte_entries = 100'000;
// The largest run count a page may give (byte 511); 127 does not fit its FCs.
inline constexpr std::uint32_t max_fkp_crun = 127;
inline constexpr std::uint32_t fkp_page_size = 512;

// A character run: the CP range and the character properties set on it.
struct DocCharRun {
    std::uint32_t cp_start = 0;  // cp_start < cp_end
    std::uint32_t cp_end = 0;
    std::optional<bool> bold;    // unset, off or on
    std::optional<bool> italic;
    std::optional<std::uint16_t> font_size;   // in half-points
    std::optional<std::uint16_t> font_index;  // into the font table
    std::optional<bool> deleted = {};         // a tracked deletion
    std::optional<bool> vanish = {};          // hidden text
    std::optional<std::uint16_t> style = {};  // character style index
    bool operator==(const DocCharRun&) const = default;
};

// What a paragraph's own properties, or its style's, say about its place
// in the outline and in a list.
struct DocParagraphFormat {
    std::optional<std::uint8_t> outline_level = {};  // 0-8, 9 for body text
    std::optional<std::uint16_t> list_format = {};   // 1-based index of a list override, 0 for none
    std::optional<std::uint8_t> list_level = {};     // 0-8
    bool operator==(const DocParagraphFormat&) const = default;
};

// One cell of a table row's definition: its right edge (twips from the
// row's origin), whether it continues the cell before it (a horizontal
// merge) and its place in a merge down its column.
struct DocCellDefinition {
    std::int16_t right_edge = 0;
    bool merged_with_previous = false;
    core::VerticalMerge vertical = core::VerticalMerge::None;
    bool operator==(const DocCellDefinition&) const = default;
};

// A paragraph run: the CP range, the paragraph's style and its table flags.
struct DocParaRun {
    std::uint32_t cp_start = 0;  // cp_start < cp_end
    std::uint32_t cp_end = 0;
    std::uint16_t istd = 0;      // paragraph style index, 0 when the page gives none
    bool in_table = false;       // the paragraph is inside a table
    bool row_end = false;        // the paragraph is a table row's end mark
    DocParagraphFormat format = {};  // set by the paragraph itself, over its style's
    // On a row's end mark: the row repeats at the top of each page, a
    // header row of its table.
    bool header_row = false;
    // On a row's end mark: its cells as the row definition gives them
    // (sprmTDefTable, with the merges sprmTMerge and sprmTVertMerge add).
    BoxedList<DocCellDefinition> cells = {};
    bool operator==(const DocParaRun&) const = default;
};

// One property modifier: its code and its operand bytes (for a code with a
// variable operand, the length byte is part of the operand).
struct Sprm {
    std::uint16_t code = 0;
    std::span<const std::uint8_t> operand;
};

// The sprm at `position` in `area`, advancing `position` past it; nothing
// at the end of the area, also when what is left is too short for a code,
// a length byte or the operand (a damaged tail is dropped silently).
std::optional<Sprm> next_sprm(std::span<const std::uint8_t> area, std::size_t& position);

// Apply the sprms of `area` that the reader keeps: the character ones to a
// character run, the outline and list ones to a paragraph format. A later
// sprm overrides an earlier one; others are skipped by their size.
void apply_char_sprms(std::span<const std::uint8_t> area, DocCharRun& run);
void apply_paragraph_format_sprms(std::span<const std::uint8_t> area, DocParagraphFormat& format);

// The page numbers of the bin table at `fc`, `lcb` bytes long, in `table`;
// the table's FCs are not used. An lcb of 0 is an empty list. An lcb under 4
// or not 4 + 8n, a table outside the stream and more than max_bte_entries
// pages are errors.
core::Result<std::vector<std::uint32_t>> parse_plcf_bte(std::span<const std::uint8_t> table, std::uint32_t fc,
                                                        std::uint32_t lcb);

// Where each FC lands among the pieces: the first piece in list order whose
// byte range (its end included) holds the FC. Built once so that a lookup
// is a binary search rather than a walk over every piece.
struct FcSegment {
    std::uint32_t fc_first = 0;  // FCs fc_first..fc_last, both included,
    std::uint32_t fc_last = 0;
    std::uint32_t piece = 0;     // fall first into this piece
};
struct FcMap {
    std::vector<FcSegment> segments;  // ascending, disjoint
};
FcMap build_fc_map(std::span<const Piece> pieces);

// The CP of an FC (its low 30 bits) through the piece that holds it: one CP
// per byte in a compressed piece, one per two bytes (rounded down) in a
// UTF-16 one. Nothing when no piece holds it. `map` is built from `pieces`.
std::optional<std::uint32_t> fc_to_cp(const FcMap& map, std::span<const Piece> pieces, std::uint32_t fc);

// All character runs of the pages listed by PlcfBteChpx, stable-sorted by
// cp_start. Runs whose FCs fall in no piece or map to an empty or reversed
// CP range are dropped, as are damaged sprms. A bin table or page that
// cannot be read fails the whole parse (no partial list), with a context
// naming the bin table or the page.
core::Result<std::vector<DocCharRun>> parse_chpx_fkp(std::span<const std::uint8_t> table,
                                                     const containers::CfbStreamStretches& word_document,
                                                     const Fib& fib, std::span<const Piece> pieces);
// The same over a stream in one piece.
core::Result<std::vector<DocCharRun>> parse_chpx_fkp(std::span<const std::uint8_t> table,
                                                     std::span<const std::uint8_t> word_document, const Fib& fib,
                                                     std::span<const Piece> pieces);

class CharRunInterner;
// The same runs, in page order, handed to `runs` as they are read, so that
// the list as parsed never stands whole: same failures.
core::Result<void> parse_chpx_fkp_into(std::span<const std::uint8_t> table,
                                       const containers::CfbStreamStretches& word_document, const Fib& fib,
                                       std::span<const Piece> pieces, CharRunInterner& runs);

// Gives the Data stream (empty when the file has none); called only when
// some paragraph needs it.
using DataStreamSource = std::function<std::span<const std::uint8_t>()>;

// Most bytes of huge PAPX sprms read from the Data stream in one document;
// each offset is read once.
inline constexpr std::uint64_t max_huge_papx_bytes = 16'777'216;

// The same for the paragraph runs of the pages listed by PlcfBtePapx.
// Properties too large for their page (a wide table row's) are read from
// the Data stream that `data` gives.
core::Result<std::vector<DocParaRun>> parse_papx_fkp(std::span<const std::uint8_t> table,
                                                     const containers::CfbStreamStretches& word_document,
                                                     const Fib& fib, std::span<const Piece> pieces,
                                                     const DataStreamSource& data = {});
// The same over a stream in one piece.
core::Result<std::vector<DocParaRun>> parse_papx_fkp(std::span<const std::uint8_t> table,
                                                     std::span<const std::uint8_t> word_document, const Fib& fib,
                                                     std::span<const Piece> pieces,
                                                     const DataStreamSource& data = {});

class ParaRunInterner;
// The same runs, in page order, handed to `runs` as they are read, so that
// the list as parsed never stands whole: same failures.
core::Result<void> parse_papx_fkp_into(std::span<const std::uint8_t> table,
                                       const containers::CfbStreamStretches& word_document, const Fib& fib,
                                       std::span<const Piece> pieces, const DataStreamSource& data,
                                       ParaRunInterner& runs);

}  // namespace zarn::doc
