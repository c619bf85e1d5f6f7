// Soft masks set by gs: an /SMask dictionary names a transparency group
// whose paint, read as opacity, fades everything painted while the mask is
// in force. The group's content runs nested in the page run, as a form's
// does, and what it paints is kept in page space for the renderer.
#pragma once

#include "pdf/src/content/interpreter/content_interpreter.h"
#include "pdf/src/object/object.h"

#include "core/src/document/paint.h"

#include <memory>
#include <string_view>

namespace zarn::pdf {

// The soft mask the /SMask entry `entry` of ExtGState `name` sets. The
// group /G runs as a form under the CTM in force now (its /Matrix
// concatenated, its /Resources its own), from a graphics state that is the
// initial one apart from that CTM, so neither the caller's alphas, clip
// nor soft mask reach into it; its own gs settings (ca, a soft mask of its
// own) do. /S picks Alpha or Luminosity; /BC, read as grey, RGB or CMYK by
// its length, is the backdrop of a luminosity group (black without it).
// A /TR transfer function is not applied.
//
// Null when no mask results: /SMask /None, a mask the run does not collect
// paint for, a dictionary without a known /S or a /G stream (a warning), a
// group already running, one deeper than limits::max_soft_mask_depth, or
// past the page's limits::max_soft_mask_groups (a ResourceLimit warning,
// once). The group's operators, paint records, spans and images count
// against the run's budgets like the page's own; one group object set
// again under the same CTM is run once per page.
std::shared_ptr<const core::SoftMaskGroup> soft_mask_group(ContentInterpreter& run, std::string_view name,
                                                           const PdfObject& entry);

}  // namespace zarn::pdf
