// The classic cross-reference table ("xref", subsection headers, 20-byte
// rows, "trailer" and its dictionary) and the small readers it shares with
// the chain walk and the repair scan. Offsets are positions in `file`.
#pragma once

#include "core/src/result.h"
#include "pdf/src/object/diagnostics.h"
#include "pdf/src/object/error.h"
#include "pdf/src/object/object.h"
#include "pdf/src/parse/xref.h"

#include <cstdint>
#include <memory>
#include <span>

namespace zarn::pdf {

// The six PDF white-space bytes: NUL, TAB, LF, FF, CR and space.
bool is_pdf_white_space(std::uint8_t byte);

// The first position at or after `position` that is not PDF white space (no
// comments are skipped); the end of `file` when only white space follows.
std::uint64_t skip_pdf_white_space(std::span<const std::uint8_t> file, std::uint64_t position);

struct IntegerAt {
    std::int64_t value = 0;
    std::uint64_t end = 0;  // just after the last digit
};

// An optionally signed run of ASCII digits at `position`. Fails with a Parse
// error at `position` when it lies outside `file`, when no digit follows the
// sign, or when the digits do not fit in a signed 64-bit number.
core::Result<IntegerAt, PdfError> read_integer_at(std::span<const std::uint8_t> file, std::uint64_t position);

// One object parsed from the bytes at `position` to the end (so warnings of
// the parser carry offsets relative to `position`), which must be a
// dictionary. Fails with a Parse error at `position` when `position` is past
// the end or the object is something else, and with the parser's error under
// "parsing dictionary object".
core::Result<PdfDictionary, PdfError> parse_dictionary_at(std::span<const std::uint8_t> file,
                                                          const std::shared_ptr<PdfDiagnosticsSink>& sink,
                                                          std::uint64_t position);

// The table section whose "xref" keyword starts at `offset`, up to and
// including its trailer dictionary.
//
// Tolerates rows of 19, 20 or 21 bytes and missing separators (with a
// warning), clamps a subsection count the remaining bytes cannot hold (with a
// warning), and skips a malformed row with a warning, reading the next one 20
// bytes on. Fails with a Parse error when the data ends before "trailer",
// when a subsection header is out of range, when a malformed row leaves no
// room for another, or when the trailer is not a dictionary.
core::Result<XrefSection, PdfError> parse_xref_table(std::span<const std::uint8_t> file,
                                                     const std::shared_ptr<PdfDiagnosticsSink>& sink,
                                                     std::uint64_t offset);

}  // namespace zarn::pdf
