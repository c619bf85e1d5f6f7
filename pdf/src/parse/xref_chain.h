// The /Prev chain: the cross-reference sections of an incrementally updated
// file, newest first, merged into one map.
#pragma once

#include "core/src/result.h"
#include "pdf/src/object/diagnostics.h"
#include "pdf/src/object/error.h"
#include "pdf/src/object/object.h"
#include "pdf/src/parse/xref_map.h"

#include <cstdint>
#include <memory>
#include <span>

namespace zarn::pdf {

struct XrefChain {
    XrefMap map;
    PdfDictionary trailer;  // of the first (newest) section, as parsed
};

// Walks the sections from `start`: a table when "xref" stands exactly there,
// otherwise a cross-reference stream; then, for a table, the stream its
// /XRefStm names; then /Prev. For each object number the first section in
// that order wins; within one section the first row wins, except that a row
// of the section's /XRefStm stream replaces a free row of its table (hybrid
// writers list their compressed objects as free in the table).
//
// Fails only when the first section fails, with its error under "parsing xref
// section at offset {}" or "parsing xref stream at offset {}". A later section
// that fails, a /Prev loop, the depth limit and a bad /Prev end the walk with
// a warning and keep what was merged; a bad /XRefStm is skipped with a
// warning.
core::Result<XrefChain, PdfError> walk_xref_chain(std::span<const std::uint8_t> file,
                                                  const std::shared_ptr<PdfDiagnosticsSink>& sink,
                                                  std::uint64_t start);

}  // namespace zarn::pdf
