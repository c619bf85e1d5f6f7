// sh: paints a shading resource. The shading is read afresh (setup_shading)
// at every sh and recorded with the CTM, the fill opacity and the next
// paint z index; the current path and the clip stay as they are. Only a run
// that collects paint looks the name up. A name the page's /Shading lacks
// gives the warning "sh: /Shading /{} not found in /Resources"
// (InvalidState) and no record; a shading that cannot be read is recorded
// as unsupported. Forms resolve sh names through the page's table.
// Function-based, mesh and patch shadings also keep their triangles
// (read_function_shading, read_shading_mesh); the triangles count against
// the page's paint budget, and past it the record keeps none.
#pragma once

#include "pdf/src/content/interpreter/content_interpreter.h"

#include "core/src/document/paint.h"

#include <optional>
#include <vector>

namespace zarn::pdf {

void paint_shading(ContentInterpreter& run);

// The record of `shading` (a resource entry) painted through `ctm` at the
// fill opacity inside `clips`, its z index left for the caller; absent,
// without reading the shading, when the page's paint budget cannot take it.
std::optional<core::PaintShading> shading_record(ContentInterpreter& run, const PdfObject& shading,
                                                 const core::Transform& ctm, std::vector<core::ClipPath> clips);

}  // namespace zarn::pdf
