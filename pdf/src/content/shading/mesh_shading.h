// Mesh and patch shadings (ShadingType 4 to 7) as shaded triangles. Free-form
// (4) and lattice (5) meshes give their own triangles; Coons (6) and tensor
// (7) patches are evaluated on a grid and cut into small triangles, finer
// the fewer patches there are. Vertex colours come from the stream's colour
// components, or through the shading's colour function when it has one.
//
// Never fails and reports nothing: the shading's own record already says
// what it is. Data that ends early keeps the triangles read so far; a
// stream that cannot be decoded, a bit width that is not allowed or a
// Decode array that is too short gives none.
#pragma once

#include "pdf/src/object/diagnostics.h"
#include "pdf/src/object/object.h"
#include "pdf/src/resolve/resolver.h"

#include "core/src/document/paint.h"

#include <vector>

namespace zarn::pdf {

// The triangles of a shading resource entry (a stream, or a reference to
// one), in shading space, at most limits::max_shading_triangles; none for
// any other shading type.
std::vector<core::ShadedTriangle> read_shading_mesh(const PdfObject& shading, PdfResolver& resolver,
                                                    PdfDiagnosticsSink& sink);

}  // namespace zarn::pdf
