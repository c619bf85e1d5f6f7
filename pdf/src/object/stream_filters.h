// The bridge between a stream dictionary and the filter chain: reads /Filter
// and /DecodeParms into filter steps, runs the chain, and reports its
// warnings and errors in the document's own terms.
#pragma once

#include "core/src/result.h"
#include "pdf/src/object/diagnostics.h"
#include "pdf/src/object/error.h"
#include "pdf/src/object/filters/bilevel.h"
#include "pdf/src/object/filters/filter_chain.h"
#include "pdf/src/object/filters/filter_error.h"
#include "pdf/src/object/filters/filter_params.h"
#include "pdf/src/object/filters/stream_limits.h"
#include "pdf/src/object/object.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zarn::pdf {

// The parameters one /DecodeParms dictionary gives. A key whose value is not
// an Integer (a Boolean for /BlackIs1) keeps its default; references are not
// followed.
FilterParams read_decode_parms(const PdfDictionary& dict);

// The filter names of a stream dictionary, in order: a Name, or the Name
// elements of an Array (other elements skipped); nothing for anything else.
std::vector<std::string> filter_names(const PdfDictionary& dict);

// One step per filter name with its /DecodeParms entry: a Dictionary applies to
// the first filter, an Array pairs element i with the i-th name (a Stream
// element through its dictionary, anything else gives defaults). Every step
// gets its own copy of `jbig2_globals`.
std::vector<FilterStep> filter_steps(const PdfDictionary& dict,
                                     const std::optional<std::vector<std::uint8_t>>& jbig2_globals = std::nullopt);

// A filter failure as the document layer's error, contexts kept: data errors
// become InvalidStructure without an offset, the limits ResourceLimit.
PdfError to_pdf_error(FilterError error);

// Decodes `raw` (already decrypted) through the filters `dict` names.
// Warnings of the chain go to `sink` at `location` (the data's offset in the
// file). Fails as decode_filter_chain does, with its error converted by
// to_pdf_error.
core::Result<std::vector<std::uint8_t>, PdfError> decode_stream_filters(
    std::span<const std::uint8_t> raw, const PdfDictionary& dict, const StreamLimits& limits,
    const std::shared_ptr<PdfDiagnosticsSink>& sink, std::uint64_t location,
    std::optional<std::vector<std::uint8_t>> jbig2_globals = std::nullopt, BilevelDecoders* bilevel = nullptr,
    StreamUse use = StreamUse::Data);

}  // namespace zarn::pdf
