// Loading a pattern for a fill: tiling patterns (PatternType 1), coloured
// (PaintType 1) or uncoloured (2), give a tile, with its decoded content,
// cell box, steps and matrix; the tile's content is not run here. Shading
// patterns and other paint types are Unsupported, damaged ones Failed; the
// caller then fills flat in the fill colour (the "base fill").
//
// Reports go to the sink at level warning, without page or offset, "/{}"
// showing the pattern's resource name: "Pattern /{}: not a dict/stream",
// "Pattern /{}: indirect ref did not resolve to dict/stream", "Pattern /{}:
// Type 1 tiling has no content stream (pattern must be a stream, not a bare
// dict)", "Pattern /{}: missing or malformed /BBox", "Pattern /{}: invalid
// /XStep={} /YStep={} (must be finite and non-zero)" (InvalidState,
// Failed); "Pattern /{}: unsupported /PatternType {} ( ships Type 1
// coloured tiling only), falling through to base fill" and "Pattern /{}:
// Type 1 /PaintType {} is neither coloured (1) nor uncoloured (2), falling
// through to base fill" (UnsupportedPatternType,
// Unsupported); "Pattern /{}: failed to decode tile content stream: {}"
// (DecodeError: the tile comes back with no content); and "Pattern /{}:
// tile content of {} bytes exceeds the limit ({}), falling through to base
// fill" (ResourceLimit, Failed).
#pragma once

#include "pdf/src/object/diagnostics.h"
#include "pdf/src/object/object.h"
#include "pdf/src/resolve/resolver.h"

#include "core/src/geometry.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zarn::pdf {

struct TilingPattern {
    struct Tile {
        std::string name;  // the resource name
        PdfDictionary resources;  // the tile's /Resources; empty when absent or unusable
        std::vector<std::uint8_t> content;  // decoded; empty when decoding failed
        std::array<double, 4> bbox{};  // as written, not normalised
        double xstep = 0;  // finite, not 0
        double ystep = 0;  // finite, not 0
        core::Transform matrix;  // identity when absent or malformed
        std::int64_t tiling_type = 1;
        // PaintType 2: the cell gives shapes only, painted in the colour
        // that selects the pattern.
        bool uncoloured = false;
        std::optional<ObjRef> stream_ref;  // when reached through a reference
        bool operator==(const Tile&) const = default;
    };
    struct Unsupported {
        std::int64_t pattern_type = -1;  // -1 when absent or not an integer
        std::int64_t paint_type = 0;     // 0 when absent or not an integer
        bool operator==(const Unsupported&) const = default;
    };
    // Damaged; the reason has been reported.
    struct Failed {
        bool operator==(const Failed&) const = default;
    };

    std::variant<Tile, Unsupported, Failed> value;
    bool operator==(const TilingPattern&) const = default;
};

// The pattern `name` (for messages and the tile) of a /Pattern entry.
TilingPattern load_tiling_pattern(std::string_view name, const PdfObject& pattern, PdfResolver& resolver,
                                  PdfDiagnosticsSink& sink);

// A matrix entry: an array of at least six numbers (integers or reals,
// written directly), in place or through one reference; the rest of the
// array is ignored. Absent for anything else.
std::optional<core::Transform> read_matrix(const PdfObject* object, PdfResolver& resolver);

}  // namespace zarn::pdf
