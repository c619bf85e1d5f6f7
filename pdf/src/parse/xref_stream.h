// Cross-reference streams: a section whose rows are binary records of the
// widths /W gives, stored in a (usually compressed) stream object.
#pragma once

#include "core/src/result.h"
#include "pdf/src/object/diagnostics.h"
#include "pdf/src/object/error.h"
#include "pdf/src/parse/xref.h"

#include <cstdint>
#include <memory>
#include <span>

namespace zarn::pdf {

// The stream section whose "N G obj" header starts at `offset` (white space
// before it allowed). Its trailer is the stream's dictionary as parsed. The
// data is decoded under the default StreamLimits and never decrypted.
//
// Warns and assumes /XRef when /Type is missing; warns and cuts the rows to
// what the decoded data holds; warns and skips rows of an unknown type or an
// object number past 2^32 - 1; warns and clamps a generation above 65,535 to
// 0. Fails with an InvalidStructure error at `offset` for a bad /Type, /Size,
// /W or /Index, stream data outside the file, and with the parser's or the
// filter chain's error (under "parsing xref stream object" or "decoding xref
// stream").
core::Result<XrefSection, PdfError> parse_xref_stream(std::span<const std::uint8_t> file,
                                                      const std::shared_ptr<PdfDiagnosticsSink>& sink,
                                                      std::uint64_t offset);

}  // namespace zarn::pdf
