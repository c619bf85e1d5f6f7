// What the presentation paint records of a run share: one numbering across
// the paint path, shading and pattern lists, and one page budget.
#pragma once

#include "pdf/src/content/interpreter/content_interpreter.h"

#include <cstdint>

namespace zarn::pdf {

// The z index of the next paint record of any of the three kinds: how many
// paint paths, shadings and patterns the run has recorded, so that a
// consumer sorting the three lists together paints them in content order.
std::uint32_t next_paint_z(const ContentInterpreter& run);

// Takes `cost` elements of the page's paint budget (a paint path counts
// itself, its segments and its dash entries; a shading itself and its
// samples; a pattern fill itself and its polygon points). When the budget
// cannot cover them it is spent for the rest of the run, with one
// ResourceLimit warning "paint elements exceeded page limit ({}), dropping
// further paint records", and the answer is false.
bool take_paint_budget(ContentInterpreter& run, std::uint64_t cost);

}  // namespace zarn::pdf
