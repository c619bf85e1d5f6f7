/*
 * Hands out z values from the run's one paint counter and charges paint records to the page's
 * budget; painting_operator_z only looks at the next value, take_paint_z also stores it.
 */
#include "pdf/src/content/interpreter/paint_records.h"

#include "core/src/format.h"

#include <limits>

namespace zarn::pdf {

std::uint32_t painting_operator_z(const ContentInterpreter& run) {
    // The operator's path items take the counter's next value once the
    // paint records are made.
    const std::uint32_t counter = run.output.z_counter;
    // Stays at the largest value instead of wrapping to 0, which would sort later records beneath
    // earlier ones.
    return counter == std::numeric_limits<std::uint32_t>::max() ? counter : counter + 1;
}

std::uint32_t take_paint_z(ContentInterpreter& run) {
    run.output.z_counter = painting_operator_z(run);
    return run.output.z_counter;
}

bool take_paint_budget(ContentInterpreter& run, std::uint64_t cost) {
    PageBudget& budget = run.guards.page.paint_elements;
    if (cost <= budget.room()) {
        budget.used += cost;
        return true;
    }
    // With a limit of 100 and 90 used, a cost of 20 sets used to 100, so a later cost of 5 is
    // refused as well.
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
