/*
 * Keeps the text and line matrices and the text settings of the graphics state current, and hands
 * strings to show_text, which places them by both. Line moves start from the line matrix and reset
 * the text matrix to it, while shown strings and TJ adjustments shift the text matrix alone. BT
 * resets both matrices, and ET turns the runs kept for clipping into a clip. Strings and arrays
 * leave the operand stack before they are shown.
 */
#include "pdf/src/content/interpreter/text_operators.h"

#include "pdf/src/content/interpreter/font_selection.h"
#include "pdf/src/content/interpreter/text_clip.h"
#include "pdf/src/content/interpreter/text_showing.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

namespace zarn::pdf {

namespace {

// The top operand when it is a string, moved out, and the top operand
// removed either way. The string leaves the stack before it is shown: a Type 3
// glyph procedure run inside show_text uses the same operand stack.
std::optional<std::string> pop_string(ContentInterpreter& run) {
    if (run.operands.empty())
        return std::nullopt;
    std::optional<std::string> bytes;
    if (auto* string = std::get_if<OperandString>(&run.operands.back().value))
        bytes = std::move(string->bytes);
    run.operands.pop_back();
    return bytes;
}

// The top operand when it is a number, and the top operand removed either way.
std::optional<double> pop_number(ContentInterpreter& run) {
    if (run.operands.empty())
        return std::nullopt;
    std::optional<double> number;
    if (const double* value = std::get_if<double>(&run.operands.back().value))
        number = *value;
    run.operands.pop_back();
    return number;
}

// Truncation toward zero into the signed 64-bit range: NaN gives 0, values
// beyond the range saturate.
std::int64_t saturating_truncate(double value) {
    if (std::isnan(value))
        return 0;
    // As a double this constant rounds up to 2^63, one past the largest value, so >= also catches
    // the first number the cast could not hold.
    if (value >= 9223372036854775807.0)
        return std::numeric_limits<std::int64_t>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(value);
}

// The offset counts from the start of the current line and not from the end of the text shown on
// it, in units of the line matrix: if that scales by 2, a move of (0, -12) goes down 24.
void move_line(ContentInterpreter& run, double tx, double ty) {
    run.text.line_matrix = core::translate(tx, ty, run.text.line_matrix);
    run.text.text_matrix = run.text.line_matrix;
}

}  // namespace

void begin_text_object(ContentInterpreter& run) {
    run.text.in_text_object = true;
    run.text.text_matrix = core::identity_transform;
    run.text.line_matrix = core::identity_transform;
    // Also clears runs left over from a text object that had no ET.
    forget_text_clip(run);
}

void end_text_object(ContentInterpreter& run) {
    run.text.in_text_object = false;
    // The clip is built before the runs are forgotten. Clearing is still needed afterwards, since
    // apply_text_clip can return early with the runs and the dropped flag in place.
    apply_text_clip(run);
    forget_text_clip(run);
}

void set_text_parameter(ContentInterpreter& run, double GraphicsState::*field) {
    auto value = pop_operands<1>(run);
    if (value && std::isfinite((*value)[0]))
        run.graphics.state.*field = (*value)[0];
}

void set_render_mode(ContentInterpreter& run) {
    auto value = pop_operands<1>(run);
    if (!value)
        return;
    std::int64_t mode = saturating_truncate((*value)[0]);
    // Out-of-range modes go to the nearest end: -3 gives 0, 9 gives 7, and 2.9 was already cut to
    // 2.
    run.graphics.state.render_mode = std::uint64_t(mode < 0 ? 0 : mode > 7 ? 7 : mode);
}

void select_font(ContentInterpreter& run) {
    auto& operands = run.operands;
    if (operands.empty())
        return;
    const double* size_number = std::get_if<double>(&operands.back().value);
    // The size is copied out because size_number points into the operand popped below.
    std::optional<double> size;
    if (size_number)
        size = *size_number;
    operands.pop_back();
    if (operands.empty())
        return;
    auto* name = std::get_if<OperandName>(&operands.back().value);
    if (!name || !size)
        return;
    run.graphics.state.font_name = std::move(name->text);
    operands.pop_back();

    const ResourceRefs& fonts = run.resources.named.fonts;
    auto found = fonts.find(run.graphics.state.font_name);
    // A name the resources lack clears the reference, so the previous font's one does not stay
    // behind under the new name.
    run.graphics.state.font_ref = found == fonts.end() ? std::nullopt : std::optional<ObjRef>(found->second);
    // Negative and zero sizes are kept: they mirror or hide text, but the
    // text is still there.
    if (std::isfinite(*size))
        run.graphics.state.font_size = *size;
    // Called once name, reference and size are in the state, since the run is all that set_font is
    // given.
    set_font(run);
    // set_font may have registered the name meanwhile.
    if (!run.graphics.state.font_ref) {
        found = fonts.find(run.graphics.state.font_name);
        if (found != fonts.end())
            run.graphics.state.font_ref = found->second;
    }
}

void move_text_position(ContentInterpreter& run) {
    auto t = pop_operands<2>(run);
    if (t && std::isfinite((*t)[0]) && std::isfinite((*t)[1]))
        move_line(run, (*t)[0], (*t)[1]);
}

void move_text_position_set_leading(ContentInterpreter& run) {
    auto t = pop_operands<2>(run);
    if (!t || !std::isfinite((*t)[0]) || !std::isfinite((*t)[1]))
        return;
    // The sign is turned so that T* repeats the move: after 0 -14 TD the leading is 14, and T*
    // goes down another 14.
    run.graphics.state.leading = -(*t)[1];
    move_line(run, (*t)[0], (*t)[1]);
}

void set_text_matrix(ContentInterpreter& run) {
    auto numbers = pop_operands<6>(run);
    if (!numbers)
        return;
    const core::Transform matrix = core::transform_from(*numbers);
    if (!core::all_finite(matrix)) {
        run_warning(run, "Tm: invalid matrix (NaN/Inf), ignoring");
        return;
    }
    // Both matrices are replaced, not multiplied, so a following Td counts from this origin.
    run.text.text_matrix = matrix;
    run.text.line_matrix = matrix;
}

void move_to_next_line(ContentInterpreter& run) { move_line(run, 0, -run.graphics.state.leading); }

void show_string(ContentInterpreter& run) {
    if (auto bytes = pop_string(run))
        show_text(run, *bytes);
}

void next_line_show_string(ContentInterpreter& run) {
    // The move comes before the operand is looked at, so the line advances even when there is no
    // string to show.
    move_to_next_line(run);
    show_string(run);
}

void next_line_show_spaced_string(ContentInterpreter& run) {
    // Operands come off in reverse order: 2 0.5 (ab) " gives word spacing 2 and character spacing
    // 0.5. Each pop removes one operand even if its type is wrong, which keeps those below in
    // their places.
    auto bytes = pop_string(run);
    auto char_spacing = pop_number(run);
    auto word_spacing = pop_number(run);
    if (word_spacing)
        run.graphics.state.word_spacing = *word_spacing;
    if (char_spacing)
        run.graphics.state.char_spacing = *char_spacing;
    // The spacings are stored by now, as show_text reads them from the state; they stay in force
    // for later strings.
    move_to_next_line(run);
    if (bytes)
        show_text(run, *bytes);
}

void show_positioned_strings(ContentInterpreter& run) {
    if (run.operands.empty())
        return;
    auto* top = std::get_if<OperandArray>(&run.operands.back().value);
    if (!top)
        return;
    // The array is moved to a local because a Type 3 glyph procedure run by show_text uses the
    // same operand stack while this loop is still reading the items.
    OperandArray array = std::move(*top);
    run.operands.pop_back();
    for (const auto& item : array.items) {
        if (const double* adjustment = std::get_if<double>(&item.value)) {
            const GraphicsState& state = run.graphics.state;
            if (writes_vertically(run)) {
                // Horizontal scaling has no part in a shift along the column.
                double ty = (*adjustment / -1000.0) * state.font_size;
                run.text.text_matrix = core::translate(0, ty, run.text.text_matrix);
            } else {
                // A positive number moves back: 120 at font size 10 and scaling 100 gives -1.2. At
                // size 12 and scaling 50, -250 gives 0.25 * 12 * 0.5 = 1.5 forward.
                double tx = (*adjustment / -1000.0) * state.font_size * (state.horizontal_scaling / 100.0);
                run.text.text_matrix = core::translate(tx, 0, run.text.text_matrix);
            }
        } else if (const auto* string = std::get_if<OperandString>(&item.value)) {
            // Measuring the string moves the text matrix past it, so the next adjustment counts
            // from its end.
            show_text(run, string->bytes);
        }
    }
}

void set_glyph_width(ContentInterpreter& run) {
    if (!pop_operands<2>(run))
        run_warning(run, "d0: expected 2 operands (wx wy), not enough on stack");
}

// The numbers are taken off and dropped; glyph_metrics gets its advances from the font's widths.
void set_glyph_width_and_box(ContentInterpreter& run) {
    if (!pop_operands<6>(run))
        run_warning(run, "d1: expected 6 operands (wx wy llx lly urx ury), not enough on stack");
}

}  // namespace zarn::pdf
