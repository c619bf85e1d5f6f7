// Function-based shadings (ShadingType 1) as shaded triangles. The colour
// function of two inputs is evaluated on a grid of function_shading_points
// points a side over the shading's /Domain ([0 1 0 1] by default), each
// point is mapped through /Matrix into shading space, and each grid cell is
// cut into two triangles whose corners' colours blend linearly. /Background
// and /BBox are not read.
//
// Reports those of the colour function (shading_function.h); a shading
// without a /Function is reported by setup_shading.
#pragma once

#include "pdf/src/object/diagnostics.h"
#include "pdf/src/object/object.h"
#include "pdf/src/resolve/resolver.h"

#include "core/src/document/paint.h"

#include <cstddef>
#include <vector>

namespace zarn::pdf {

// 64 cells a side: finer than a colour change a page shows, and 8,192
// triangles, well within a page's paint budget.
inline constexpr std::size_t function_shading_points = 65;

// The triangles of a shading resource entry (a dictionary, a stream, or a
// reference to either), in shading space; none for any other shading type,
// a function that cannot be read or one that fails at every point.
std::vector<core::ShadedTriangle> read_function_shading(const PdfObject& shading, PdfResolver& resolver,
                                                        PdfDiagnosticsSink& sink);

}  // namespace zarn::pdf
