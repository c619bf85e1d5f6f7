// The font names of a Word 97-2003 document, read from the SttbfFfn in the
// table stream. Character runs select a font by its position in this list.
#pragma once

#include "core/src/result.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zarn::doc {

// Entries one SttbfFfn may announce.
inline constexpr std::uint32_t max_fonts = 10'000;

// The font names of the SttbfFfn at `fc_sttbf_ffn`, `lcb_sttbf_ffn` bytes
// long, in `table`, one per entry in file order (UTF-8). An entry whose name
// can not be read keeps its position with an empty name. An empty SttbfFfn
// gives no names; entries cut off by its end are dropped without error, so
// the list may be shorter than announced. Both forms are read: the extended
// one (0xFFFF, count, extra size, sized entries) and the one Word and
// LibreOffice write (count, extra size, records led by their length less
// one). A table outside the stream, under 6 bytes, or announcing more than
// `max_fonts` entries is an error.
core::Result<std::vector<std::string>> parse_font_table(std::span<const std::uint8_t> table,
                                                        std::uint32_t fc_sttbf_ffn, std::uint32_t lcb_sttbf_ffn);

}  // namespace zarn::doc
