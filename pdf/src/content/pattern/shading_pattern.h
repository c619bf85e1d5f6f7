// Shading patterns (PatternType 2): a smooth shading placed by the pattern's
// matrix, painted wherever a fill with the pattern reaches.
//
// Reports go to the sink at level warning, without page or offset:
// "Pattern /{}: shading pattern has no usable /Shading" (InvalidState).
#pragma once

#include "pdf/src/object/diagnostics.h"
#include "pdf/src/object/object.h"
#include "pdf/src/resolve/resolver.h"

#include "core/src/geometry.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace zarn::pdf {

struct ShadingPattern {
    PdfObject shading;      // the /Shading entry, direct or a reference
    core::Transform matrix;  // pattern space to the space patterns are placed in
};

// The /PatternType of a /Pattern entry (a dictionary, a stream, or a
// reference to either); absent when it has none or is no pattern.
std::optional<std::int64_t> pattern_type(const PdfObject& pattern, PdfResolver& resolver);

// The shading and matrix of a shading pattern `name` (for messages); absent,
// with the report above, when it has no /Shading dictionary or stream.
std::optional<ShadingPattern> load_shading_pattern(std::string_view name, const PdfObject& pattern,
                                                   PdfResolver& resolver, PdfDiagnosticsSink& sink);

}  // namespace zarn::pdf
