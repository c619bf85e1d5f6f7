// What the presentation paint records of a run share: the run's one paint
// order, and one page budget.
#pragma once

#include "pdf/src/content/interpreter/content_interpreter.h"

#include <cstdint>

namespace zarn::pdf {

// The z index of a paint record made by the painting operator under way:
// the value its path items take, so that a consumer sorting paint paths
// and patterns together with text, images and shapes paints them all in
// content order, and can tell the shapes a paint path also draws.
std::uint32_t painting_operator_z(const ContentInterpreter& run);

// Takes the next value of the run's paint order for a record painted on its
// own: a shading painted by sh, or a pattern fill that the same operator's
// stroke paints over.
std::uint32_t take_paint_z(ContentInterpreter& run);

// Takes `cost` elements of the page's paint budget (a paint path counts
// itself, its segments and its dash entries; a shading itself, its
// samples and the points of its clip; a pattern fill itself and its polygon points). When the budget
// cannot cover them it is spent for the rest of the run, with one
// ResourceLimit warning "paint elements exceeded page limit ({}), dropping
// further paint records", and the answer is false.
bool take_paint_budget(ContentInterpreter& run, std::uint64_t cost);

}  // namespace zarn::pdf
