// The text style runs of a StyleTextPropAtom: paragraph runs, then character
// runs, each covering a number of characters of the text atom before it. Only
// the character properties the reader shows (bold, italic, font index, font
// size) are kept; everything else is skipped by its size.
#pragma once

#include "core/src/diagnostics.h"
#include "core/src/result.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zarn::ppt {

// Runs read per atom at most; each run costs at least 8 bytes, so these bound
// the work and the run list of a hostile atom long before its size does.
inline constexpr std::uint64_t max_paragraph_runs = 100'000;
inline constexpr std::uint64_t max_character_runs = 100'000;

// One character run as the page operations and the converter use it.
struct PptCharRun {
    std::uint32_t char_count = 0;  // UTF-16 code units covered
    // Both absent when the run carries no character flags.
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<std::uint16_t> font_ref;
    std::optional<double> font_size;  // points; the file stores half points
    bool operator==(const PptCharRun&) const = default;
};

// A position over an atom's data. A read that does not fit fails and leaves
// the position where it was.
struct PptDataReader {
    std::span<const std::uint8_t> data;
    std::uint64_t position = 0;

    std::uint64_t remaining() const { return position < data.size() ? data.size() - position : 0; }
};

// Little-endian reads and a skip at the reader's position; each fails with
// "unexpected end of data at offset ..." naming what it needed and had.
core::Result<std::uint16_t> ppt_read_u16(PptDataReader& in);
core::Result<std::uint32_t> ppt_read_u32(PptDataReader& in);
core::Result<void> ppt_skip_bytes(PptDataReader& in, std::uint64_t count);

// The character runs of a StyleTextPropAtom whose text has `expected_chars`
// characters (the text's UTF-16 length plus 1). Empty data gives no runs.
// Damage that leaves the runs usable is warned about and the reading stops or
// goes on: runs cut short by the end of the data, more than the run caps,
// mask bits with no known field (skipped 2 bytes each), and runs that cover
// more or fewer characters than expected. A field announced by a mask that
// does not fit in the data fails the whole atom, with the field and the
// run kind as contexts.
core::Result<std::vector<PptCharRun>> parse_style_text_prop(std::span<const std::uint8_t> data,
                                                           std::uint64_t expected_chars, core::DiagnosticsSink& sink);

}  // namespace zarn::ppt
