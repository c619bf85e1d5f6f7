/*
 * Changes the graphics state of a run as its operators come in. q and Q copy the whole state to
 * and from a stack of limited depth, while the others take numbers, an array or a name off the
 * run's operand stack and act on the current state. Numbers are checked before they are stored, so
 * one that fails its check leaves the earlier setting in force.
 */
#include "pdf/src/content/interpreter/state_operators.h"

#include "pdf/src/content/interpreter/ext_gstate.h"
#include "pdf/src/limits.h"

#include <cmath>
#include <utility>

namespace zarn::pdf {

namespace {

// The single number of w, J, j and M, when it is one and finite.
std::optional<double> pop_finite(ContentInterpreter& run) {
    auto value = pop_operands<1>(run);
    if (!value || !std::isfinite((*value)[0]))
        return std::nullopt;
    return (*value)[0];
}

}  // namespace

void save_graphics_state(ContentInterpreter& run) {
    if (run.graphics.saved_states.size() >= limits::max_saved_states) {
        run_warning(run, "graphics state stack overflow (q)");
        return;
    }
    run.graphics.saved_states.push_back(run.graphics.state);
}

void restore_graphics_state(ContentInterpreter& run) {
    if (run.graphics.saved_states.empty()) {
        run_warning(run, "graphics state stack underflow (Q)");
        return;
    }
    // The saved entry is moved from here, so it has to be popped next and not read again.
    run.graphics.state = std::move(run.graphics.saved_states.back());
    run.graphics.saved_states.pop_back();
}

void concat_matrix(ContentInterpreter& run) {
    auto numbers = pop_operands<6>(run);
    if (!numbers)
        return;
    const core::Transform matrix = core::transform_from(*numbers);
    if (!core::all_finite(matrix)) {
        run_warning(run, "cm: invalid matrix (NaN/Inf), ignoring");
        return;
    }
    // The new matrix is the left factor and so acts before the CTM in force: under a CTM that
    // scales by 2, a translation by 10 moves the origin by 20.
    run.graphics.state.ctm = core::multiply(matrix, run.graphics.state.ctm);
}

void set_line_width(ContentInterpreter& run) {
    auto width = pop_finite(run);
    if (width && *width >= 0)  // -0.0 passes
        run.graphics.state.line_width = *width;
}

void set_line_cap(ContentInterpreter& run) {
    auto cap = pop_finite(run);
    // The range is tested before the cast, which then drops a fraction: 1.7 gives 1, while 2.5 or
    // -0.5 keeps the old cap.
    if (cap && *cap >= 0 && *cap <= 2)
        run.graphics.state.line_cap = std::uint8_t(*cap);
}

void set_line_join(ContentInterpreter& run) {
    auto join = pop_finite(run);
    if (join && *join >= 0 && *join <= 2)
        run.graphics.state.line_join = std::uint8_t(*join);
}

void set_miter_limit(ContentInterpreter& run) {
    auto limit = pop_finite(run);
    if (limit && *limit >= 1)
        run.graphics.state.miter_limit = *limit;
}

void set_dash(ContentInterpreter& run) {
    auto& operands = run.operands;
    if (operands.empty())
        return;
    const double* phase_number = std::get_if<double>(&operands.back().value);
    double phase = phase_number ? *phase_number : 0.0;
    operands.pop_back();
    if (operands.empty())
        return;
    auto* array = std::get_if<OperandArray>(&operands.back().value);
    if (!array || !std::isfinite(phase) || phase < 0)
        return;
    // The whole array is checked before the state changes, so one bad length, as in [3 -1], keeps
    // the old dashes and phase. An empty array passes and clears the dashes.
    for (const auto& item : array->items) {
        const double* length = std::get_if<double>(&item.value);
        if (!length || !std::isfinite(*length) || *length < 0)
            return;
    }
    run.graphics.state.dash_array.clear();
    run.graphics.state.dash_array.reserve(array->items.size());
    for (const auto& item : array->items)
        run.graphics.state.dash_array.push_back(*std::get_if<double>(&item.value));
    run.graphics.state.dash_phase = phase;
    // Popped last, because `array` points into this operand.
    operands.pop_back();
}

void set_graphics_state_parameters(ContentInterpreter& run) {
    if (run.operands.empty())
        return;
    auto* name = std::get_if<OperandName>(&run.operands.back().value);
    if (!name)
        return;
    // Taken off the stack first: the dictionary may select a font, and
    // nothing inside may see this operand again.
    std::string text = std::move(name->text);
    run.operands.pop_back();
    apply_ext_gstate(run, text);
}

}  // namespace zarn::pdf
