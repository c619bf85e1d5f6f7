// Reading a shading resource for sh: axial (type 2) and radial (type 3)
// shadings become their geometry, extend flags and 256 RGB samples of their
// colour function; every other shading becomes an unsupported record with
// its type, so that a consumer knows something was painted there.
// Function-based (1), mesh and patch shadings (4 to 7) are read into
// triangles apart (function_shading.h, mesh_shading.h) and are reported
// here only when a function-based one has no function.
//
// Reports go to the sink at level warning, without page or offset:
// "sh: shading resource is not a dict/stream, skipping" and "sh: invalid
// /ShadingType {}" (InvalidState, unsupported type 0), "sh: unsupported
// /ShadingType 1, falling through to base fill" (UnsupportedShadingType, a
// function-based shading without a /Function),
// "sh: Type {2|3} shading missing /Coords array", "sh: Type 2 /Coords has
// {} elements, expected 4 [x0 y0 x1 y1]", "sh: Type 3 /Coords has {}
// elements, expected 6 [x0 y0 r0 x1 y1 r1]" (InvalidState), and those of
// the colour function (shading_function.h).
#pragma once

#include "pdf/src/content/color_space.h"
#include "pdf/src/object/diagnostics.h"
#include "pdf/src/object/object.h"
#include "pdf/src/resolve/resolver.h"

#include "core/src/document/paint.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace zarn::pdf {

struct ShadingExtend {
    bool start = false;
    bool end = false;
    bool operator==(const ShadingExtend&) const = default;
};

// /Extend: each flag set only by the boolean true in its place; a missing,
// unresolvable or non-array entry sets neither.
ShadingExtend read_extend(const PdfObject* object, PdfResolver& resolver);

// The components a shading's colour space gives its function: 1 for the
// gray spaces, 4 for CMYK, and 3 for every other name (RGB, Lab, and the
// spaces whose samples would need a table or a transform not read here).
std::uint8_t shading_color_space_components(std::string_view name);

// The components of the shading's /ColorSpace, followed through a
// reference: the count of a device or calibrated space or of an ICC
// profile's /N, else its name or the family of an array as above; anything
// else counts 3.
std::uint8_t shading_components(const PdfDictionary& shading, PdfResolver& resolver);

// The shading's /ColorSpace read as a colour space (color_space.h); one
// that cannot be read is taken as the device space of shading_components.
std::shared_ptr<const ColorSpace> shading_color_space(const PdfDictionary& shading, PdfResolver& resolver);

// The shading of a resource entry (a dictionary, a stream, or a reference
// to either). Coordinates are in the space the CTM at sh maps to the page;
// a negative or NaN radius is taken as 0. Never fails: what cannot be read
// is Unsupported, with the type when it was known and 0 otherwise.
core::ShadingKind setup_shading(const PdfObject& shading, PdfResolver& resolver, PdfDiagnosticsSink& sink);

}  // namespace zarn::pdf
