#include "pdf/src/content/interpreter/paint_records.h"

#include "core/src/format.h"

#include <algorithm>
#include <limits>

namespace zarn::pdf {

std::uint32_t next_paint_z(const ContentInterpreter& run) {
    const RunOutput& output = run.output;
    // Each list is bounded by the paint budget, far below the sum's overflow.
    const std::size_t made = output.paint_paths.size() + output.paint_shadings.size() + output.paint_patterns.size();
    return std::uint32_t(std::min<std::size_t>(made, std::numeric_limits<std::uint32_t>::max()));
}

bool take_paint_budget(ContentInterpreter& run, std::uint64_t cost) {
    PageBudget& budget = run.guards.page.paint_elements;
    if (cost <= budget.room()) {
        budget.used += cost;
        return true;
    }
    budget.used = budget.limit;
    if (!run.warned.paint_budget) {
        run.warned.paint_budget = true;
        run_warning(run,
                    core::format("paint elements exceeded page limit ({}), dropping further paint records",
                                 budget.limit),
                    PdfWarningKind::ResourceLimit);
    }
    return false;
}

}  // namespace zarn::pdf
