// The File Information Block at the start of a Word 97-2003 WordDocument
// stream: which table stream holds the document's tables, how many
// characters each story has, and where the piece table, the property bin
// tables and the font table lie in the table stream.
#pragma once

#include "core/src/result.h"

#include <cstdint>
#include <span>
#include <string>

namespace zarn::doc {

// What opening a document needs from the FIB. Counts and offsets are kept
// as written; their consumers bound them against the streams.
struct Fib {
    std::string table_stream_name;  // "1Table" when fWhichTblStm is set, else "0Table"
    // Character counts of the stories, in CP order of the text: main,
    // footnote, header/footer, annotation, endnote, textbox, header textbox.
    // The two textbox counts are kept but no story is read from them.
    std::uint32_t ccpText = 0;
    std::uint32_t ccpFtn = 0;
    std::uint32_t ccpHdd = 0;
    std::uint32_t ccpAtn = 0;
    std::uint32_t ccpEdn = 0;
    std::uint32_t ccpTxbx = 0;
    std::uint32_t ccpHdrTxbx = 0;
    // Offset and size in the table stream of each structure.
    std::uint32_t fcClx = 0;
    std::uint32_t lcbClx = 0;
    std::uint32_t fcPlcfBtePapx = 0;
    std::uint32_t lcbPlcfBtePapx = 0;
    std::uint32_t fcPlcfBteChpx = 0;
    std::uint32_t lcbPlcfBteChpx = 0;
    std::uint32_t fcSttbfFfn = 0;
    std::uint32_t lcbSttbfFfn = 0;
    // The style sheet and the list tables are optional: a FIB too short to
    // hold their pairs leaves them 0, and the document has no styles or lists.
    std::uint32_t fcStshf = 0;
    std::uint32_t lcbStshf = 0;
    std::uint32_t fcPlfLst = 0;
    std::uint32_t lcbPlfLst = 0;
    std::uint32_t fcPlfLfo = 0;
    std::uint32_t lcbPlfLfo = 0;
    // Where each header and footer begins in the header/footer story;
    // optional like the style sheet.
    std::uint32_t fcPlcfHdd = 0;
    std::uint32_t lcbPlcfHdd = 0;
    // Offset in the WordDocument stream just past the FibRgFcLcb array; the
    // piece-table fallback assumes the text starts there.
    std::uint32_t fib_size = 0;
    std::uint16_t nFib = 0;  // version, at offset 2
    bool operator==(const Fib&) const = default;
};

// Reads the FIB of `word_document`. Fails (no warnings) when the stream is
// under 32 bytes, the magic is not 0xA5EC, nFib is 0x00C0 or lower (Word 95
// and older), the encryption flag is set, a field runs past the stream's end
// or cbRgFcLcb is too small for a pair that is needed (SttbfFfn, Clx and the
// two bin tables); the pairs of the style sheet and the list tables are read
// only when present. csw and cslw only
// place the later fields; they are not checked against what is read, so a
// short FibRgLw97 lets the counts come from beyond it.
core::Result<Fib> parse_fib(std::span<const std::uint8_t> word_document);

}  // namespace zarn::doc
